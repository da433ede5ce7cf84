#!/bin/sh
# Demonstrates the pipeline with mirastel-cli: writes a few still images, builds a movie from
# them, edits it (delete, reverse, effects), shows the processing script and the properties,
# and takes a frame out again. Usage: scripts/demo.sh [BUILD_DIR] (default: build)
set -eu

build=${1:-build}
cli="$build/bin/mirastel-cli"
if [ ! -x "$cli" ]; then
    cmake --build "$build" --target mirastel-cli >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/mirastel-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The demonstration leaves the user's settings alone.
export XDG_CONFIG_HOME="$work/config"

# A 64 x 48 24-bit BMP: a background of one colour with a white bar at column `bar`.
# Arguments: file, bar column, blue, green, red (octal bytes).
write_still() {
    file=$1 bar=$2 blue=$3 green=$4 red=$5
    # Header: 54 bytes, 9216 bytes of pixels, 9270 in all.
    printf 'BM\066\044\000\000\000\000\000\000\066\000\000\000' >"$file"
    printf '\050\000\000\000\100\000\000\000\060\000\000\000\001\000\030\000' >>"$file"
    printf '\000\000\000\000\000\044\000\000\023\013\000\000\023\013\000\000' >>"$file"
    printf '\000\000\000\000\000\000\000\000' >>"$file"
    row=""
    x=0
    while [ "$x" -lt 64 ]; do
        if [ "$x" -ge "$bar" ] && [ "$x" -lt $((bar + 8)) ]; then
            row="$row\\377\\377\\377"
        else
            row="$row\\$blue\\$green\\$red"
        fi
        x=$((x + 1))
    done
    y=0
    while [ "$y" -lt 48 ]; do
        printf "$row" >>"$file"
        y=$((y + 1))
    done
}

# The arguments as a shell needs them typed: words with spaces or shell characters in quotes.
quoted() {
    for word in "$@"; do
        case $word in
        '' | *[!A-Za-z0-9_./=:,@%+-]*)
            printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")"
            ;;
        *) printf ' %s' "$word" ;;
        esac
    done
}

run() {
    echo "\$ mirastel-cli$(quoted "$@")" | sed "s|$work/||g"
    # Captured first, so that a failing command still ends the demonstration.
    output=$("$cli" "$@" 2>&1)
    [ -z "$output" ] || printf '%s\n' "$output" | sed "s|$work/||g"
    echo
}

echo "== Writing 8 still images (64 x 48, a white bar moving right)"
i=0
for colour in "000 000 200" "000 100 200" "000 200 200" "000 200 000" \
    "200 200 000" "200 000 000" "200 000 100" "100 000 200"; do
    set -- $colour
    write_still "$work/still$i.bmp" $((i * 7)) "$1" "$2" "$3"
    i=$((i + 1))
done
ls "$work"/still*.bmp | sed "s|$work/|  |"
echo

echo "== The filters this build has"
run filters

if "$cli" filters --json | grep -q '"export":.*"extension":"avi"'; then
    movie="$work/demo.avi"
    edited="$work/edited.avi"
else
    echo "(No AVI export filter is installed: the movies are written as numbered Targa files.)"
    movie="$work/demo.tga"
    edited="$work/edited.tga"
fi

echo "== Building a movie from the stills at 4 frames per second"
run build "$movie" "$work"/still*.bmp --fps 4 --sort --script --quiet
if [ "${movie##*.}" = tga ]; then
    movie="$work/still0.bmp"
fi
run info "$movie"

echo "== Editing: delete frames 2-3, reverse, sharpen, then a negative of frames 0-1"
run convert "$movie" "$edited" --insert "$work/still1.bmp" --select 2-3 --delete --reverse \
    --filter "Sharpen / Blur:amount=40" --select 0-1 --filter Negative --script --quiet
if [ -f "$edited" ]; then
    run info "$edited"
    echo "== Frame 0 of the edited movie as a still image"
    run frame "$edited" 0 "$work/first.bmp" --quiet
    run info "$work/first.bmp"
    if "$cli" filters | grep -q "Convert to 256 colours"; then
        echo "== Reduced to 256 colours (the Omni palette), and that palette saved"
        run frame "$edited" 0 "$work/reduced.bmp" --filter "Convert to 256 colours" --quiet
        run palette "$work/reduced.bmp" "$work/reduced.pal"
        echo "reduced.pal starts:"
        head -6 "$work/reduced.pal"
        echo
    fi
fi

echo "== Undo, redo and the questions: inserting a smaller picture must be answered"
small="$work/small.bmp"
"$cli" convert "$work/still2.bmp" "$small" --resize 32x24 --quiet
echo "\$ mirastel-cli convert still0.bmp out.tga --insert small.bmp   (no answer given)"
"$cli" convert "$work/still0.bmp" "$work/out.tga" --insert "$small" --quiet 2>&1 || true
echo
run convert "$work/still0.bmp" "$work/out.tga" --insert "$small" --answer size=existing \
    --filter Emboss --undo --redo --script --range 0-0 --quiet
echo "Done: every step above ran through the editor's own document, filters and plug-ins."
