#!/bin/sh
# Runs every fuzzer of a fuzz build (make fuzz) for RUNS executions, WORKERS at a time, each
# seeded with its folder in seeds/ and the matching part of tests/data/. Findings go to
# OUT/artifacts/, each fuzzer's log to OUT/NAME.log; the last lines name each fuzzer's count of
# executions and whether it found anything.
#   tests/fuzz/run-fuzzers.sh [BUILD [RUNS [WORKERS [FUZZER...]]]]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${1:-build-fuzz}
runs=${2:-10000000}
workers=${3:-2}
[ $# -gt 3 ] && shift 3 || set --
# The reference files of the checkout, and the projects the command-line tests of the ordinary
# build wrote.
corpus=$source_dir/tests/data
projects=${MIRASTEL_PROJECT_SEEDS:-$source_dir/build/tests/fuzz_seeds/project}
# Longer inputs only slow the readers down: the seeds' headers and first rows are what count.
max_len=${MIRASTEL_FUZZ_MAX_LEN:-4096}
out=$build/fuzz-runs
mkdir -p "$out/artifacts"

# The corpus folder whose files seed a fuzzer, if any.
corpus_part() {
    case "$1" in
        fuzz_bmp | fuzz_tga | fuzz_pcx | fuzz_mrpsupport_bitmap) echo images ;;
        fuzz_wave) echo sound ;;
        fuzz_palette) echo palettes ;;
        *) echo "" ;;
    esac
}

run_one() {
    name=$1
    work="$out/corpus/$name"
    mkdir -p "$work"
    seeds=""
    [ -d "$here/seeds/$name" ] && seeds="$seeds $here/seeds/$name"
    part=$(corpus_part "$name")
    [ -n "$part" ] && [ -n "$corpus" ] && [ -d "$corpus/$part" ] && seeds="$seeds $corpus/$part"
    [ "$name" = fuzz_project ] && [ -d "$projects" ] && seeds="$seeds $projects"
    status=0
    # shellcheck disable=SC2086
    "$build/tests/bin/$name" -runs="$runs" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$name-" "$work" $seeds >"$out/$name.log" 2>&1 ||
        status=$?
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log" | tail -n 1)
    echo "$name: ${executed:-?} executions, exit status $status"
}

if [ $# -eq 0 ]; then
    set -- $(cd "$build/tests/bin" && ls fuzz_* 2>/dev/null)
fi
if [ "${MIRASTEL_FUZZ_ONE:-}" = 1 ]; then
    run_one "$1"
    exit 0
fi
# Each fuzzer in a process of its own, WORKERS at a time.
for name in "$@"; do
    echo "$name"
done | MIRASTEL_FUZZ_ONE=1 xargs -P "$workers" -I{} "$0" "$build" "$runs" 1 {}
