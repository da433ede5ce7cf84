#!/bin/sh
# Renders by mirastel-cli against the same jobs done by the ffmpeg command, both whole
# processes reading the same file, in alternating pairs (ours, ffmpeg, ours, ffmpeg, ...):
#   render_cut_{mp4,avi}, render_sharpen_{mp4,avi}: a 1080p H.264 + AAC movie with frames
#     350..399 deleted (and sharpened), to MP4 (x264 "fast", CRF 20, AAC) and to the default
#     AVI (HuffYUV, PCM), at default threads and at one thread (_1t);
#   reverse_gop50, reverse_gop250: 1000 frames of 640 x 360 H.264 reversed, against
#     "ffmpeg -vf reverse" to the same codec, with peak memory (_rss);
#   scaling_sharpen_N: the program's own Sharpen render at N threads against 1 thread.
# The program saves durably (a temporary file, flushed to the disk, renamed), so the ffmpeg
# side of each render_* job flushes its output file to the disk too ("sync FILE") within the
# same timing.
# Prints "bench NAME: ours X UNIT, ANCHOR Y UNIT, ratio R" (R above 1: ours better; the
# median of the pairs' ratios), or "skip NAME: reason".
# Usage: bench/render_vs_ffmpeg.sh BUILD_DIR [WORK_DIR]
# RENDER_BENCH_SECONDS: length of the 1080p movie (default 30; at least 16, for the cut);
# RENDER_BENCH_PAIRS: pairs per comparison (default 5); RENDER_BENCH_ONLY: a pattern of the
# names to run (default all).
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/render-bench}
seconds=${RENDER_BENCH_SECONDS:-30}
pairs=${RENDER_BENCH_PAIRS:-5}
only=${RENDER_BENCH_ONLY:-.}
mkdir -p "$work"
command -v ffmpeg >/dev/null || { echo "skip render: ffmpeg command not found"; exit 0; }
[ -x /usr/bin/time ] || { echo "skip render: /usr/bin/time not found"; exit 0; }
[ "$seconds" -ge 16 ] || { echo "skip render: RENDER_BENCH_SECONDS below 16"; exit 0; }

# A copied program folder (BUILD_DIR/bin only) is used as it is.
[ ! -f "$build/CMakeCache.txt" ] || cmake --build "$build" --target mirastel-cli hxmovie >/dev/null
cli="$build/bin/mirastel-cli"
# Benchmarks must not read or change the user's settings.
export XDG_CONFIG_HOME="$work/config"
if ! "$cli" filters --json | grep -q '"extension":"mp4"'; then
    echo "skip render: no MP4 export filter is registered (build the hxmovie plug-in)"
    exit 0
fi

# shellcheck source=bench/measure.sh
. "$(dirname "$0")/measure.sh"

src="$work/src_1080p_${seconds}s.mp4"
[ -s "$src" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=25:d=$seconds" \
    -f lavfi -i "sine=f=440:r=48000:d=$seconds" -ac 2 -c:v libx264 -preset fast -pix_fmt yuv420p \
    -c:a aac -b:a 128k "$src"

# The cut: frames 350..399 are 14 s to 16 s at 25 frames per second.
cut_video="select='not(between(n,350,399))',setpts=N/FRAME_RATE/TB"
cut_sound="aselect='not(between(t,14,15.99999))',asetpts=N/SR/TB"
sharpen="unsharp=7:7:1.0:7:7:1.0"
mp4_out="-c:v libx264 -preset fast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 128k -aac_pns 0"
avi_out="-c:v huffyuv -pix_fmt rgb24 -c:a pcm_s16le"

# render JOB EXT THREADS: JOB cut or sharpen, THREADS default or 1.
render() {
    job=$1 ext=$2 threads=$3
    name="render_${job}_$ext"
    our_threads="" ff_threads="" ff_out_threads=""
    if [ "$threads" = 1 ]; then
        name="${name}_1t"
        our_threads="--threads 1"
        ff_threads="-threads 1 -filter_threads 1"
        ff_out_threads="-threads 1"
    fi
    our_filter="" ff_video=$cut_video
    if [ "$job" = sharpen ]; then
        our_filter=1
        ff_video="$cut_video,$sharpen"
    fi
    eval "ff_format=\$${ext}_out"
    ours() {
        # shellcheck disable=SC2086
        if [ "$threads" = 1 ]; then
            HXMOVIE_THREADS=1 measure "$cli" convert "$src" "$work/ours.$ext" --quiet $our_threads \
                --select 350-399 --delete ${our_filter:+--select none --filter "Sharpen / Blur:amount=50"}
        else
            measure "$cli" convert "$src" "$work/ours.$ext" --quiet --select 350-399 --delete \
                ${our_filter:+--select none --filter "Sharpen / Blur:amount=50"}
        fi
    }
    theirs() {
        # shellcheck disable=SC2086,SC2016
        measure sh -c '"$@" && sync "$0"' "$work/ffmpeg.$ext" ffmpeg -v error -y $ff_threads \
            -i "$src" -vf "$ff_video" -af "$cut_sound" $ff_format $ff_out_threads "$work/ffmpeg.$ext"
    }
    compare "$name" "ffmpeg"
}

for threads in default 1; do
    for job in cut sharpen; do
        for ext in mp4 avi; do
            render "$job" "$ext" "$threads"
        done
    done
done

for gop in 50 250; do
    rev="$work/gop$gop.mp4"
    [ -s "$rev" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=s=640x360:r=25" -frames:v 1000 \
        -c:v libx264 -preset fast -g "$gop" -keyint_min "$gop" -sc_threshold 0 -pix_fmt yuv420p "$rev"
    ours() { measure "$cli" convert "$rev" "$work/ours_rev.mp4" --quiet --reverse; }
    theirs() {
        measure ffmpeg -v error -y -i "$rev" -vf reverse -c:v libx264 -preset fast -crf 20 \
            -pix_fmt yuv420p "$work/ffmpeg_rev.mp4"
    }
    RSS=1 compare "reverse_gop$gop" "ffmpeg-reverse"
done

# The program's own stages: codecs on one thread each, the pool on N, 100 frames of 1080p
# written uncompressed, into memory where there is a memory file system.
scratch=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=$(mktemp -d /dev/shm/render-bench.XXXXXX)
for n in 2 4 8; do
    ours() {
        HXMOVIE_THREADS=1 measure "$cli" convert "$src" "$scratch/ours_scaling.avi" --quiet \
            --threads "$n" --range 0-99 --filter "Sharpen / Blur:amount=50" \
            --export-option codec=uncompressed
    }
    theirs() {
        HXMOVIE_THREADS=1 measure "$cli" convert "$src" "$scratch/ours_scaling.avi" --quiet \
            --threads 1 --range 0-99 --filter "Sharpen / Blur:amount=50" \
            --export-option codec=uncompressed
    }
    compare "scaling_sharpen_$n" "1-thread"
done
rm -f "$work/ours".* "$work/ffmpeg".* "$work/ours_rev.mp4" "$work/ffmpeg_rev.mp4" "$scratch/ours_scaling.avi"
