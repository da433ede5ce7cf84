#!/bin/sh
# A save after a long history: mirastel-cli saves 50 frames of a 1080p movie after N entries
# of one kind (N = 1, 100, 1000), against the ffmpeg command making the same 50 frames from
# the same file, in alternating pairs (ours, ffmpeg, ours, ffmpeg, ...), with peak memory:
#   history_delete_N: N times "--select 100-100 --delete" (each delete splices the one
#     before it in twice);
#   history_filter_N: N times "--filter Negative" (the anchor negates once when N is odd);
#   history_reverse_N: N times "--reverse" of the whole movie (the anchor takes the last 50
#     frames backwards when N is odd).
# Both write the default AVI (HuffYUV, PCM) at the default thread count. What a save costs and
# holds should not grow with N beyond reading the chain itself.
# Prints "bench NAME: ours X s, ffmpeg Y s, ratio R" and "bench NAME_rss: ..." (R above 1:
# ours better; the median of the pairs' ratios), or "skip NAME: reason".
# Usage: bench/history_vs_ffmpeg.sh BUILD_DIR [WORK_DIR]
# HISTORY_BENCH_PAIRS: pairs per comparison (default 3); HISTORY_BENCH_ONLY: a pattern of the
# names to run (default all); HISTORY_BENCH_TIMEOUT: seconds one save may take before it
# counts as failed (default 600).
set -eu

build=${1:?usage: $0 BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/history-bench}
pairs=${HISTORY_BENCH_PAIRS:-3}
only=${HISTORY_BENCH_ONLY:-.}
limit=${HISTORY_BENCH_TIMEOUT:-600}
mkdir -p "$work"
command -v ffmpeg >/dev/null || { echo "skip history: ffmpeg command not found"; exit 0; }
[ -x /usr/bin/time ] || { echo "skip history: /usr/bin/time not found"; exit 0; }

# A copied program folder (BUILD_DIR/bin only) is used as it is.
[ ! -f "$build/CMakeCache.txt" ] || cmake --build "$build" --target mirastel-cli hxmovie >/dev/null
cli="$build/bin/mirastel-cli"
# Benchmarks must not read or change the user's settings.
export XDG_CONFIG_HOME="$work/config"

# shellcheck source=bench/measure.sh
. "$(dirname "$0")/measure.sh"

# Long enough for 1000 deletes; only frames 0..49 of the result are saved.
frames=1101
src="$work/src_1080p_${frames}f.avi"
[ -s "$src" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=25" \
    -f lavfi -i "sine=f=440:r=48000" -frames:v "$frames" -t 44.04 -ac 2 \
    -c:v mpeg4 -q:v 5 -c:a pcm_s16le "$src"

avi_out="-c:v huffyuv -pix_fmt rgb24 -c:a pcm_s16le"

# entries KIND N: the operations of N entries of KIND, one word a line.
entries() {
    i=0
    while [ "$i" -lt "$2" ]; do
        case $1 in
        delete) printf '%s\n' --select 100-100 --delete ;;
        filter) printf '%s\n' --filter Negative ;;
        reverse) printf '%s\n' --reverse ;;
        esac
        i=$((i + 1))
    done
}

for kind in delete filter reverse; do
    for n in 1 100 1000; do
        name="history_${kind}_$n"
        echo "$name" | grep -Eq "$only" || continue
        entries "$kind" "$n" >"$work/entries.txt"
        # The first 2 s, or the last 2 s backwards.
        input="-t 2" video=null sound=anull
        if [ $((n % 2)) = 1 ] && [ "$kind" = filter ]; then
            video=negate
        elif [ $((n % 2)) = 1 ] && [ "$kind" = reverse ]; then
            input="-ss 42.04" video=reverse sound=areverse
        fi
        ours() {
            # shellcheck disable=SC2046
            measure timeout -s KILL "$limit" "$cli" convert "$src" "$work/ours.avi" --quiet \
                --range 0-49 $(cat "$work/entries.txt")
        }
        theirs() {
            # shellcheck disable=SC2086
            measure ffmpeg -v error -y $input -i "$src" -vf "$video" -af "$sound" -frames:v 50 \
                $avi_out "$work/ffmpeg.avi"
        }
        RSS=1 pairs=$pairs compare "$name" "ffmpeg"
    done
done
rm -f "$work/ours.avi" "$work/ffmpeg.avi" "$work/entries.txt"
