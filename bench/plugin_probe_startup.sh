#!/bin/sh
# What describing plug-ins in a child process costs at start: `mirastel-cli filters` over the
# build's filters folder, with the probe program beside it, against the same program without
# it (every library loaded directly, as before there was a probe), in alternating pairs
# (PROBE_BENCH_PAIRS, default 9). Two lines: with the verdicts already kept (every later
# start), and with none kept (the first start after an install or an update).
# Usage: bench/plugin_probe_startup.sh BUILD_DIR [WORK_DIR]
# Prints "bench NAME: ours X s, ANCHOR Y s, ratio R" (R > 1: ours is faster).
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/probe-bench}
here=$(cd "$(dirname "$0")" && pwd)
pairs=${PROBE_BENCH_PAIRS:-9}
[ -x /usr/bin/time ] || { echo "skip all: /usr/bin/time not found"; exit 0; }
cmake --build "$build" --target programs >/dev/null

# Two program folders that differ only in the probe program.
rm -rf "$work/probed" "$work/direct"
for side in probed direct; do
    mkdir -p "$work/$side/bin"
    cp "$build/bin/mirastel-cli" "$work/$side/bin/"
    cp -r "$build/bin/filters" "$work/$side/bin/filters"
done
cp "$build/bin/mirastel-plugin-probe" "$work/probed/bin/"
export XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache"

# shellcheck source=bench/measure.sh
. "$here/measure.sh"
theirs() { measure "$work/direct/bin/mirastel-cli" filters; }

ours() { measure "$work/probed/bin/mirastel-cli" filters; }
"$work/probed/bin/mirastel-cli" filters >/dev/null 2>&1
compare plugin_start_with_kept_verdicts "without probe"

ours() {
    rm -rf "$work/cache"
    measure "$work/probed/bin/mirastel-cli" filters
}
compare plugin_start_first_after_install "without probe"
echo "libraries: $(ls "$work/probed/bin/filters" | grep -c '\.so$')"
