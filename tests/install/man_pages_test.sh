#!/bin/sh
# doc/man holds what scripts/make-manpages makes from the programs' --help today: a change of a
# --help text must come with its manual page.
# Usage: man_pages_test.sh SOURCE_DIR BIN_DIR VERSION DATE
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/mrp-man-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$source_dir/scripts/make-manpages" "$2" "$work" "$3" "$4"
status=$?
[ "$status" -eq 0 ] || exit "$status"
failed=0
for page in "$work"/*.1; do
    name=$(basename "$page")
    if ! diff -u "$source_dir/doc/man/$name" "$page"; then
        echo "FAIL: doc/man/$name is out of date: run scripts/make-manpages $2 doc/man $3 $4"
        failed=1
    fi
    # The page formats without a warning from groff.
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "FAIL: $name: $warnings"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "the manual pages are those of today's --help"
exit "$failed"
