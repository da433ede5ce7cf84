#!/bin/sh
# Cold start of the editor to its first frame of a 1920 x 1080 H.264 movie on the screen
# (plug-in loading included), under Xvfb, against ffprobe plus ffmpeg -frames:v 1 on the same
# file: both sides are whole processes, timed the same way, in alternating pairs.
# Usage: bench/editor_startup_vs_ffmpeg.sh BUILD_DIR [WORK_DIR] [PAIRS]
# Prints "bench editor_first_frame_1080p_h264: ours X s, ffprobe+ffmpeg Y s, ratio R"
# (R > 1: ours is faster) and the editor's peak resident memory, or "skip NAME: reason".
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR] [PAIRS]}
work=${2:-${TMPDIR:-/tmp}/editor-bench}
pairs=${3:-7}
name=editor_first_frame_1080p_h264
for tool in ffmpeg ffprobe xvfb-run; do
    command -v "$tool" >/dev/null || { echo "skip $name: $tool not found"; exit 0; }
done
mkdir -p "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"
cmake --build "$build" --target mirastel hxmovie >/dev/null
editor=$(cd "$build/bin" && pwd)/mirastel
movie="$work/hd.mp4"
if [ ! -s "$movie" ]; then
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=10" \
        -f lavfi -i "sine=frequency=440:duration=10" -c:v libx264 -preset veryfast \
        -pix_fmt yuv420p -c:a aac "$work/hd.tmp.mp4" 2>/dev/null ||
        { echo "skip $name: ffmpeg cannot encode H.264"; exit 0; }
    mv "$work/hd.tmp.mp4" "$movie"
fi

cat >"$work/pairs.sh" <<'PAIRS'
#!/bin/sh
set -eu
editor=$1 movie=$2 work=$3 pairs=$4
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
export SDL_AUDIODRIVER=dummy
now() { date +%s%N; }
: >"$work/ours.txt"
: >"$work/anchor.txt"
: >"$work/memory.txt"
i=0
while [ "$i" -lt "$pairs" ]; do
    start=$(now)
    MIRASTEL_EXIT_AFTER_FIRST_FRAME=1 "$editor" "$movie" 2>"$work/editor.log" >/dev/null
    end=$(now)
    echo $(((end - start) / 1000000)) >>"$work/ours.txt"
    sed -n 's/.*peak[^0-9]*\([0-9]*\) kB.*/\1/p' "$work/editor.log" >>"$work/memory.txt"
    start=$(now)
    ffprobe -v error "$movie" >/dev/null 2>&1
    ffmpeg -v error -y -i "$movie" -frames:v 1 -f image2 "$work/frame.bmp" >/dev/null 2>&1
    end=$(now)
    echo $(((end - start) / 1000000)) >>"$work/anchor.txt"
    i=$((i + 1))
done
PAIRS
chmod +x "$work/pairs.sh"
xvfb-run -a -s "-screen 0 1920x1200x24" "$work/pairs.sh" "$editor" "$movie" "$work" "$pairs"

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours=$(median "$work/ours.txt")
anchor=$(median "$work/anchor.txt")
memory=$(median "$work/memory.txt")
echo "$ours $anchor $memory" | awk -v name="$name" '{
    printf "bench %s: ours %.3f s, ffprobe+ffmpeg %.3f s, ratio %.2f\n", name, $1 / 1000, $2 / 1000, $2 / $1
    printf "bench %s_memory: ours %.0f MiB peak resident with the movie open\n", name, $3 / 1024
}'
