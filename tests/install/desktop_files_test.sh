#!/bin/sh
# The desktop entry, the project's MIME package and the AppStream metadata as the desktop's own
# validators see them.
# Usage: desktop_files_test.sh SOURCE_DIR METAINFO
set -u
desktop=$1/desktop
metainfo=$2
failed=0
for tool in desktop-file-validate appstreamcli update-mime-database; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
out=$(desktop-file-validate "$desktop/mirastel.desktop" 2>&1)
[ -z "$out" ] || { echo "FAIL: desktop-file-validate: $out"; failed=1; }
# Pedantic remarks count as failures too.
out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1)
echo "$out" | grep -q "Validation was successful" && ! echo "$out" | grep -q '^[EWIP]:' ||
    { echo "FAIL: appstreamcli: $out"; failed=1; }

# The MIME package compiles, and names the project type the desktop entry offers.
work=$(mktemp -d "${TMPDIR:-/tmp}/mrp-mime.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$desktop/mirastel-project.xml" "$work/mime/packages/mirastel.xml"
out=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>&1) &&
    [ -z "$out" ] || { echo "FAIL: update-mime-database: $out"; failed=1; }
grep -q '^application/x-mirastel-mrproj$' "$work/mime/types" ||
    { echo "FAIL: the MIME package defines no project type"; failed=1; }
grep -q '^MimeType=.*application/x-mirastel-mrproj;' "$desktop/mirastel.desktop" ||
    { echo "FAIL: the desktop entry does not offer the project type"; failed=1; }
[ "$failed" -eq 0 ] && echo "desktop entry, MIME package and AppStream metadata validate"
exit "$failed"
