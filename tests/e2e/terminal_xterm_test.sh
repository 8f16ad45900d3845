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

# Nothing of the environment that runs the test may tell the game about colours. Starts xterm
# running the shell command; sets $xterm_pid and $window.
start_xterm() {
    rm -f "$work/status"
    env -u COLORTERM -u NO_COLOR -u VTE_VERSION -u KONSOLE_VERSION -u TERM_PROGRAM -u WT_SESSION \
        -u XTERM_VERSION LC_ALL=C.UTF-8 \
        xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono:antialias=false' -fs 9 -e sh -c "$1" \
        2>/dev/null &
    xterm_pid=$!
    window=$(find_window 10 --pid "$xterm_pid")
    [ -n "$window" ] || fail "xterm did not open its window"
}
game="'$runes' --terminal --clock $clock 2>'$work/stderr'; echo \$? >'$work/status'"

# Waits up to ten seconds for the game's status, which must be 0.
expect_played() {
    for _ in $(seq 50); do
        [ -s "$work/status" ] && break
        sleep 0.2
    done
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
        fail "the game ended with '$(cat "$work/status" 2>/dev/null)', not 0"
    wait "$xterm_pid" 2>/dev/null
    xterm_pid=
}

# As over ssh, where XTERM_VERSION does not come along: TERM=xterm alone says 16 colours, and the
# game asks xterm what it shows.
start_xterm "unset XTERM_VERSION; $game"
eventually_shows 255,255,85 || fail "asked, xterm does not get the game's yellow: $(colours | head -5)"
shows_colour 170,170,170 || fail "asked, xterm does not get the game's light grey: $(colours | head -5)"
echo "without XTERM_VERSION the prompt shows at a contrast of $(prompt_contrast) on its background"
cp "$work/screen.png" "${RUNES_XTERM_SCREENSHOTS:-$work}/title-asked.png" 2>/dev/null
xdotool mousemove --window "$window" 100 100
xdotool type '  7'
sleep 0.5
xdotool key space
expect_played

start_xterm "$game"
# The title page: the game's light grey behind its magenta and yellow, not xterm's own.
eventually_shows 170,170,170 || fail "no light grey (170,170,170) on the screen: $(colours | head -3)"
[ "$(colours | awk 'NR == 1 {print $2}')" = 170,170,170 ] ||
    fail "light grey is not the background: $(colours | head -3)"
eventually_shows 255,255,85 || fail "the prompt is not the game's yellow: $(colours | head -5)"
shows_colour 170,0,170 || fail "the title is not the game's magenta: $(colours | head -5)"
cp "$work/screen.png" "${RUNES_XTERM_SCREENSHOTS:-$work}/title.png" 2>/dev/null

# There is no window manager: the keys go to the window under the pointer.
xdotool mousemove --window "$window" 100 100
# xterm sends Alt+c as the character 0xE3: a key all the same, so the chart comes.
xdotool key alt+c
eventually_shows 85,255,255 || fail "Alt+c did not pass the title page: $(colours | head -5)"
cp "$work/screen.png" "${RUNES_XTERM_SCREENSHOTS:-$work}/chart.png" 2>/dev/null

xdotool type ' 7'
sleep 0.5
xdotool key space
expect_played
echo "the game shows its own colours in xterm, asked or not, and Alt+c is a key"
