#!/bin/sh
# The real editor under Xvfb, driven with keystrokes: open a corpus movie from the command
# line, play it for a while and stop (the picture shown must have moved on), select all frames, apply Negative from the Effects menu, undo, redo from the Edit
# menu, Save As an AVI; then ffmpeg, an independent decoder, checks the saved file: every
# frame is the negative of the original's. A screenshot is kept in the artefacts folder.
# Usage: editor_xvfb_test.sh MIRASTEL CORPUS_DIR ARTEFACT_DIR
set -eu

editor=$1
corpus=$2
artefacts=$3
movie="$corpus/movies/ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"
work=$(mktemp -d "${TMPDIR:-/tmp}/mirastel-xvfb-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artefacts" "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"

cat >"$work/drive.sh" <<'DRIVE'
#!/bin/sh
set -eu
editor=$1 movie=$2 out=$3 shot=$4
. "$DRIVE_LIBRARY"
start_editor "$movie"
wait_window "Mirastel$"
# Play and stop with the space bar; the screen before and after must differ where the
# picture and the frame number are.
import -window root "$WORK/before-play.png" 2>/dev/null
key space
sleep 2
key space
sleep 0.5
import -window root "$WORK/after-play.png" 2>/dev/null
changed=$(compare -metric AE "$WORK/before-play.png" "$WORK/after-play.png" null: 2>&1 || true)
if [ "${changed%% *}" = 0 ]; then
    echo "FAIL: playing did not move the picture on" >&2
    exit 1
fi
echo "played: $changed pixels changed"
sleep 1
key ctrl+a             # Select All
key alt+c              # Effects menu
key n                  # &Negative
sleep 0.5
key ctrl+z             # Undo
key alt+e o            # Edit > Red&o
sleep 0.5
import -window root "$shot" 2>/dev/null || true
save_as "$out" 60
sleep 1
DRIVE
chmod +x "$work/drive.sh"

export WORK="$work" DRIVE_LIBRARY="$(cd "$(dirname "$0")" && pwd)/xvfb_drive.sh"
xvfb-run -a -s "-screen 0 1280x900x24" "$work/drive.sh" "$editor" "$movie" "$work/negative.avi" \
    "$artefacts/editor-negative.png"

if [ ! -s "$work/negative.avi" ]; then
    echo "FAIL: the editor wrote no movie" >&2
    exit 1
fi
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$work/negative.avi")
if [ "$frames" != 20 ]; then
    echo "FAIL: $frames frames instead of 20" >&2
    exit 1
fi
# The negative of the original, decoded by ffmpeg, equals the saved movie decoded by ffmpeg.
ffmpeg -v error -i "$movie" -vf negate -f rawvideo -pix_fmt rgb24 "$work/expected.rgb"
ffmpeg -v error -i "$work/negative.avi" -f rawvideo -pix_fmt rgb24 "$work/saved.rgb"
if ! cmp -s "$work/expected.rgb" "$work/saved.rgb"; then
    echo "FAIL: the saved frames are not the negative of the original" >&2
    exit 1
fi
echo "PASS: 20 negative frames saved; screenshot in $artefacts/editor-negative.png"
