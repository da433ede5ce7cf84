#!/bin/sh
# Reduces the same 24-bit frames to the same palette (hxbmp24's Omni palette) with hxbmp24 and
# with ffmpeg's paletteuse (Floyd-Steinberg), one thread each, in the same run, in alternating
# pairs (HXBMP24_BENCH_PAIRS, default 5), and prints
#   bench reduce_256_inprocess_cache15_SIZE: ours X fps, ffmpeg-paletteuse-exact Y fps, ratio R
# with the medians. The two sides do not do the same work: hxbmp24 runs in-process on frames in
# memory and finds colours through a 15-bit cache, while ffmpeg is a whole process reading a
# file and searches the palette exactly; the names say so. cli_vs_ffmpeg.sh's
# reduce_256_cache15 has both programs read the same file. ImageMagick's -remap (one frame,
# palette conversion included) is timed beside them for reference when it is installed.
#
#   bench/hxbmp24_vs_ffmpeg.sh [build folder] [content]
#
# build folder: default build; needs the bench_hxbmp24 target. content: "made" (default), the
# benchmark's own photo-like frames with sensor grain; or the name of an ffmpeg test source
# ("testsrc2", "smptehdbars", "mandelbrot", ...) whose first frames both sides then reduce.
set -eu

build=${1:-build}
content=${2:-made}
bench=$build/bench/bench_hxbmp24
if [ ! -x "$bench" ]; then
    echo "no $bench: cmake --build $build --target bench_hxbmp24" >&2
    exit 1
fi
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

frames=$("$bench" --write-frames "$work")
if [ "$content" != made ]; then
    for size in 640x480 1920x1080; do
        ffmpeg -hide_banner -nostdin -loglevel error -f lavfi -i "$content=size=$size:rate=25" \
            -frames:v "$frames" -pix_fmt rgb24 -f rawvideo -y "$work/frames_$size.rgb"
    done
    export HXBMP24_BENCH_FRAMES="$work"
fi
loops=4 # ffmpeg reads the frame file this many extra times, for a measurable run
pairs=${HXBMP24_BENCH_PAIRS:-5}

elapsed() { # seconds since a time taken with `date +%s%N`
    echo "$1 $(date +%s%N)" | awk '{ printf "%.6f", ($2 - $1) / 1e9 }'
}

median() { # numbers...
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for size in 640x480 1920x1080; do
    width=${size%x*}
    height=${size#*x}
    all_ours="" all_theirs="" ratios=""
    i=0
    while [ "$i" -lt "$pairs" ]; do
        "$bench" --benchmark_format=json --benchmark_min_time=1 \
            --benchmark_filter="ReduceFrames/$width/$height" >"$work/hxbmp24.json"
        ours=$(python3 -c '
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"].startswith("ReduceFrames/%s/%s" % (sys.argv[2], sys.argv[3])):
        print("%.2f" % b["fps"])
' "$work/hxbmp24.json" "$width" "$height")
        rtime=$(ffmpeg -hide_banner -nostdin -benchmark -filter_threads 1 \
            -threads 1 -stream_loop "$loops" -f rawvideo -pix_fmt rgb24 -s "$size" \
            -i "$work/frames_$size.rgb" \
            -threads 1 -f rawvideo -pix_fmt rgb24 -s 16x16 -i "$work/palette.rgb" \
            -lavfi '[0:v][1:v]paletteuse=dither=floyd_steinberg' \
            -threads 1 -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -n 1)
        theirs=$(echo "$frames $loops $rtime" | awk '{ printf "%.2f", $1 * ($2 + 1) / $3 }')
        all_ours="$all_ours $ours" all_theirs="$all_theirs $theirs"
        ratios="$ratios $(echo "$ours $theirs" | awk '{ printf "%.4f", $1 / $2 }')"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    printf 'bench reduce_256_inprocess_cache15_%s: ours %.2f fps, ffmpeg-paletteuse-exact %.2f fps, ratio %.2f\n' \
        "$size" "$(median $all_ours)" "$(median $all_theirs)" "$(median $ratios)"

    magick=-
    if convert -version 2>/dev/null | grep -q ImageMagick; then
        head -c $((width * height * 3)) "$work/frames_$size.rgb" >"$work/one.rgb"
        start=$(date +%s%N)
        if convert -size 16x16 -depth 8 "rgb:$work/palette.rgb" "$work/palette.png" &&
            convert -size "$size" -depth 8 "rgb:$work/one.rgb" -dither FloydSteinberg \
                -remap "$work/palette.png" "$work/one.png"; then
            magick=$(elapsed "$start" | awk '{ printf "%.2f", 1 / $1 }')
        fi
    fi
    [ "$magick" = - ] || echo "imagemagick remap $size: $magick fps (one frame, for reference)"
done
