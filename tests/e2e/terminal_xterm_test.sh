#!/usr/bin/env bash
# The game in a real xterm on Xvfb, as xterm starts by default: TERM=xterm, its own XTERM_VERSION,
# Alt setting the eighth bit (the font is one that has Braille, drawn without smoothing); and
# once without XTERM_VERSION, as over ssh, where the game asks xterm what it shows. The game's own
# colours must reach the screen exactly, and Alt+c, which arrives as a character without a code
# page 437 code, must be a key. Screenshots by ImageMagick's import. Run by CTest:
# terminal_xterm_test.sh RUNES (77: skipped).
set -u
runes=$(realpath "$1")
clock=12:00:30.00

source "$(dirname "$0")/require_tools.sh"
require_tools "xvfb xterm xdotool imagemagick" Xvfb xterm xdotool import convert

source "$(dirname "$0")/xvfb.sh"
window=
xterm_pid=
trap '[ -n "$xterm_pid" ] && kill -9 "$xterm_pid" 2>/dev/null; cleanup' EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && sed 's/^/  game stderr: /' "$work/stderr"
    exit 1
}

start_xvfb 800x600x24

xterm_lives() { kill -0 "$xterm_pid" 2>/dev/null; }
# Waits for the colour to be on the screen while the game plays; the bound is only a safety net
# under CTest's timeout, for a picture that never comes.
eventually_shows() {
    for _ in $(seq 200); do
        shows_colour "$1" && return 0
        [ ! -e "$work/status" ] && xterm_lives || return 1
        sleep 0.2
    done
    return 1
}

# Starts xterm playing the game after the shell commands PRELUDE; nothing of the environment
# that runs the test may tell the game about colours. Sets $xterm_pid and $window.
start_xterm() {
    rm -f "$work/started" "$work/status"
    env -u COLORTERM -u NO_COLOR -u VTE_VERSION -u KONSOLE_VERSION -u TERM_PROGRAM -u WT_SESSION \
        -u XTERM_VERSION LC_ALL=C.UTF-8 \
        xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono:antialias=false' -fs 9 -e sh -c \
        "$1 : >'$work/started'; '$runes' --terminal --clock $clock 2>'$work/stderr'; echo \$? >'$work/status'" \
        2>/dev/null &
    xterm_pid=$!
    # xterm runs its command once its window is made, so the command's first act says the window
    # is there, however long a busy machine takes to get that far.
    while [ ! -e "$work/started" ]; do
        xterm_lives || fail "xterm ended before it ran the game"
        sleep 0.05
    done
    window=$(find_window 5 --pid "$xterm_pid")
    [ -n "$window" ] || fail "xterm ran the game but has no window of its process"
    # There is no window manager: the keys go to the window under the pointer.
    xdotool mousemove --window "$window" 100 100
}

# Types the keys, the last of them on the exit page (the terminal keeps them until the game
# asks), and waits for the game to end with 0.
play_to_the_end() {
    xdotool type "$1"
    while [ ! -s "$work/status" ] && xterm_lives; do
        sleep 0.05
    done
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
        fail "the game ended with '$(cat "$work/status" 2>/dev/null)', not 0"
    wait "$xterm_pid" 2>/dev/null
    xterm_pid=
}

# As over ssh, where XTERM_VERSION does not come along: TERM=xterm alone says 16 colours, and the
# game asks xterm what it shows.
start_xterm "unset XTERM_VERSION;"
eventually_shows 255,255,85 || fail "asked, xterm does not get the game's yellow: $(colours | head -5)"
shows_colour 170,170,170 || fail "asked, xterm does not get the game's light grey: $(colours | head -5)"
echo "without XTERM_VERSION the prompt shows at a contrast of $(prompt_contrast) on its background"
cp "$work/screen.png" "${RUNES_XTERM_SCREENSHOTS:-$work}/title-asked.png" 2>/dev/null
play_to_the_end '  7 '

start_xterm ""
# The title page: the game's light grey behind its magenta and yellow, not xterm's own.
eventually_shows 170,170,170 || fail "no light grey (170,170,170) on the screen: $(colours | head -3)"
[ "$(colours | awk 'NR == 1 {print $2}')" = 170,170,170 ] ||
    fail "light grey is not the background: $(colours | head -3)"
eventually_shows 255,255,85 || fail "the prompt is not the game's yellow: $(colours | head -5)"
shows_colour 170,0,170 || fail "the title is not the game's magenta: $(colours | head -5)"
cp "$work/screen.png" "${RUNES_XTERM_SCREENSHOTS:-$work}/title.png" 2>/dev/null

# xterm sends Alt+c as the character 0xE3: a key all the same, so the chart comes.
xdotool key alt+c
eventually_shows 85,255,255 || fail "Alt+c did not pass the title page: $(colours | head -5)"
cp "$work/screen.png" "${RUNES_XTERM_SCREENSHOTS:-$work}/chart.png" 2>/dev/null
play_to_the_end ' 7 '
echo "the game shows its own colours in xterm, asked or not, and Alt+c is a key"
