#!/usr/bin/env bash
# The game in a real window on Xvfb: keys from xdotool, screenshots compared pixel for pixel with
# headless snapshots made at the window's size. Run by CTest: window_on_xvfb.sh RUNES
# X_CLOSE_WINDOW X_WINDOW_MANAGER (77: skipped).
set -u
runes=$(realpath "$1")
close_window=$2
window_manager=$3
clock=12:00:30.00

source "$(dirname "$0")/require_tools.sh"
require_tools "xvfb xdotool x11-utils imagemagick" Xvfb xdotool xprop import compare perl

source "$(dirname "$0")/xvfb.sh"
export XDG_PICTURES_DIR=$work/pictures
mkdir -p "$XDG_PICTURES_DIR"

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && sed 's/^/  game stderr: /' "$work/stderr"
    exit 1
}

# The headless snapshots of a key script as a window of the given size shows them (or with
# size "-" the screen's own 640 x 350), in $work/NAME; checks the exit status and the number of
# pictures the walk must make.
snapshots() {
    local keys=$1 name=$2 size=$3 status=$4 count=$5
    rm -rf "${work:?}/$name"
    local sized=(--snapshot-size "$size")
    [ "$size" = - ] && sized=()
    "$runes" --headless --keys "$keys" --clock "$clock" --snapshots "$work/$name" "${sized[@]}" \
        >/dev/null 2>&1
    local got=$?
    [ "$got" = "$status" ] || fail "headless '$keys' at $size ended with $got, not $status"
    [ "$(ls "$work/$name" | wc -l)" = "$count" ] ||
        fail "headless '$keys' made $(ls "$work/$name" | wc -l) pictures, not $count"
}
ref() { printf '%s/%s/%04d.png' "$work" "$1" "$2"; }

# Runs the game, watched (launch_watched), and waits for its window.
start_game() {
    launch_watched "$runes" --window --clock "$clock" "$@"
    window=$(find_window 10 --name '^Rune Orvex$')
    [ -n "$window" ] || fail "no window named Rune Orvex appeared"
    focus_window || fail "cannot focus the window"
}

# Waits for the game to end; checks how it ended ("exit N" or "signal N") and that its window
# is gone.
expect_end() {
    expect_watched_end "$1" "$2"
    no_window_left --name '^Rune Orvex$' || fail "$2: the window is still there"
}

start_xvfb 1280x1024x24
"$window_manager" 2>/dev/null &
wm_pid=$!

# Start-up, the menu, a one-rune reading (its intro and its rune page: two key waits) and the
# exit page, at the size the window opens at on this screen: 2 x 640 x 480.
snapshots "  2  7 " big 1280x960 0 7
keys=(space space 2 space space 7 space)
start_game
[ "$(window_size)" = 1280x960 ] || fail "the window opened at $(window_size), not 1280x960"
expect_window_picture "$(ref big 1)" "start-up"
# The first three keys are typed while the game is stopped: they must all arrive, in order.
kill -STOP "$game_pid"
xdotool key space space 2
kill -CONT "$game_pid"
expect_window_picture "$(ref big 4)" "keys typed while stopped"
for ((i = 3; i < ${#keys[@]} - 1; i++)); do
    xdotool key "${keys[i]}"
    expect_window_picture "$(ref big $((i + 2)))" "after key $((i + 1)) (${keys[i]})"
done
xdotool key "${keys[-1]}"
expect_end "exit 0" "after the exit page's key"

# At 640 x 480, then resized to an odd size. Pause and a character without a code page 437 code
# are keys like any other; the minimum size stays; closing the window ends the game with 0.
snapshots "  " small 640x480 3 3
snapshots "  " odd 1001x777 3 3
# A Wayland display named where no compositor answers: the window opens on X all the same.
mkdir -m 700 "$work/runtime"
WAYLAND_DISPLAY=runes-none XDG_RUNTIME_DIR=$work/runtime start_game --scale 1
expect_window_picture "$(ref small 1)" "at 640 x 480"
xdotool key Pause
expect_window_picture "$(ref small 2)" "after Pause"
xdotool windowmove --sync "$window" 0 0  # wholly on the screen, so all of it can be read back
xdotool windowsize --sync "$window" 1001 777
expect_window_picture "$(ref odd 2)" "resized to 1001 x 777"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 640 by 480' ||
    fail "the window lost its minimum size: $(xprop -id "$window" WM_NORMAL_HINTS)"
xdotool key EuroSign
expect_window_picture "$(ref odd 3)" "after the euro sign"
"$close_window" "$window" || fail "cannot ask the window to close"
expect_end "exit 0" "after closing the window"

# Fullscreen: the whole screen, the picture letterboxed; Alt+Enter held down leaves it once. PrintScreen saves the screen as it is,
# 640 x 350, says so in the title and gives the game no key. SIGTERM ends the game cleanly with
# the status a shell reports for it, rather than by the signal.
snapshots " " full 1280x1024 3 2
snapshots "" screen - 3 1
start_game --fullscreen
[ "$(window_size)" = 1280x1024 ] || fail "fullscreen is $(window_size), not the screen"
expect_window_picture "$(ref full 1)" "in fullscreen"
xdotool key Print
for _ in $(seq 50); do
    [ -n "$(ls "$XDG_PICTURES_DIR")" ] && break
    sleep 0.1
done
saved=("$XDG_PICTURES_DIR"/runes-*.png)
[ -s "${saved[0]}" ] || fail "PrintScreen saved no picture in $XDG_PICTURES_DIR"
[ "$(compare -metric AE "${saved[0]}" "$(ref screen 1)" null: 2>&1)" = 0 ] ||
    fail "the saved picture is not the screen"
title=$(xdotool getwindowname "$window")
[ "$title" = "Rune Orvex - picture saved as ${saved[0]}" ] || fail "the title says '$title'"
xdotool key space
expect_window_picture "$(ref full 2)" "the key after PrintScreen"
xdotool keydown alt+Return
sleep 1  # the key repeats meanwhile
xdotool keyup Return alt
for _ in $(seq 100); do
    [ "$(window_size)" = 1280x960 ] && break
    sleep 0.1
done
[ "$(window_size)" = 1280x960 ] || fail "after Alt+Enter held down the window is $(window_size)"
expect_window_picture "$(ref big 2)" "the key after PrintScreen, windowed again"
kill -TERM "$game_pid"
expect_end "exit 143" "after SIGTERM"

# No key for the idle exit's time (here 1.2 s): the window closes, one line, status 1. Keys
# that come in time put it off.
start_game --idle-exit 0.02
xdotool sleep 0.6 key x sleep 0.6 key x sleep 0.6 key x
[ -s "$work/ended" ] && fail "--idle-exit 0.02 ended the game while keys came"
expect_end "exit 1" "after --idle-exit 0.02"
[ "$(cat "$work/stderr")" = "runes: no key for 0.02 minutes: the game ended (--idle-exit 0.02)" ] ||
    fail "idle exit: stderr was '$(cat "$work/stderr")'"

# PrintScreen where the pictures folder is none, then with HOME unset: the picture is saved
# where the title says, and the title says why there.
saved_title() {
    local folder=$1
    for _ in $(seq 50); do
        ls "$folder"/runes-*.png >/dev/null 2>&1 && break
        sleep 0.1
    done
    saved=("$folder"/runes-*.png)
    [ -s "${saved[0]}" ] || fail "PrintScreen saved no picture in $folder"
    title=$(xdotool getwindowname "$window")
}
home=$HOME
export HOME=$work/home XDG_PICTURES_DIR=$work/no-such-folder
mkdir -p "$HOME"
start_game
xdotool key Print
saved_title "$HOME"
[ "$title" = "Rune Orvex - picture saved as ${saved[0]} (XDG_PICTURES_DIR '$work/no-such-folder' is not a folder)" ] ||
    fail "with a pictures folder that is none, the title says '$title'"
kill -TERM "$game_pid"
expect_end "exit 143" "after SIGTERM"
unset HOME XDG_PICTURES_DIR
mkdir -p "$work/current"
cd "$work/current" || fail "cannot enter $work/current"
start_game
xdotool key Print
saved_title "$work/current"
[ "$title" = "Rune Orvex - picture saved as ${saved[0]} (HOME is not set: the current folder)" ] ||
    fail "without HOME the title says '$title'"
cd - >/dev/null || exit 1
export HOME=$home XDG_PICTURES_DIR=$work/pictures

# A window destroyed by another client: one line, status 1, rather than Xlib's five.
xdotool windowclose "$window"
expect_end "exit 1" "after the window was destroyed from outside"
[ "$(cat "$work/stderr")" = "runes: the window was destroyed from outside" ] ||
    fail "after windowclose stderr was '$(cat "$work/stderr")'"

# A driver SDL does not have: the reason, with the drivers it has.
SDL_VIDEODRIVER=bogus "$runes" --window 2>"$work/stderr"
status=$?
[ "$status" = 1 ] || fail "SDL_VIDEODRIVER=bogus ended with $status"
grep -qx "runes: cannot open a window with SDL_VIDEODRIVER=bogus: SDL has no such video driver (it has x11.*)" \
    "$work/stderr" || fail "SDL_VIDEODRIVER=bogus said '$(cat "$work/stderr")'"

# No X server at the display named: why, in the same line.
DISPLAY=:65000 WAYLAND_DISPLAY= "$runes" --window 2>"$work/stderr"
status=$?
[ "$status" = 1 ] || fail "DISPLAY=:65000 ended with $status"
[ "$(cat "$work/stderr")" = "runes: cannot open a window on the display ':65000' (DISPLAY): no X server answers there (there is no socket /tmp/.X11-unix/X65000)" ] ||
    fail "DISPLAY=:65000 said '$(cat "$work/stderr")'"

# A scale larger than the screen: one line, and the largest that fits. Then a lost display
# connection: one line, status 1.
start_game --scale 5
[ "$(window_size)" = 1280x960 ] || fail "--scale 5 opened at $(window_size), not 1280x960"
expect_window_picture "$(ref big 1)" "at the largest scale that fits"
kill -9 "$xvfb_pid"
xvfb_pid=
expect_end "exit 1" "after losing the display"
expected="runes: --scale 5 is larger than the screen (1280 x 1024): opening at 1280 x 960 (scale 2), the largest that fits
runes: lost the connection to the display"
[ "$(cat "$work/stderr")" = "$expected" ] || fail "stderr was '$(cat "$work/stderr")'"

# A screen smaller than 640 x 480: the window fits it, in the picture's shape, and so does its
# least size; a scale asked for is refused in one line that names that size.
kill -9 "$wm_pid" 2>/dev/null
wm_pid=
rm -f "$work/display"
start_xvfb 640x400x24
"$window_manager" 2>/dev/null &
wm_pid=$!
snapshots "" fitted 533x400 3 1
start_game --scale 2
[ "$(window_size)" = 533x400 ] || fail "on a 640 x 400 screen the window opened at $(window_size)"
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
((x >= 0 && y >= 0 && x + 533 <= 640 && y + 400 <= 400)) || fail "the window lies at $x,$y, partly off the screen"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 533 by 400' ||
    fail "the least size on a small screen: $(xprop -id "$window" WM_NORMAL_HINTS)"
expect_window_picture "$(ref fitted 1)" "on a 640 x 400 screen"
kill -TERM "$game_pid"
expect_end "exit 143" "after SIGTERM on the small screen"
[ "$(cat "$work/stderr")" = "runes: --scale 2 is larger than the screen (640 x 400): opening at 533 x 400, the largest that fits" ] ||
    fail "--scale 2 on a 640 x 400 screen said '$(cat "$work/stderr")'"

echo "window walk passed: 1280 x 960, 640 x 480, 1001 x 777, fullscreen and 533 x 400"
