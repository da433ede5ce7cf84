# Shared by the benchmark scripts (sourced, not run): measure COMMAND... runs a command under
# /usr/bin/time with its output in $work/last.log and sets elapsed (s, at least 0.01) and
# rss (peak KiB).
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" </dev/null >"$work/last.log" 2>&1 || {
        echo "failed: $*" >&2
        tail -5 "$work/last.log" >&2
        return 1
    }
    elapsed=$(cut -d' ' -f1 "$work/time.txt")
    rss=$(cut -d' ' -f2 "$work/time.txt")
    # Too fast to time: count it as 10 ms.
    elapsed=$(echo "$elapsed" | awk '{ print ($1 < 0.01) ? 0.01 : $1 }')
}

median() { # numbers...: the middle one, or the mean of the two middle ones
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# compare NAME ANCHOR: runs the shell functions `ours` and `theirs` (each calls measure) in
# $pairs alternating pairs (default 5: ours, theirs, ours, theirs, ...) and prints
# "bench NAME: ours X s, ANCHOR Y s, ratio R" with the medians of the times and of the pairs'
# ratios (above 1: ours faster); with RSS=1 also NAME_rss from the peak memory. Names that do
# not match $only (a grep -E pattern, default all) are left out.
compare() {
    echo "$1" | grep -Eq "${only:-.}" || return 0
    times_ours="" times_theirs="" ratios="" rss_ours="" rss_theirs=""
    i=0
    while [ "$i" -lt "${pairs:-5}" ]; do
        ours || return 0
        o=$elapsed
        rss_ours="$rss_ours $rss"
        theirs || return 0
        t=$elapsed
        rss_theirs="$rss_theirs $rss"
        times_ours="$times_ours $o" times_theirs="$times_theirs $t"
        ratios="$ratios $(echo "$o $t" | awk '{ printf "%.4f", $2 / $1 }')"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    printf 'bench %s: ours %.2f s, %s %.2f s, ratio %.2f\n' "$1" "$(median $times_ours)" "$2" \
        "$(median $times_theirs)" "$(median $ratios)"
    if [ "${RSS:-0}" = 1 ]; then
        # shellcheck disable=SC2086
        mo=$(median $rss_ours) mt=$(median $rss_theirs)
        printf 'bench %s_rss: ours %.0f MiB, %s %.0f MiB, ratio %.2f\n' "$1" \
            "$(echo "$mo" | awk '{ print $1 / 1024 }')" "$2" \
            "$(echo "$mt" | awk '{ print $1 / 1024 }')" "$(echo "$mo $mt" | awk '{ print $2 / $1 }')"
    fi
}
