#!/bin/sh
# The built-in effects against the nearest ffmpeg filters, both whole processes on one thread
# reading the same 1920 x 1080 uncompressed AVI and writing uncompressed AVI, with the same
# strengths, in alternating pairs. (bench_effects times the kernels alone, in memory.)
# Prints "bench NAME: ours X s, ANCHOR Y s, ratio R" (R above 1: ours faster; the median of
# the pairs' ratios), or "skip NAME: reason".
# Usage: bench/effects_vs_ffmpeg.sh BUILD_DIR [WORK_DIR]
# EFFECTS_BENCH_FRAMES (default 40), EFFECTS_BENCH_PAIRS (default 5), EFFECTS_BENCH_ONLY (a
# pattern of the names to run).
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/effects-bench}
frames=${EFFECTS_BENCH_FRAMES:-40}
pairs=${EFFECTS_BENCH_PAIRS:-5}
only=${EFFECTS_BENCH_ONLY:-.}
mkdir -p "$work"
command -v ffmpeg >/dev/null || { echo "skip effects: ffmpeg command not found"; exit 0; }
[ -x /usr/bin/time ] || { echo "skip effects: /usr/bin/time not found"; exit 0; }
[ ! -f "$build/CMakeCache.txt" ] || cmake --build "$build" --target mirastel-cli hxmovie >/dev/null
cli="$build/bin/mirastel-cli"
export XDG_CONFIG_HOME="$work/config" HXMOVIE_THREADS=1
if ! "$cli" filters --json | grep -q '"extension":"avi"'; then
    echo "skip effects: no AVI export filter is registered (build the hxmovie plug-in)"
    exit 0
fi

# shellcheck source=bench/measure.sh
. "$(dirname "$0")/measure.sh"

# The frames are large: into memory where there is a memory file system.
scratch=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=$(mktemp -d /dev/shm/effects-bench.XXXXXX)
trap '[ "$scratch" = "$work" ] || rm -rf "$scratch"' EXIT INT TERM
src="$scratch/src.avi"
ffmpeg -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=25" -frames:v "$frames" \
    -c:v rawvideo -pix_fmt bgr24 "$src"

emboss="-2 -1 0 -1 1 1 0 1 2"
while IFS='|' read -r name ours_filter ffmpeg_filter anchor; do
    ours() {
        measure "$cli" convert "$src" "$scratch/ours.avi" --quiet --threads 1 \
            --filter "$ours_filter" --export-option codec=uncompressed
    }
    theirs() {
        measure ffmpeg -v error -y -threads 1 -filter_threads 1 -i "$src" -vf "$ffmpeg_filter" \
            -c:v rawvideo -pix_fmt bgr24 "$scratch/ffmpeg.avi"
    }
    compare "$name" "$anchor"
done <<LIST
effect_negative|Negative|negate|ffmpeg-negate
effect_soften_3|Soften:strength=3|boxblur=1:1|ffmpeg-boxblur-3x3
effect_soften_11|Soften:strength=11|boxblur=5:1|ffmpeg-boxblur-11x11
effect_reduce_noise_3|Reduce Noise:strength=3|median=radius=1|ffmpeg-median-3x3
effect_reduce_noise_5|Reduce Noise:strength=5|median=radius=2|ffmpeg-median-5x5
effect_add_noise_20|Add Noise:strength=20|noise=alls=20:allf=u|ffmpeg-noise-20-uniform
effect_sharpen_50|Sharpen / Blur:amount=50|unsharp=7:7:1.0:7:7:1.0|ffmpeg-unsharp7x7
effect_emboss|Emboss|convolution=$emboss:$emboss:$emboss:$emboss|ffmpeg-convolution-3x3
LIST
