#!/usr/bin/env bash
# runes.exe under Wine on Xvfb: screenshots equal the Linux build's headless snapshots at the
# window's size (1280 x 960, an odd size after a resize, fullscreen), keys typed with xdotool
# advance the game as on Linux, PrintScreen saves the screen into the Pictures folder and says so
# in the title, closing the window ends the game with status 0; runes.com with no platform
# option opens the same window and waits for it.
# Run by CTest: window_on_xvfb.sh RUNES_EXE RUNES_COM LINUX_RUNES X_CLOSE_WINDOW (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine Xvfb xdotool xwininfo import compare
runes=$1
console_program=$2
linux=$3
close_window=$4
for built in "$linux" "$close_window"; do
    [ -x "$built" ] || { echo "FAIL: $built is not built (make build, with libx11-dev)"; exit 1; }
done
clock=12:00:30.00
[ -n "${DISPLAY:-}" ] || fail_now="the run's X server did not start"
work=$(mktemp -d)
game_pid=
trap '[ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null; rm -rf "$work"' EXIT
pictures="$HOME/Pictures"

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && wine_lines <"$work/stderr" | sed 's/^/  game stderr: /'
    exit 1
}

# The headless snapshots of a key script at a size ("-": the screen's own 640 x 350), in $work/NAME.
snapshots() {
    "$linux" --headless --keys "$1" --clock "$clock" --snapshots "$work/$2" \
        ${3:+--snapshot-size "$3"} >/dev/null 2>&1
    [ -n "$(ls "$work/$2")" ] || fail "the Linux build made no snapshots for '$1'"
}
ref() { printf '%s/%s/%04d.png' "$work" "$1" "$2"; }

start_game() {
    wine "${program:-$runes}" --clock "$clock" "$@" </dev/null >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    window=$(find_window 20 --name '^Rune Orvex$')
    [ -n "$window" ] || fail "no window named Rune Orvex appeared"
    focus_window || fail "cannot focus the window"
}

expect_end() {
    local status=unknown
    for _ in $(seq 100); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$game_pid"
    status=$?
    game_pid=
    [ "$status" = "$1" ] || fail "$2: the game ended with $status, not $1"
}

[ -z "${fail_now:-}" ] || fail "$fail_now"

# Start-up, the menu, a three-rune reading and the exit page at the size the window opens at on
# this screen, 2 x 640 x 480.
snapshots "  3    7 " big 1280x960
keys=(space space 3 space space space space 7)
start_game
[ "$(window_size)" = 1280x960 ] || fail "the window opened at $(window_size), not 1280x960"
expect_window_picture "$(ref big 1)" "start-up"
for ((i = 0; i < ${#keys[@]}; i++)); do
    xdotool key "${keys[i]}"
    expect_window_picture "$(ref big $((i + 2)))" "after key $((i + 1)) (${keys[i]})"
done
xdotool key space
expect_end 0 "after the exit page's key"

# Resized to an odd size; keys without a character (an arrow, Ctrl+letter, a character outside
# code page 437 would be one too) are keys like any other; PrintScreen saves the 640 x 350 screen
# and gives the game no key; Alt+Enter fills the screen and comes back; closing ends with 0.
snapshots "  <Up><Ctrl-C>" odd 1003x777
snapshots "  <Up>" screen
snapshots "  <Up><Ctrl-C>" full 1920x1200
start_game
expect_window_picture "$(ref big 1)" "start-up again"
xdotool windowsize --sync "$window" 1003 777
expect_window_picture "$(ref odd 1)" "resized to 1003 x 777"
xdotool key space space Up
expect_window_picture "$(ref odd 4)" "at the invalid selection, resized"
xdotool key Print
for _ in $(seq 50); do
    [ -n "$(ls "$pictures" 2>/dev/null)" ] && break
    sleep 0.1
done
saved=("$pictures"/runes-*.png)
[ -s "${saved[0]}" ] || fail "PrintScreen saved no picture in $pictures"
[ "$(compare -metric AE "${saved[0]}" "$(ref screen 4)" null: 2>&1)" = 0 ] ||
    fail "the saved picture is not the screen: $(cp "${saved[0]}" /tmp/runes-saved-$$.png; compare -metric AE "${saved[0]}" "$(ref screen 4)" null: 2>&1) differ, kept as /tmp/runes-saved-$$.png"
title=$(xdotool getwindowname "$window")
case "$title" in
    "Rune Orvex - picture saved as C:"*Pictures*runes-*.png) ;;
    *) fail "the title says '$title'" ;;
esac
xdotool key alt+Return
expect_window_picture "$(ref full 4)" "fullscreen"
xdotool key ctrl+c
expect_window_picture "$(ref full 5)" "Ctrl+C, a key, in fullscreen"
xdotool key alt+Return
expect_window_picture "$(ref odd 5)" "windowed again at 1003 x 777"
"$close_window" "$window" || fail "cannot ask the window to close"
expect_end 0 "after closing the window"

# No key for the idle exit's time (here 6 s, for Wine takes its time to start): the window
# closes, one line, status 1.
start_game --idle-exit 0.1
expect_end 1 "after --idle-exit 0.1"
said=$(wine_lines <"$work/stderr" | tr -d '\r')
[ "$said" = "runes: no key for 0.1 minutes: the game ended (--idle-exit 0.1)" ] ||
    fail "--idle-exit 0.1 said: $said"

# runes.com with no platform option: the window, and the status when it closes.
program=$console_program start_game
expect_window_picture "$(ref big 1)" "runes.com's window"
"$close_window" "$window" || fail "cannot ask runes.com's window to close"
expect_end 0 "after closing runes.com's window"

echo "window walk passed: 1280 x 960, 1003 x 777, fullscreen, PrintScreen, closing"
