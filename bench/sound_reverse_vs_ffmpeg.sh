#!/bin/sh
# Reverses the compressed sound of a movie with mirastel-cli (every frame reached by a seek)
# and with ffmpeg's areverse (one decode in order), both as whole processes on the same file,
# one thread each, in alternating pairs. Usage: bench/sound_reverse_vs_ffmpeg.sh BUILD_DIR
# Prints "bench NAME: ours X s, ANCHOR Y s, ratio R" (R > 1: ours is faster), the median of
# the pairs.
set -eu

build=${1:-build}
work=${TMPDIR:-/tmp}/sound-reverse-bench
pairs=${SOUND_BENCH_PAIRS:-5}
seconds=${SOUND_BENCH_SECONDS:-60}
command -v ffmpeg >/dev/null || { echo "skip sound_reverse: ffmpeg command not found"; exit 0; }
[ -x /usr/bin/time ] || { echo "skip sound_reverse: /usr/bin/time not found"; exit 0; }
cli="$build/bin/mirastel-cli"
[ -x "$cli" ] || { echo "skip sound_reverse: $cli not built"; exit 0; }
mkdir -p "$work"
export XDG_CONFIG_HOME="$work/config" HXMOVIE_THREADS=1

movie="$work/aac_${seconds}s.mp4"
[ -f "$movie" ] || ffmpeg -v error -nostdin -y -f lavfi -i "testsrc=size=32x24:rate=30:d=$seconds" \
    -f lavfi -i "sine=r=44100:f=440:d=$seconds" -c:v mpeg4 -c:a aac -shortest "$movie"

timed() { # command...: prints the elapsed seconds
    /usr/bin/time -f "%e" -o "$work/time.txt" "$@" >/dev/null 2>&1
    cat "$work/time.txt"
}

ratios=""
ours_all=""
anchor_all=""
i=0
while [ "$i" -lt "$pairs" ]; do
    ours=$(timed "$cli" convert "$movie" "$work/ours.wav" --reverse --streams sound --quiet)
    anchor=$(timed ffmpeg -v error -nostdin -y -threads 1 -i "$movie" -af areverse "$work/ffmpeg.wav")
    ours_all="$ours_all $ours"
    anchor_all="$anchor_all $anchor"
    ratios="$ratios $(echo "$anchor $ours" | awk '{ printf "%.3f", $1 / ($2 > 0 ? $2 : 0.01) }')"
    i=$((i + 1))
done
median() { echo "$@" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "bench sound_reverse_aac_${seconds}s: ours $(median $ours_all) s, ffmpeg-areverse $(median $anchor_all) s, ratio $(median $ratios)"
