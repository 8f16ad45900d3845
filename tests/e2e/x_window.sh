# Waiting for an X window and looking at it, for the window tests and benchmarks, and the
# terminal's tests in xterm.

# find_window SECONDS SEARCH...: the first shown window that `xdotool search SEARCH...` finds,
# waiting up to SECONDS for it to appear. A window is named before it is mapped, and focusing
# one that is not yet mapped is an X error. xdotool's own --sync gives up at the first X error,
# which another client's window that vanishes in the middle of its search causes (Wine makes and
# drops helper windows as it starts), so this asks again instead.
find_window() {
    local seconds=$1 found
    shift
    for _ in $(seq $((seconds * 10))); do
        found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# Gives $window the keyboard, asking again (for up to five seconds) while the window that was
# found is not yet, or no longer, mapped.
focus_window() {
    for _ in $(seq 50); do
        xdotool windowfocus --sync "$window" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits (up to ten seconds) until no window that `xdotool search SEARCH...` finds is left: the X
# server takes a client's windows away a moment after the client has ended.
no_window_left() {
    for _ in $(seq 100); do
        xdotool search "$@" >/dev/null 2>&1 || return 0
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

# The colours of $window (or the whole screen), most used first, as "COUNT R,G,B" lines; the
# screenshot stays in $work/screen.png.
colours() {
    import -window "${window:-root}" "$work/screen.png" 2>/dev/null
    convert "$work/screen.png" -format %c histogram:info:- |
        sed -E 's/^ *([0-9]+): \( *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2,\3,\4/' | sort -rn
}
shows_colour() { colours | awk -v rgb="$1" '$2 == rgb {found = 1} END {exit !found}'; }

# The contrast (WCAG) of the title page's prompt on its background, from the last screenshot of a
# terminal of 80 x 25 cells: the two colours most used in the prompt's cells, row 23 from column 2.
prompt_contrast() {
    local size width height
    size=$(convert "$work/screen.png" -format '%w %h' info:)
    width=${size% *} height=${size#* }
    convert "$work/screen.png" \
        -crop "$((width * 26 / 80))x$((height / 25))+$((width / 80))+$((height * 22 / 25))" \
        -format %c histogram:info:- |
        sed -E 's/^ *([0-9]+): \( *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2 \3 \4/' | sort -rn | head -2 |
        awk 'function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
             { l[NR] = 0.2126 * lin($2) + 0.7152 * lin($3) + 0.0722 * lin($4) }
             END { a = l[1] > l[2] ? l[1] : l[2]; b = l[1] > l[2] ? l[2] : l[1]
                   printf "%.2f:1\n", (a + 0.05) / (b + 0.05) }'
}
