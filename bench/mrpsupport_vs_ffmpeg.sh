#!/bin/sh
# The mrpsupport filters beside their nearest ffmpeg filters on the same 1920 x 1080 frames:
# both sides are whole processes, one thread each, that read the same raw bgr24 file, filter
# every frame and write nothing. Five alternating pairs per filter; the line printed is the
# median of the frames-per-second figures and of the pair ratios (above 1: ours faster).
#
#   bench/mrpsupport_vs_ffmpeg.sh [build folder] [frames]
#
# Needs the bench_mrpsupport target (cmake --build BUILD --target bench_mrpsupport).
set -eu

build=${1:-build}
frames=${2:-30}
bench=$build/bench/bench_mrpsupport
if [ ! -x "$bench" ]; then
    echo "no $bench: cmake --build $build --target bench_mrpsupport" >&2
    exit 1
fi
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
size=1920x1080
quiet="-hide_banner -nostdin -loglevel error"

ffmpeg $quiet -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v "$frames" \
    -pix_fmt bgr24 -f rawvideo -y "$work/frames.bgr"
# An odd-sized tile, and the same tile repeated over a whole frame for ffmpeg's blend.
ffmpeg $quiet -f lavfi -i "mandelbrot=size=97x61" -frames:v 1 -pix_fmt bgr24 -y "$work/tile.bmp"
ffmpeg $quiet -loop 1 -i "$work/tile.bmp" -vf "tile=20x18,crop=1920:1080:0:0" -frames:v 1 \
    -pix_fmt bgr24 -y "$work/tiled.bmp"

now() { date +%s%N; }
fps() { echo "$frames $1 $2" | awk '{ printf "%.2f", $1 / (($3 - $2) / 1e9) }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours() { "$bench" --raw "$1" "$work/frames.bgr" "$size" "$work/tile.bmp"; }
theirs() {
    case $1 in
    texture | watermark)
        ffmpeg $quiet -threads 1 -f rawvideo -pix_fmt bgr24 -s "$size" -i "$work/frames.bgr" \
            -i "$work/tiled.bmp" -filter_threads 1 -filter_complex "$2" -f null - ;;
    *)
        ffmpeg $quiet -threads 1 -f rawvideo -pix_fmt bgr24 -s "$size" -i "$work/frames.bgr" \
            -filter_threads 1 -vf "$2" -f null - ;;
    esac
}

compare() { # NAME ANCHOR-NAME FFMPEG-FILTER
    : >"$work/ours" ; : >"$work/theirs" ; : >"$work/ratios"
    for pair in 1 2 3 4 5; do
        start=$(now); ours "$1"; end=$(now); a=$(fps "$start" "$end")
        start=$(now); theirs "$1" "$3"; end=$(now); b=$(fps "$start" "$end")
        echo "$a" >>"$work/ours"; echo "$b" >>"$work/theirs"
        echo "$a $b" | awk '{ printf "%.3f\n", $1 / $2 }' >>"$work/ratios"
    done
    echo "bench mrpsupport-$1: ours $(median <"$work/ours") fps, $2 $(median <"$work/theirs") fps, ratio $(median <"$work/ratios")"
}

compare brightness ffmpeg-eq-brightness "eq=brightness=0.16"
compare contrast ffmpeg-eq-contrast "eq=contrast=1.4"
compare rgb ffmpeg-colorchannelmixer "colorchannelmixer=rr=0.7:gg=0.8:bb=1.0"
compare texture ffmpeg-blend-softlight "[1:v]loop=loop=-1:size=1[t];[0:v][t]blend=all_mode=softlight:shortest=1"
compare watermark ffmpeg-blend-addition "[1:v]loop=loop=-1:size=1[t];[0:v][t]blend=all_mode=addition:all_opacity=0.5:shortest=1"
