#!/bin/sh
# Plays movies the ffmpeg command makes through the player engine, with SDL's dummy sound
# driver (its clock runs in real time), and prints one `bench NAME:` line per figure.
# Usage: bench/player_bench.sh BUILD_DIR [WORK_DIR]
#   av_sync   60 s 720p30 H.264 + AAC: 99th percentile |picture - sound clock|, against 20 ms
#   play_load 1080p30 H.264 at full rate on one decoder thread: CPU seconds per second of movie,
#             against `ffmpeg -threads 1 -f null` decoding the same file (5 alternating pairs)
#   seek_*    Seek to the picture reaching the sink, 100 random frames, against the figures of a
#             widely used player measured on this kind of machine (15.7 / 76.5 ms median)
#   backward  720p30 H.264, key frame every 60: frames shown per second from the first one
#             played, and the frames skipped, against the movie's 30
# Takes about four minutes, most of it real-time play.
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/player-bench}
mkdir -p "$work"
command -v ffmpeg >/dev/null || { echo "ffmpeg command not found" >&2; exit 1; }
cmake --build "$build" --target hxmovie bench_player >/dev/null
bench="$build/bench/bench_player"
export SDL_AUDIODRIVER=dummy

make_input() { # name, duration, size, ffmpeg output options...
    name=$1 duration=$2 size=$3
    shift 3
    if [ ! -s "$work/$name" ]; then
        ffmpeg -v error -y -f lavfi -i "testsrc2=s=$size:r=30:d=$duration" \
            -f lavfi -i "sine=f=440:r=48000:d=$duration" "$@" -shortest "$work/$name"
    fi
}
make_input av_720p.mp4 60 1280x720 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac
make_input load_1080p.mp4 10 1920x1080 -c:v libx264 -preset veryfast -pix_fmt yuv420p -an
make_input seek_1080p.avi 10 1920x1080 -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -an
make_input seek_1080p.mp4 10 1920x1080 -c:v libx264 -preset veryfast -g 60 -keyint_min 60 \
    -sc_threshold 0 -bf 2 -pix_fmt yuv420p -an
make_input back_720p.mp4 10 1280x720 -c:v libx264 -preset veryfast -g 60 -keyint_min 60 \
    -sc_threshold 0 -pix_fmt yuv420p -an

field() { # line, name: the number after the name
    echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'
}

line=$("$bench" sync "$work/av_720p.mp4")
echo "   $line"
p99=$(field "$line" p99)
echo "bench av_sync: ours $p99 ms p99 offset (worst $(field "$line" max) ms, $(field "$line" over_one_frame) frames off by more than one frame), target 20 ms, ratio $(awk -v a="$p99" 'BEGIN { printf "%.2f", 20 / (a > 0.1 ? a : 0.1) }')"

ours="" theirs=""
for pair in 1 2 3 4 5; do
    line=$(HXMOVIE_THREADS=1 "$bench" load "$work/load_1080p.mp4")
    echo "   $line"
    ours="$ours $(field "$line" cpu_per_movie_second)"
    theirs="$theirs $(python3 - "$work/load_1080p.mp4" <<'PY'
import resource, subprocess, sys
before = resource.getrusage(resource.RUSAGE_CHILDREN)
subprocess.run(["ffmpeg", "-v", "error", "-threads", "1", "-i", sys.argv[1], "-f", "null", "-"],
               check=True)
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print(f"{cpu / 10.0:.3f}")
PY
)"
done
python3 - "$ours" "$theirs" <<'PY'
import statistics, sys
ours = [float(x) for x in sys.argv[1].split()]
theirs = [float(x) for x in sys.argv[2].split()]
ratio = statistics.median(t / o for o, t in zip(ours, theirs))
print(f"bench play_load: ours {statistics.median(ours):.3f} cpu-s/s, ffmpeg decode "
      f"{statistics.median(theirs):.3f} cpu-s/s, ratio {ratio:.2f}")
PY

for kind in avi:mjpeg:15.7 mp4:h264:76.5; do
    ext=${kind%%:*} rest=${kind#*:} name=${rest%%:*} reference=${rest#*:}
    line=$("$bench" seek "$work/seek_1080p.$ext")
    echo "   $line"
    median=$(field "$line" median)
    echo "bench seek_$name: ours $median ms median (p95 $(field "$line" p95) ms), reference player $reference ms, ratio $(awk -v a="$median" -v b="$reference" 'BEGIN { printf "%.2f", b / a }')"
done

line=$("$bench" backward "$work/back_720p.mp4")
echo "   $line"
shown=$(field "$line" per_second)
echo "bench backward: ours $shown frames/s ($(field "$line" skipped) frames skipped, first frame after $(field "$line" start_ms) ms), movie 30 frames/s, ratio $(awk -v a="$shown" 'BEGIN { printf "%.2f", a / 30 }')"
