#!/bin/sh
# The mrpsupport filters in-process on one thread, beside memcpy of the same 1920 x 1080
# 24-bit frame: each pair runs memcpy and then the filter in one bench_mrpsupport process,
# and the pairs alternate across filters. The line printed per filter holds the medians of
# both figures and of the pair ratios (filter over memcpy: 1 means as fast as copying).
#
#   bench/mrpsupport_vs_memcpy.sh [build folder] [pairs]
#
# Needs the bench_mrpsupport target (cmake --build BUILD --target bench_mrpsupport).
set -eu

build=${1:-build}
pairs=${2:-7}
bench=$build/bench/bench_mrpsupport
if [ ! -x "$bench" ]; then
    echo "no $bench: cmake --build $build --target bench_mrpsupport" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
filters="brightness contrast rgb texture watermark"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

i=0
while [ "$i" -lt "$pairs" ]; do
    for name in $filters; do
        # csv columns: name, iterations, real_time, cpu_time, unit, bytes_per_second, ..., fps
        "$bench" --benchmark_filter="^BM_Memcpy\$|^BM_Filter/$name\$" --benchmark_min_time=0.2 \
            --benchmark_format=csv 2>/dev/null |
            awk -F, -v name="$name" '
                /^"BM_Memcpy"/ { copy = $6 }
                /^"BM_Filter/ { ours = $6; fps = $NF }
                END { printf "%s %.4f %.4f %.4f %.2f\n", name, ours / 1e9, copy / 1e9, ours / copy, fps }' \
            >>"$work/pairs.txt"
    done
    i=$((i + 1))
done

for name in $filters; do
    grep "^$name " "$work/pairs.txt" >"$work/one.txt"
    ours=$(cut -d' ' -f2 "$work/one.txt" | median)
    copy=$(cut -d' ' -f3 "$work/one.txt" | median)
    ratio=$(cut -d' ' -f4 "$work/one.txt" | median)
    fps=$(cut -d' ' -f5 "$work/one.txt" | median)
    echo "bench mrpsupport-$name-vs-memcpy: ours $ours GB/s ($fps fps), memcpy $copy GB/s, ratio $ratio"
done
