# Waiting for an X window and looking at it, for the window tests and benchmarks.

# find_window SECONDS SEARCH...: the first window that `xdotool search SEARCH...` finds, waiting
# up to SECONDS for it to appear. xdotool's own --sync gives up at the first X error, which
# another client's window that vanishes in the middle of its search causes (Wine makes and drops
# helper windows as it starts), so this asks again instead.
find_window() {
    local seconds=$1 found
    shift
    for _ in $(seq $((seconds * 10))); do
        found=$(xdotool search "$@" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# The size of $window, as WIDTHxHEIGHT.
window_size() { xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# expect_window_picture PICTURE WHEN: waits until $window shows exactly PICTURE, at its size;
# else fails (the script's fail) saying WHEN, and keeps the last screenshot. Works in $work.
expect_window_picture() {
    local differing=unknown
    for _ in $(seq 100); do
        if import -window "$window" "png:$work/shot.png" 2>/dev/null; then
            differing=$(compare -metric AE "$work/shot.png" "$1" null: 2>&1)
            [ "$differing" = 0 ] && return 0
        fi
        sleep 0.1
    done
    cp "$work/shot.png" "/tmp/runes-window-shot-$$.png" 2>/dev/null
    fail "$2: the window does not show $1 ($differing pixels differ;" \
        "last screenshot kept as /tmp/runes-window-shot-$$.png)"
}
