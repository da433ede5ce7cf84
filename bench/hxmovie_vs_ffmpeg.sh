#!/bin/sh
# Compares the movie plug-in with FFmpeg on the same inputs in the same run, one thread each.
# Usage: bench/hxmovie_vs_ffmpeg.sh BUILD_DIR [WORK_DIR]
# Makes 1920x1080 inputs with the ffmpeg command, runs bench_hxmovie (plug-in and the same
# work done straight on the FFmpeg libraries), times the ffmpeg command itself, and prints
# the ratios and the memory figures.
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/hxmovie-bench}
mkdir -p "$work"
command -v ffmpeg >/dev/null || { echo "ffmpeg command not found" >&2; exit 1; }

cmake --build "$build" --target hxmovie bench_hxmovie >/dev/null
bench="$build/bench/bench_hxmovie"

make_input() { # name, ffmpeg output options...
    name=$1
    shift
    if [ ! -s "$work/$name" ]; then
        ffmpeg -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=25:d=$DURATION" "$@" "$work/$name"
    fi
}
DURATION=8 make_input mjpeg_1080p.avi -c:v mjpeg -q:v 3 -pix_fmt yuvj420p
DURATION=8 make_input h264_1080p.mp4 -c:v libx264 -preset fast -pix_fmt yuv420p
DURATION=4 make_input huffyuv_1080p.avi -c:v huffyuv -pix_fmt rgb24
DURATION=20 make_input h264_gop250_1080p.mp4 -c:v libx264 -preset fast -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p
# Memory: the same picture size and codec, one movie ten times as long as the other.
for n in 10 100; do
    [ -s "$work/mem_$n.avi" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=s=320x240:r=25:d=$n" \
        -f lavfi -i "sine=r=44100:d=$n" -c:v mjpeg -q:v 5 -c:a pcm_s16le "$work/mem_$n.avi"
done

echo "== plug-in and libraries (HXMOVIE_THREADS=1)"
HXMOVIE_THREADS=1 HXMOVIE_BENCH_DIR="$work" "$bench" --benchmark_format=console \
    --benchmark_out="$work/bench.json" --benchmark_out_format=json

python3 - "$work/bench.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"].startswith("BM_Random100AgainstAccurateSeek") and "plugin_s" in b:
        print("bench random20_h264_gop250: ours %.2f s, ffmpeg-libs-accurate-seek %.2f s, ratio %.2f"
              % (b["plugin_s"], b["accurate_seek_s"], b["ratio"]))
PY

echo "== ffmpeg command, one thread, decode to bgr24"
ffmpeg_fps() { # file
    frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1")
    start=$(date +%s.%N)
    ffmpeg -v error -threads 1 -i "$1" -map 0:v:0 -pix_fmt bgr24 -f rawvideo -y /dev/null
    end=$(date +%s.%N)
    echo "$frames $start $end" | awk '{ printf "%.1f", $1 / ($3 - $2) }'
}
for f in mjpeg_1080p.avi h264_1080p.mp4 huffyuv_1080p.avi; do
    fps=$(ffmpeg_fps "$work/$f")
    plugin=$(python3 -c "import json,sys
d=json.load(open('$work/bench.json'))
print(next(b['fps'] for b in d['benchmarks'] if b['name'].startswith('BM_PluginSequential') and b.get('label')=='$f'))")
    echo "$f: ffmpeg $fps fps, plug-in $plugin fps, ratio $(python3 -c "print(round($plugin/$fps,2))")"
done

echo "== ffmpeg command, accurate seek to 100 random frames (one process each)"
start=$(date +%s.%N)
python3 - "$work/h264_gop250_1080p.mp4" <<'PY'
import random, subprocess, sys
random.seed(2024)
for _ in range(100):
    t = random.randrange(500) / 25.0
    subprocess.run(["ffmpeg", "-v", "error", "-threads", "1", "-ss", str(t), "-i", sys.argv[1],
                    "-frames:v", "1", "-pix_fmt", "bgr24", "-f", "rawvideo", "-y", "/dev/null"], check=True)
PY
end=$(date +%s.%N)
echo "$start $end" | awk '{ printf "ffmpeg: 100 accurate seeks in %.2f s\n", $2 - $1 }'

echo "== peak RSS while reading (KiB)"
HXMOVIE_THREADS=1 "$bench" --rss "$work/mem_10.avi"
HXMOVIE_THREADS=1 "$bench" --rss "$work/mem_100.avi"

echo "== rendered files read back by ffprobe"
for f in render_raw.avi render_lossless.avi; do
    [ -s "$work/$f" ] && ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=codec_name,nb_read_frames,r_frame_rate -of csv=p=0 "$work/$f"
done
ls -l "$work"/render_*.avi
