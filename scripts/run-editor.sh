#!/bin/sh
# Starts the editor on a sample movie, made once into the build folder: a few seconds of
# generated pictures with a tone. Without a display it says so and runs the command-line
# demonstration instead. Usage: scripts/run-editor.sh [BUILD_DIR] (default: build)
set -eu

build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the command-line demonstration instead."
    exec "$(dirname "$0")/demo.sh" "$build"
fi

editor="$build/bin/mirastel"
sample="$build/sample/sample.avi"
if [ ! -s "$sample" ]; then
    mkdir -p "$build/sample"
    tmp="$build/sample/.sample-$$.avi"
    trap 'rm -f "$tmp"' EXIT
    # Uncompressed frames and PCM sound, which the editor reads without any optional decoder.
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=320x240:rate=15:duration=4" \
        -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=4" \
        -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -ac 1 "$tmp"
    mv "$tmp" "$sample"
    trap - EXIT
fi
exec "$editor" "$sample"
