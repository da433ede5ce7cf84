# Shared by the benchmark scripts (sourced, not run): measure COMMAND... runs a command under
# /usr/bin/time with its output in $work/last.log and sets elapsed (s, at least 0.01) and
# rss (peak KiB).
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/last.log" 2>&1 || {
        echo "failed: $*" >&2
        tail -5 "$work/last.log" >&2
        return 1
    }
    elapsed=$(cut -d' ' -f1 "$work/time.txt")
    rss=$(cut -d' ' -f2 "$work/time.txt")
    # Too fast to time: count it as 10 ms.
    elapsed=$(echo "$elapsed" | awk '{ print ($1 < 0.01) ? 0.01 : $1 }')
}
