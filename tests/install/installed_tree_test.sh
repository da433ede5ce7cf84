#!/bin/sh
# The programs' part of an installed tree (cmake --install, component runtime), moved to another
# prefix after installing: mirastel-cli there finds its plug-ins (mrpsupport's among them) and
# opens a movie, with nothing of the build tree on any path.
# Usage: installed_tree_test.sh BUILD_DIR MOVIE
set -u
build=$1
movie=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/mrp-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

cmake --install "$build" --prefix "$work/first" --component runtime >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
mv "$work/first" "$work/moved"
prefix=$work/moved

for file in bin/mirastel-cli lib/mirastel/filters/hxmovie.so lib/mirastel/filters/hxbmp24.so \
    lib/mirastel/filters/hxbmp24/omni.pal; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
if [ -x "$build/bin/mirastel" ]; then
    [ -x "$prefix/bin/mirastel" ] || fail "bin/mirastel is not installed"
    for file in share/doc/mirastel/help/index.html share/applications/mirastel.desktop \
        share/mime/packages/mirastel.xml share/metainfo/com.halvex.mirastel.metainfo.xml \
        share/icons/hicolor/scalable/apps/mirastel.svg share/man/man1/mirastel.1.gz \
        share/man/man1/mirastel-cli.1.gz; do
        [ -f "$prefix/$file" ] || fail "$file is not installed"
    done
fi
[ -e "$prefix/bin/filters" ] && fail "an installed tree has a filters folder in bin"

# A bare environment, run from the scratch folder: only the installed tree can be found.
run() {
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" "$prefix/bin/mirastel-cli" "$@")
}
listed=$(run filters 2>&1) || fail "mirastel-cli filters fails: $listed"
for library in hxmovie.so hxbmp24.so texture.so; do
    echo "$listed" | grep -q "$library" || fail "the installed filters list lacks $library"
done
echo "$listed" | grep -q "$build" && fail "the installed filters list names the build tree"
info=$(run info "$movie" 2>&1) || fail "mirastel-cli info fails: $info"
echo "$info" | grep -qi "frames" || fail "mirastel-cli info prints: $info"
[ "$failed" -eq 0 ] && echo "the moved installed tree finds its plug-ins and opens a movie"
exit "$failed"
