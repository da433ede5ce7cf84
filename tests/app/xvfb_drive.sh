# Sourced by the drive scripts of the editor's Xvfb tests, which run inside xvfb-run: starting
# the editor with settings of its own under $WORK, waiting for windows, keystrokes, Save As.

# start_editor ARGS...: the editor in the background, its process id in $pid; it is killed
# when the script ends.
start_editor() {
    XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_STATE_HOME=$WORK/state \
        XDG_RUNTIME_DIR=$WORK/run SDL_AUDIODRIVER=dummy "$editor" "$@" &
    pid=$!
}
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

# wait_window NAME: waits until a window whose name matches is up (the main window's name
# ends with the program's, after the active movie's) and gives it the focus.
# Without a window manager the window takes the focus itself; a refusal is harmless.
wait_window() {
    i=0
    while ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
        i=$((i + 1))
        if [ "$i" -gt 150 ]; then
            echo "no window named '$1'" >&2
            exit 1
        fi
        sleep 0.1
    done
    win=$(xdotool search --onlyvisible --name "$1" | head -1)
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep 0.5
}

key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}

# save_as FILE TRIES: File > Save As... to FILE, taking the export filter's options as they
# are, then waiting up to TRIES quarter seconds for the file to appear.
save_as() {
    key alt+f a
    wait_window "Save As"
    # The name box has the focus: replace its text with the new file's full name.
    key ctrl+a
    xdotool type --delay 5 "$1"
    key Return
    i=0
    while [ ! -s "$1" ] && [ "$i" -lt "$2" ]; do
        if xdotool search --onlyvisible --name "AVI|Options|Compression" >/dev/null 2>&1; then
            key Return
        fi
        i=$((i + 1))
        sleep 0.25
    done
}
