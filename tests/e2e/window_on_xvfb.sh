#!/usr/bin/env bash
# The game in a real window on Xvfb: keys from xdotool, screenshots compared pixel for pixel
# with the headless snapshots. Run by CTest: window_on_xvfb.sh RUNES X_CLOSE_WINDOW (77: skipped).
set -u
runes=$1
close_window=$2
clock=12:00:30.00

for tool in Xvfb xdotool import compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (apt-get install xvfb xdotool imagemagick)"
        exit 77
    fi
done

source "$(dirname "$0")/xvfb.sh"

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && sed 's/^/  game stderr: /' "$work/stderr"
    exit 1
}

# The headless snapshots of a key script; prints the exit status.
snapshots() {
    rm -rf "$2"
    "$runes" --headless --keys "$1" --clock "$clock" --snapshots "$2" >/dev/null 2>&1
    echo $?
}

same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

start_game() {
    "$runes" --window --square-pixels --scale 1 --clock "$clock" 2>"$work/stderr" &
    game_pid=$!
    window=$(timeout 10 xdotool search --sync --name '^Rune Orvex$' | head -1)
    [ -n "$window" ] || fail "no window named Rune Orvex appeared"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

# Waits until the window shows exactly the given snapshot.
expect_picture() {
    local differing=unknown
    for _ in $(seq 100); do
        if import -window "$window" "png:$work/shot.png" 2>/dev/null; then
            differing=$(compare -metric AE "$work/shot.png" "$1" null: 2>&1)
            [ "$differing" = 0 ] && return 0
        fi
        sleep 0.1
    done
    cp "$work/shot.png" "/tmp/runes-window-shot-$$.png" 2>/dev/null
    fail "$2: the window does not show $(basename "$1") ($differing pixels differ;" \
        "last screenshot kept as /tmp/runes-window-shot-$$.png)"
}

# Waits for the game to end; checks its status and that its window is gone.
expect_exit() {
    for _ in $(seq 100); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$game_pid" 2>/dev/null && fail "$2: the game is still running"
    wait "$game_pid"
    local status=$?
    game_pid=
    [ "$status" = "$1" ] || fail "$2: exit status $status, expected $1"
    xdotool search --name '^Rune Orvex$' >/dev/null 2>&1 && fail "$2: the window is still there"
    return 0
}

start_xvfb 1280x1024x24

# How many keys the one-rune reading takes: add keys until the menu is back.
reading_keys=
for k in 1 2 3 4; do
    spaces=$(printf '%*s' "$k" '')
    snapshots "  2$spaces" "$work/probe" >/dev/null
    if same_picture "$work/probe/$(printf %04d $((4 + k))).png" "$work/probe/0003.png"; then
        reading_keys=$k
        break
    fi
done
[ -n "$reading_keys" ] || fail "the one-rune reading did not return to the menu within 4 keys"
spaces=$(printf '%*s' "$reading_keys" '')
status=$(snapshots "  2${spaces}7 " "$work/ref")
[ "$status" = 0 ] || fail "the headless walk ended with status $status"
keys=(space space 2)
for _ in $(seq "$reading_keys"); do keys+=(space); done
keys+=(7 space)
ref() { printf '%s/ref/%04d.png' "$work" "$1"; }

# Start-up, the menu, one reading and the exit page. The first three keys are typed while the
# game is stopped: they must all arrive, in order, once it runs again.
start_game
expect_picture "$(ref 1)" "start-up"
kill -STOP "$game_pid"
xdotool key space space 2
kill -CONT "$game_pid"
expect_picture "$(ref 4)" "keys typed while stopped"
for ((i = 3; i < ${#keys[@]} - 1; i++)); do
    xdotool key "${keys[i]}"
    expect_picture "$(ref $((i + 2)))" "after key $((i + 1)) (${keys[i]})"
done
xdotool key "${keys[-1]}"
expect_exit 0 "after the exit page's key"

# Ctrl+C is a key like any other; closing the window ends the game with status 0.
start_game
expect_picture "$(ref 1)" "second start"
xdotool key ctrl+c
expect_picture "$(ref 2)" "after Ctrl+C"
"$close_window" "$window" || fail "cannot ask the window to close"
expect_exit 0 "after closing the window"

# SIGTERM ends it cleanly, with the status a shell reports for it.
start_game
expect_picture "$(ref 1)" "third start"
kill -TERM "$game_pid"
expect_exit 143 "after SIGTERM"

# A lost display connection: one line, status 1.
start_game
expect_picture "$(ref 1)" "fourth start"
kill -9 "$xvfb_pid"
xvfb_pid=
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
done
wait "$game_pid"
status=$?
game_pid=
[ "$status" = 1 ] || fail "after losing the display: exit status $status, expected 1"
[ "$(cat "$work/stderr")" = "runes: lost the connection to the display" ] ||
    fail "after losing the display: stderr was '$(cat "$work/stderr")'"

echo "window walk passed (the one-rune reading took $reading_keys key(s))"
