#!/bin/sh
# A PNG series of 300 frames of 1920 x 1080, saved and loaded by mirastel-cli through the
# still-image plug-in and by the ffmpeg command, as whole processes on the same files, in
# alternating pairs:
#   save: a lossless 1080p movie (FFV1) written as 300 RGB PNG files
#         (mirastel-cli convert IN walk.png  /  ffmpeg -i IN %03d.png)
#   load: those 300 files read back and written as an uncompressed 24-bit AVI
#         (mirastel-cli build OUT.avi FILES --export-option codec=uncompressed  /
#          ffmpeg -i %03d.png -c:v rawvideo -pix_fmt bgr24 OUT.avi)
# Both sides use FFmpeg's PNG encoder and decoder with their defaults; the outputs go to
# memory (/dev/shm when there is room) so the disk does not decide. Checks that both sides'
# series decode to the same pictures, then prints "bench NAME: ours X s, ffmpeg Y s, ratio R"
# (R > 1: ours is faster), the medians of the pairs, at FFmpeg's own thread count and with
# one thread on each side.
# Usage: bench/png_series_vs_ffmpeg.sh BUILD_DIR   (PNG_BENCH_PAIRS, PNG_BENCH_FRAMES)
set -eu

build=${1:-build}
pairs=${PNG_BENCH_PAIRS:-3}
frames=${PNG_BENCH_FRAMES:-300}
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$base/png-series-bench
command -v ffmpeg >/dev/null || { echo "skip png_series: ffmpeg command not found"; exit 0; }
cmake --build "$build" --target mirastel-cli hxstills hxmovie >/dev/null
cli="$build/bin/mirastel-cli"
mkdir -p "$work"
export XDG_CONFIG_HOME="$work/config"

movie="$work/source_${frames}.mkv"
[ -f "$movie" ] || ffmpeg -v error -nostdin -y -f lavfi \
    -i "testsrc2=size=1920x1080:rate=25,format=bgr0" -frames:v "$frames" \
    -c:v ffv1 -pix_fmt bgr0 "$movie"
digits=${#frames}

save_ours() { rm -rf "$work/ours" && mkdir "$work/ours" && "$cli" convert "$movie" "$work/ours/walk.png" "$@"; }
save_ffmpeg() { rm -rf "$work/ffmpeg" && mkdir "$work/ffmpeg" &&
    ffmpeg -v error -nostdin "$@" -i "$movie" "$@" -pix_fmt rgb24 -start_number 0 "$work/ffmpeg/walk%0${digits}d.png"; }
load_ours() { rm -f "$work/ours.avi" && "$cli" build "$work/ours.avi" "$work"/ours/walk*.png \
    --fps 25 --export-option codec=uncompressed "$@"; }
load_ffmpeg() { rm -f "$work/ffmpeg.avi" && ffmpeg -v error -nostdin "$@" -framerate 25 \
    -start_number 0 -i "$work/ffmpeg/walk%0${digits}d.png" "$@" -c:v rawvideo -pix_fmt bgr24 \
    "$work/ffmpeg.avi"; }

# The same work: both series decode to the same pictures, both movies to the same frames.
save_ours >/dev/null 2>&1
save_ffmpeg
# The pictures' checksums, without the header lines (which name the aspect ratio each writer
# left in its files).
pictures() { ffmpeg -v error -nostdin "$@" -f framemd5 - | grep -v '^#'; }
pictures -start_number 0 -i "$work/ours/walk%0${digits}d.png" >"$work/ours.md5"
pictures -start_number 0 -i "$work/ffmpeg/walk%0${digits}d.png" >"$work/ffmpeg.md5"
cmp -s "$work/ours.md5" "$work/ffmpeg.md5" || { echo "png_series: the two series differ" >&2; exit 1; }
load_ours >/dev/null 2>&1
load_ffmpeg
pictures -i "$work/ours.avi" >"$work/ours_avi.md5"
pictures -i "$work/ffmpeg.avi" >"$work/ffmpeg_avi.md5"
cmp -s "$work/ours_avi.md5" "$work/ffmpeg_avi.md5" || { echo "png_series: the two movies differ" >&2; exit 1; }
echo "png_series: both sides write the same $frames PNG files and the same movie from them"

median() { echo "$@" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { # command...: elapsed seconds
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}
run() { # name ours-function ffmpeg-function [ffmpeg options]
    name=$1 ours_fn=$2 ffmpeg_fn=$3
    shift 3
    ours_s="" ffmpeg_s="" ratios="" i=0
    while [ "$i" -lt "$pairs" ]; do
        ours=$(seconds "$ours_fn" $ours_options)
        theirs=$(seconds "$ffmpeg_fn" "$@")
        ours_s="$ours_s $ours" ffmpeg_s="$ffmpeg_s $theirs"
        ratios="$ratios $(echo "$theirs $ours" | awk '{ printf "%.3f", $1 / ($2 > 0 ? $2 : 0.001) }')"
        i=$((i + 1))
    done
    echo "bench $name: ours $(median $ours_s) s, ffmpeg $(median $ffmpeg_s) s, ratio $(median $ratios)"
}
ours_options=""
run "png_series_save_${frames}x1080p" save_ours save_ffmpeg
run "png_series_load_${frames}x1080p" load_ours load_ffmpeg
export HXMOVIE_THREADS=1
ours_options="--threads 1"
run "png_series_save_${frames}x1080p_1thread" save_ours save_ffmpeg -threads 1
run "png_series_load_${frames}x1080p_1thread" load_ours load_ffmpeg -threads 1
rm -rf "$work/ours" "$work/ffmpeg" "$work/ours.avi" "$work/ffmpeg.avi"
