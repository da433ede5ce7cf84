#!/bin/sh
# End-to-end benchmarks of mirastel-cli against the ffmpeg command, in the same run, one
# thread each, both whole processes reading the same file, in alternating pairs
# (CLI_BENCH_PAIRS, default 5). Usage: bench/cli_vs_ffmpeg.sh BUILD_DIR [WORK_DIR]
# Prints "bench NAME: ours X UNIT, ANCHOR Y UNIT, ratio R" (R > 1: ours is better; the median
# of the pairs' ratios) per benchmark, or "skip NAME: reason". See bench/cli/README.md.
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/cli-bench}
here=$(cd "$(dirname "$0")" && pwd)
long_frames=${CLI_BENCH_LONG_FRAMES:-3000}
pairs=${CLI_BENCH_PAIRS:-5}
mkdir -p "$work"
command -v ffmpeg >/dev/null || { echo "skip all: ffmpeg command not found"; exit 0; }
[ -x /usr/bin/time ] || { echo "skip all: /usr/bin/time not found"; exit 0; }

cmake --build "$build" --target mirastel-cli >/dev/null
for plugin in hxmovie hxbmp24; do
    cmake --build "$build" --target "$plugin" >/dev/null 2>&1 || true
done
cli="$build/bin/mirastel-cli"
export HXMOVIE_THREADS=1
# Benchmarks must not read or change the user's settings.
export XDG_CONFIG_HOME="$work/config"

filters_json=$("$cli" filters --json)
has_export() { # extension
    echo "$filters_json" | sed 's/.*"export":\[//; s/\],"edit".*//' | grep -q "\"extension\":\"$1\""
}
has_edit() { # name
    echo "$filters_json" | sed 's/.*"edit":\[//' | grep -q "\"name\":\"$1\""
}

# shellcheck source=bench/measure.sh
. "$(dirname "$0")/measure.sh"

codec_of() { # file: "codec pix_fmt" of its first video stream
    ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,pix_fmt -of csv=p=0 "$1" |
        tr ',' ' '
}

make_movie() { # name, frames, size, ffmpeg output options...
    name=$1 frames=$2 size=$3
    shift 3
    [ -s "$work/$name" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=s=$size:r=25" \
        -frames:v "$frames" "$@" "$work/$name"
}

if ! has_export avi; then
    for name in sharpen_avi build_stills reduce_256_cache15 "rss_${long_frames}_frames"; do
        echo "skip $name: no AVI export filter is registered (build the hxmovie plug-in)"
    done
    exit 0
fi

# 1. Sharpen 640 x 480 uncompressed AVI, written uncompressed by both.
make_movie raw_300.avi 300 640x480 -c:v rawvideo -pix_fmt bgr24
ours() {
    measure "$cli" convert "$work/raw_300.avi" "$work/ours_sharpen.avi" --quiet --threads 1 \
        --filter "Sharpen / Blur:amount=50" --export-option codec=uncompressed
}
ours
rss_300=$rss
set -- $(codec_of "$work/ours_sharpen.avi")
if [ "$1" != rawvideo ]; then
    echo "failed: mirastel-cli wrote $1 $2, not rawvideo" >&2
    exit 1
fi
sharpen_format=$2
theirs() {
    measure ffmpeg -v error -y -threads 1 -filter_threads 1 -i "$work/raw_300.avi" \
        -vf unsharp=7:7:1.0:7:7:1.0 -c:v rawvideo -pix_fmt "$sharpen_format" "$work/ff_sharpen.avi"
}
compare sharpen_avi "ffmpeg-unsharp7x7-rawvideo"

# 2. 300 numbered BMPs into a lossless AVI.
mkdir -p "$work/stills"
[ -s "$work/stills/f300.bmp" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=s=640x480:r=25" \
    -frames:v 300 -pix_fmt bgr24 -start_number 1 "$work/stills/f%03d.bmp"
ours() {
    measure "$cli" build "$work/ours_built.avi" "$work"/stills/f*.bmp --fps 25 --quiet --threads 1
}
ours
set -- $(codec_of "$work/ours_built.avi")
built_codec=$1 built_format=$2
theirs() {
    measure ffmpeg -v error -y -threads 1 -framerate 25 -start_number 1 -i "$work/stills/f%03d.bmp" \
        -c:v "$built_codec" -pix_fmt "$built_format" -threads 1 "$work/ff_built.avi"
}
compare build_stills "ffmpeg-image2-$built_codec"

# 3. 100 frames of 1080p reduced to the Omni palette, both programs reading the same file.
# The plug-in finds colours through a 15-bit cache; paletteuse searches the palette exactly
# for every colour, which is more work: the names say so.
omni="$build/bin/filters/hxbmp24/omni.pal"
if ! has_edit "Convert to 256 colours" || [ ! -s "$omni" ]; then
    echo "skip reduce_256_cache15: the colour-reduction plug-in or its Omni palette is not installed"
else
    make_movie lossless_1080p.avi 100 1920x1080 -c:v huffyuv -pix_fmt bgr24
    python3 "$here/cli/jasc_to_ppm.py" "$omni" "$work/omni.ppm"
    ours() {
        rm -rf "$work/ours_256" && mkdir -p "$work/ours_256"
        measure "$cli" convert "$work/lossless_1080p.avi" "$work/ours_256/frame.bmp" --quiet \
            --threads 1 --filter "Convert to 256 colours"
    }
    theirs() {
        rm -rf "$work/ff_256" && mkdir -p "$work/ff_256"
        measure ffmpeg -v error -y -threads 1 -filter_threads 1 -i "$work/lossless_1080p.avi" \
            -i "$work/omni.ppm" -lavfi "[0:v][1:v]paletteuse=dither=floyd_steinberg" \
            -start_number 0 "$work/ff_256/frame%03d.bmp"
    }
    if ours; then
        compare reduce_256_cache15 "ffmpeg-paletteuse-exact"
    else
        echo "skip reduce_256_cache15: mirastel-cli could not reduce the movie (see above)"
    fi
fi

# 4. Peak memory does not grow with the movie's length.
make_movie "raw_$long_frames.avi" "$long_frames" 640x480 -c:v rawvideo -pix_fmt bgr24
measure "$cli" convert "$work/raw_$long_frames.avi" "$work/ours_sharpen_long.avi" --quiet \
    --threads 1 --filter "Sharpen / Blur:amount=50" --export-option codec=uncompressed
# The long input is the one large file; it is made again when needed.
rm -f "$work/ours_sharpen_long.avi" "$work/raw_$long_frames.avi"
ratio=$(echo "$rss_300 $rss" | awk '{ printf "%.2f", $1 / $2 }')
echo "bench rss_${long_frames}_frames: ours $rss KiB, 300-frames $rss_300 KiB, ratio $ratio"
