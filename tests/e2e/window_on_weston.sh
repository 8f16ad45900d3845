#!/usr/bin/env bash
# The native Wayland window in a nested Weston (X11 back end on Xvfb, output scale 2): its
# picture is the headless snapshot at the window's buffer size, pixel for pixel, keys advance it,
# and closing, SIGTERM, a lost compositor and one without a screen each end it as they should;
# SDL's Wayland window there has its frame.
# Run by CTest: window_on_weston.sh RUNES LOCATE_PICTURE (77: skipped).
set -u
runes=$(realpath "$1")
locate_picture=$2
clock=12:00:30.00

source "$(dirname "$0")/require_tools.sh"
require_tools "xvfb weston xdotool imagemagick" Xvfb weston xdotool import compare

source "$(dirname "$0")/xvfb.sh"
weston_pid=
headless_pid=
trap 'kill -9 $weston_pid $headless_pid 2>/dev/null; cleanup' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_PICTURES_DIR=$work/pictures
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$XDG_PICTURES_DIR"

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && sed 's/^/  game stderr: /' "$work/stderr"
    exit 1
}

# Weston on its own socket; its output's window on Xvfb is what the tests read back.
start_weston() {
    local socket=$1
    shift
    weston --socket="$socket" --no-config --idle-time=0 --log="$work/$socket.log" "$@" &
    last_pid=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && grep -q 'launching\|Loading module.*shell' \
            "$work/$socket.log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "weston did not start: $(cat "$work/$socket.log")"
}

# A screen larger than the output, so that the pointer can leave it and come in again: Weston
# takes the pointer only from its window's enter event.
start_xvfb 1700x1300x24
xdotool mousemove 1650 1250
start_weston runes-nested --backend=x11-backend.so --use-pixman --width=800 --height=600 --scale=2
weston_pid=$last_pid
output=$(grep -o 'window id [0-9]*' "$work/runes-nested.log" | grep -o '[0-9]*$' | head -1)
[ -n "$output" ] || fail "weston shows no output window"
# The pointer comes into the output, in its corner over the panel, where it stays but for the
# close button's click: the keys go where it is, and it is never drawn over a picture there.
xdotool mousemove 0 0
export WAYLAND_DISPLAY=runes-nested

# Headless snapshots of a key script at a size, in $work/NAME.
snapshots() {
    local keys=$1 name=$2 size=$3
    rm -rf "${work:?}/$name"
    "$runes" --headless --keys "$keys" --clock "$clock" --snapshots "$work/$name" \
        --snapshot-size "$size" >/dev/null 2>&1
}
ref() { printf '%s/%s/%04d.png' "$work" "$1" "$2"; }

# The game as a Wayland client only, watched (launch_watched).
start_game() {
    focused=
    DISPLAY= launch_watched "$runes" --window --clock "$clock" "$@"
}

# Waits until the compositor's output shows the picture somewhere, whole; sets $at to where,
# "X Y".
expect_picture() {
    for _ in $(seq 100); do
        if import -window "$output" "png:$work/shot.png" 2>/dev/null &&
            at=$("$locate_picture" "$work/shot.png" "$1"); then
            return 0
        fi
        sleep 0.1
    done
    cp "$work/shot.png" "/tmp/runes-weston-shot-$$.png" 2>/dev/null
    fail "$2: the output does not show $1 (last screenshot kept as /tmp/runes-weston-shot-$$.png)"
}

# The whole output is the picture (fullscreen), but for the corner under the pointer.
expect_whole_output() {
    local differing=unknown
    convert "$1" -crop +64+0 +repage "$work/expected.png"
    for _ in $(seq 100); do
        if import -window "$output" "png:$work/shot.png" 2>/dev/null; then
            convert "$work/shot.png" -crop +64+0 +repage "$work/shot.png"
            differing=$(compare -metric AE "$work/shot.png" "$work/expected.png" null: 2>&1)
            [ "$differing" = 0 ] && return 0
        fi
        sleep 0.1
    done
    fail "$2: the output is not $1 ($differing pixels differ)"
}

# Keys reach Weston through its window on Xvfb. A window just shown may not have the keyboard
# yet: the first keys after a start follow a click in the picture, which Weston answers by
# focusing it before it passes on the keys that come after; the pointer then goes back to its
# corner, off the picture.
keys() {
    xdotool windowfocus --sync "$output" 2>/dev/null
    if [ -z "$focused" ]; then
        xdotool mousemove 800 600 click 1 mousemove 0 0
        focused=yes
    fi
    xdotool key "$@"
}

# Windowed at output scale 2: the 640 x 480 window is a 1280 x 960 buffer, drawn by the game's
# own scaler, not enlarged by the compositor. Keys advance it; the frame's close button ends it.
snapshots "  " windowed 1280x960
# Weston places a window at random, its title bar sometimes under the panel (64 pixels): then
# the game is started again until the close button is clear of it.
for _ in 1 2 3 4 5 6; do
    start_game
    expect_picture "$(ref windowed 1)" "start-up at scale 2"
    read -r x y <<<"$at"
    ((y - 48 >= 64)) && break
    kill -TERM "$game_pid"
    expect_watched_end "exit 143" "after SIGTERM"
done
keys space
expect_picture "$(ref windowed 2)" "after a key"
[ "$at" = "$x $y" ] || fail "the picture moved from $x $y to $at"
# The close box sits at the right end of the title bar the window draws, 24 units tall.
# The pointer comes in, then onto it, so that the frame has seen it there before the click.
xdotool mousemove 800 600
sleep 0.2
xdotool mousemove $((x + 1280 - 34)) $((y - 24))
sleep 0.3
xdotool click 1
expect_watched_end "exit 0" "after the close button"
xdotool mousemove 0 0

# Fullscreen: the whole output, letterboxed; PrintScreen saves the screen and gives no key.
snapshots "" full 1600x1200
start_game --fullscreen
expect_whole_output "$(ref full 1)" "in fullscreen"
keys Print
for _ in $(seq 50); do
    [ -n "$(ls "$XDG_PICTURES_DIR")" ] && break
    sleep 0.1
done
[ -n "$(ls "$XDG_PICTURES_DIR")" ] || fail "PrintScreen saved no picture"
keys alt+Return
expect_picture "$(ref windowed 1)" "Alt+Enter back to the window"
kill -TERM "$game_pid"
expect_watched_end "exit 143" "after SIGTERM"

# No key for the idle exit's time (here 1.2 s): the window closes, one line, status 1.
start_game --idle-exit 0.02
expect_watched_end "exit 1" "after --idle-exit 0.02"
[ "$(cat "$work/stderr")" = "runes: no key for 0.02 minutes: the game ended (--idle-exit 0.02)" ] ||
    fail "idle exit: stderr was '$(cat "$work/stderr")'"

# SDL's Wayland window (SDL_VIDEODRIVER=wayland) has the frame that libdecor's plugin draws (the
# package recommends it), once the pointer has come in: the window is taller than its picture,
# which SDL draws at 640 x 480 and the compositor doubles. Nothing is said on standard error,
# also where the locale's variables are set but empty.
changed_area() {
    convert "$work/desktop.png" "$work/shot.png" -crop +0+64 +repage -compose difference \
        -composite -colorspace gray -threshold 1% -trim -format '%w %h' info: 2>/dev/null
}
# How many pixels of the output show the title page's grey, exactly (a window that fades out
# shows it no more).
title_grey() {
    import -window "$output" "png:$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -format %c histogram:info:- |
        awk '/\( *170, *170, *170[,)]/ { n += $1 } END { print n + 0 }'
}
# The pointer waits over the panel's empty middle, where no tooltip comes; the desktop is taken
# once the last game's window has gone.
xdotool mousemove 1200 10
for _ in $(seq 100); do
    (($(title_grey) < 1000)) && break
    sleep 0.1
done
import -window "$output" "png:$work/desktop.png"
LC_ALL= LANG= SDL_VIDEODRIVER=wayland start_game
# The pointer comes in once the window shows the title page: a click before it would miss it.
for _ in $(seq 100); do
    (($(title_grey) > 1280 * 960 / 2)) && break
    sleep 0.1
done
keys shift
xdotool mousemove 1200 10
framed=
for _ in $(seq 100); do
    import -window "$output" "png:$work/shot.png" 2>/dev/null
    read -r width height <<<"$(changed_area)"
    ((${width:-0} >= 1280 && ${height:-0} >= 960 + 40)) && framed=yes && break
    sleep 0.1
done
kill -TERM "$game_pid"
expect_watched_end "exit 143" "SDL's Wayland window after SIGTERM"
[ -n "$framed" ] || fail "SDL's Wayland window has no frame (is libdecor-0-plugin-1-cairo" \
    "installed?): its window is ${width:-0} x ${height:-0}"
[ ! -s "$work/stderr" ] || fail "SDL's Wayland window said '$(cat "$work/stderr")'"
xdotool mousemove 0 0

# The compositor goes away: one line, status 1.
start_game
expect_picture "$(ref windowed 1)" "before the compositor goes"
kill -9 "$weston_pid"
weston_pid=
expect_watched_end "exit 1" "after losing the compositor"
[ "$(cat "$work/stderr")" = "runes: lost the connection to the display" ] ||
    fail "after losing the compositor stderr was '$(cat "$work/stderr")'"

# A compositor without a screen is refused in one line, for SDL's Wayland driver too (SDL 2.26
# crashes on one).
start_weston runes-headless --backend=headless-backend.so --no-outputs
headless_pid=$last_pid
export WAYLAND_DISPLAY=runes-headless
expected="runes: cannot open a window on the Wayland display 'runes-headless': it has no screen to show one on"
for driver in "" wayland; do
    SDL_VIDEODRIVER=$driver DISPLAY= "$runes" --window 2>"$work/stderr"
    status=$?
    [ "$status" = 1 ] || fail "SDL_VIDEODRIVER='$driver' on a compositor without a screen: status $status"
    [ "$(cat "$work/stderr")" = "$expected" ] ||
        fail "SDL_VIDEODRIVER='$driver' without a screen said '$(cat "$work/stderr")'"
done
# No compositor at all, for SDL's Wayland driver: the reason.
WAYLAND_DISPLAY=runes-none SDL_VIDEODRIVER=wayland DISPLAY= "$runes" --window 2>"$work/stderr"
grep -qx "runes: cannot open a window on the Wayland display 'runes-none': no compositor answers there (.*)" \
    "$work/stderr" || fail "SDL's Wayland driver with no compositor said '$(cat "$work/stderr")'"

echo "weston walk passed: scale 2 windowed and fullscreen, keys, close, signals, a lost compositor, none with no screen"
