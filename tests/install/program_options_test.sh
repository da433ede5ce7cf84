#!/bin/sh
# --version and --help of each program, with no display and no Qt platform chosen: the editor
# must answer them before it opens a window.
# Usage: program_options_test.sh VERSION PROGRAM...
set -u
version=$1
shift
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for program in "$@"; do
    name=$(basename "$program")
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "$name --version exits with $status: $out"
    # The commit appears when the build comes from a git checkout.
    echo "$out" | grep -Eqx "$name $version( \(commit [0-9a-f]{12}\))?" ||
        fail "$name --version prints '$out'"

    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "$name --help exits with $status: $out"
    echo "$out" | head -n 1 | grep -q "^Usage: $name " || fail "$name --help starts '$(echo "$out" | head -n 1)'"
    echo "$out" | grep -q -- "--version" || fail "$name --help does not mention --version"
done

# The version goes to standard output only, so that scripts can read it.
for program in "$@"; do
    err=$("$program" --version 2>&1 >/dev/null)
    [ -z "$err" ] || fail "$(basename "$program") --version writes to standard error: $err"
done
[ "$failed" -eq 0 ] && echo "all programs answer --version and --help"
exit "$failed"
