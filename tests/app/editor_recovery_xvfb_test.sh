#!/bin/sh
# The real editor under Xvfb loses nothing to a crash: open a movie, apply Negative to all of
# it and reverse it, wait for the autosave, kill the editor with SIGKILL, start it again,
# recover the movie in the recovery dialog (a screenshot of it is kept), then Save As and
# Save Project. The saved movie must equal what mirastel-cli makes of the same edits (decoded
# by ffmpeg, frame by frame), the saved project must hold the two edits, and mirastel-cli must
# render that project to the very bytes the editor saved.
# Usage: editor_recovery_xvfb_test.sh MIRASTEL MIRASTEL_CLI CORPUS_DIR ARTEFACT_DIR
set -eu

editor=$1
cli=$2
corpus=$3
artefacts=$4
movie="$corpus/movies/ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"
work=$(mktemp -d "${TMPDIR:-/tmp}/mirastel-recovery-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artefacts" "$work/config" "$work/data" "$work/state" "$work/run"
chmod 700 "$work/run"
cp "$movie" "$work/movie.avi"

cat >"$work/drive.sh" <<'DRIVE'
#!/bin/sh
set -eu
editor=$1 movie=$2 out=$3 project=$4 shot=$5
autosave=$WORK/state/Halvex/Mirastel/autosave
. "$DRIVE_LIBRARY"
# The number of entries of the autosaved project, 0 while there is none.
autosaved_entries() {
    python3 - "$autosave" <<'PY'
import glob, json, sys
count = 0
# Only finished autosaves: the writer's temporary file beside one ends in .mrproj too.
for name in glob.glob(sys.argv[1] + "/mirastel-*.mrproj"):
    try:
        count = len(json.load(open(name))["entries"])
    except (OSError, ValueError, KeyError):
        pass
print(count)
PY
}

start_editor "$movie"
wait_window "Mirastel$"
key ctrl+a             # Select All
key alt+c              # Effects menu
key n                  # &Negative
sleep 0.5
key alt+v v            # Video > Re&verse
i=0
while [ "$(autosaved_entries)" != 2 ]; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then
        echo "FAIL: no autosave of the two edits" >&2
        exit 1
    fi
    sleep 0.1
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
echo "killed the editor after the autosave of 2 edits"

start_editor
wait_window "^Recover Movies$"
import -window root "$shot" 2>/dev/null || true
key Return             # &Recover, the default button
wait_window "Mirastel$"
sleep 1
save_as "$out" 160
if [ ! -s "$out" ]; then
    # Say what the screen showed instead of the saved movie.
    echo "no movie saved; windows on the screen:" >&2
    xdotool search --onlyvisible --name "." getwindowname %@ >&2 || true
    import -window root "${shot%.png}-save.png" 2>/dev/null || true
    exit 1
fi
sleep 1
wait_window "Mirastel$"
key alt+f e            # File > Save Proj&ect...
wait_window "Save Project"
key ctrl+a
xdotool type --delay 5 "$project"
key Return
i=0
while [ ! -s "$project" ] && [ "$i" -lt 40 ]; do
    i=$((i + 1))
    sleep 0.25
done
DRIVE
chmod +x "$work/drive.sh"

export WORK="$work" DRIVE_LIBRARY="$(cd "$(dirname "$0")" && pwd)/xvfb_drive.sh"
xvfb-run -a -s "-screen 0 1280x900x24" "$work/drive.sh" "$editor" "$work/movie.avi" \
    "$work/recovered.avi" "$work/recovered.mrproj" "$artefacts/editor-recovery.png"

if [ ! -s "$work/recovered.avi" ]; then
    echo "FAIL: the recovered editor wrote no movie" >&2
    exit 1
fi
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$work/recovered.avi")
if [ "$frames" != 20 ]; then
    echo "FAIL: $frames frames instead of 20" >&2
    exit 1
fi
XDG_CONFIG_HOME=$work/config "$cli" convert "$work/movie.avi" "$work/expected.avi" \
    --filter Negative --reverse
ffmpeg -v error -i "$work/expected.avi" -f rawvideo -pix_fmt rgb24 "$work/expected.rgb"
ffmpeg -v error -i "$work/recovered.avi" -f rawvideo -pix_fmt rgb24 "$work/recovered.rgb"
if ! cmp -s "$work/expected.rgb" "$work/recovered.rgb"; then
    echo "FAIL: the recovered movie is not the edited one" >&2
    exit 1
fi
kinds=$(python3 -c 'import json,sys; print(",".join(e["kind"] + ":" + e.get("filter", {}).get("name", "") for e in json.load(open(sys.argv[1]))["entries"]))' "$work/recovered.mrproj")
if [ "$kinds" != "filter:Negative,reverse:" ]; then
    echo "FAIL: the recovered script is '$kinds'" >&2
    exit 1
fi
# The project the editor saved renders on the command line to the very bytes it saved.
XDG_CONFIG_HOME=$work/config "$cli" render "$work/recovered.mrproj" "$work/rendered.avi" --quiet
if ! cmp -s "$work/recovered.avi" "$work/rendered.avi"; then
    echo "FAIL: mirastel-cli renders the editor's project to other bytes" >&2
    exit 1
fi
echo "PASS: recovered after SIGKILL: 20 frames equal to the edited movie, script $kinds;" \
    "screenshot in $artefacts/editor-recovery.png"
