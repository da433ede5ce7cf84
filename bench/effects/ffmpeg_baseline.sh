#!/bin/sh
# The nearest FFmpeg filters on the same 1920 x 1080 three-channel 8-bit frames, single
# thread, in Mpixel/s, to set beside bench_effects. Frames are fed in a planar format each
# filter takes natively (gbrp, or yuv444p for unsharp) so that no conversion is timed, and the
# cost of reading the frames (the "null" filter) is subtracted.
#   usage: bench/effects/ffmpeg_baseline.sh [frames]
set -eu
frames=${1:-50}
work=$(mktemp -d "${TMPDIR:-/tmp}/mrp-ffbench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

size=1920x1080
for fmt in gbrp yuv444p; do
    ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=25" \
        -frames:v "$frames" -pix_fmt "$fmt" -f rawvideo -y "$work/$fmt.raw"
done

seconds() { # format, filter
    start=$(date +%s.%N)
    ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -filter_threads 1 \
        -f rawvideo -pix_fmt "$1" -s "$size" -i "$work/$1.raw" -vf "$2" -f null -
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

base_gbrp=$(seconds gbrp null)
base_yuv=$(seconds yuv444p null)
emboss="-2 -1 0 -1 1 1 0 1 2"
printf '%-44s %10s %12s\n' "ffmpeg filter (ours)" "ms/frame" "Mpixel/s"
while IFS='|' read -r label fmt filter; do
    base=$base_gbrp
    [ "$fmt" = yuv444p ] && base=$base_yuv
    total=$(seconds "$fmt" "$filter")
    ms=$(echo "($total - $base) * 1000 / $frames" | bc -l)
    rate=$(echo "1920 * 1080 / 1000 / $ms" | bc -l)
    printf '%-44s %10.2f %12.1f\n' "$label" "$ms" "$rate"
done <<LIST
negate (Negative)|gbrp|negate
noise alls=20 uniform (AddNoise/0)|gbrp|noise=alls=20:allf=u
boxblur 1 = 3x3 mean (Soften/3)|gbrp|boxblur=1:1
boxblur 5 = 11x11 mean (Soften/11)|gbrp|boxblur=5:1
median radius 1 = 3x3 (ReduceNoise/3)|gbrp|median=radius=1
median radius 2 = 5x5 (ReduceNoise/5)|gbrp|median=radius=2
median radius 5 = 11x11 (ReduceNoise/11)|gbrp|median=radius=5
unsharp 7x7 amount 1 (Sharpen/500)|yuv444p|unsharp=7:7:1.0:7:7:1.0
convolution emboss 3x3 (Emboss)|gbrp|convolution=$emboss:$emboss:$emboss:$emboss
LIST
