#!/bin/sh
# Reads the compressed sound of a 10-minute movie through the movie plug-in (in order,
# backwards, shuffled, and one jump to the last frame) and decodes it with
# `ffmpeg -i IN -f s16le -`, as whole processes on the same file, one thread each, in
# alternating pairs. Checks that every order gives ffmpeg's samples, then prints per order
# "bench NAME: ours X s, ffmpeg Y s, ratio R" (R > 1: ours is faster) and the peak memory of
# both, the medians of the pairs.
# Usage: bench/sound_read_vs_ffmpeg.sh BUILD_DIR   (SOUND_BENCH_PAIRS, SOUND_BENCH_SECONDS)
set -eu

build=${1:-build}
work=${TMPDIR:-/tmp}/sound-read-bench
pairs=${SOUND_BENCH_PAIRS:-5}
seconds=${SOUND_BENCH_SECONDS:-600}
command -v ffmpeg >/dev/null || { echo "skip sound_read: ffmpeg command not found"; exit 0; }
[ -x /usr/bin/time ] || { echo "skip sound_read: /usr/bin/time not found"; exit 0; }
cmake --build "$build" --target hxmovie bench_sound_read >/dev/null
reader="$build/bench/bench_sound_read"
mkdir -p "$work"
export HXMOVIE_THREADS=1

# FFmpeg's AAC encoder as it comes (noise substitution on) over noise and a tone.
movie="$work/aac_${seconds}s.mp4"
[ -f "$movie" ] || ffmpeg -v error -nostdin -y \
    -f lavfi -i "testsrc=size=32x24:rate=25:d=$seconds" \
    -f lavfi -i "aevalsrc=0.3*sin(2*PI*440*t)+0.2*(random(0)-0.5)|0.3*sin(2*PI*660*t)+0.2*(random(1)-0.5):s=44100:d=$seconds" \
    -c:v mpeg4 -c:a aac -shortest "$movie"

ffmpeg -v error -nostdin -threads 1 -i "$movie" -f s16le - >"$work/ffmpeg.s16"
for order in in-order backwards shuffled; do
    "$reader" "$movie" "$order" "$work/ours.s16" >/dev/null
    # The video's frames reach a little less far than the sound: compare what they cover.
    size=$(stat -c %s "$work/ours.s16")
    if ! cmp -s -n "$size" "$work/ours.s16" "$work/ffmpeg.s16"; then
        echo "sound_read: $order differs from ffmpeg's decode" >&2
        exit 1
    fi
done
echo "sound_read: every order equals ffmpeg's decode ($size bytes compared)"

median() { echo "$@" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
timed() { # command...: "elapsed-seconds peak-KiB"
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    cat "$work/time.txt"
}
for order in in-order backwards shuffled last; do
    ours_s="" ours_kb="" ffmpeg_s="" ffmpeg_kb="" ratios=""
    i=0
    while [ "$i" -lt "$pairs" ]; do
        set -- $(timed "$reader" "$movie" "$order")
        ours_s="$ours_s $1" ours_kb="$ours_kb $2" ours=$1
        set -- $(timed ffmpeg -v error -nostdin -threads 1 -i "$movie" -f s16le -y /dev/null)
        ffmpeg_s="$ffmpeg_s $1" ffmpeg_kb="$ffmpeg_kb $2"
        ratios="$ratios $(echo "$1 $ours" | awk '{ printf "%.3f", $1 / ($2 > 0 ? $2 : 0.01) }')"
        i=$((i + 1))
    done
    echo "bench sound_read_aac_${seconds}s_$order: ours $(median $ours_s) s, ffmpeg $(median $ffmpeg_s) s, ratio $(median $ratios); peak memory ours $(median $ours_kb) KiB, ffmpeg $(median $ffmpeg_kb) KiB"
done
