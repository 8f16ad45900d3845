#!/usr/bin/env bash
# runes.com --text under Wine: lines from a pipe give the reviewed transcript byte for byte, as
# on Linux; in a console (Wine's, in tmux) the console's own line editing and echo serve, and each
# page stands on it as the Linux build's stands in a tmux of its own, to the exit page.
# Run by CTest: text_mode.sh RUNES_COM LINUX_RUNES TRANSCRIPT KEYS (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine tmux
windows=$1
linux=$2
transcript=$3
keys=$4
[ -x "$linux" ] || { echo "FAIL: $linux is not built (make build)"; exit 1; }
work=$(mktemp -d)
servers=("runes-text-windows-$$" "runes-text-linux-$$")
cleanup() {
    for server in "${servers[@]}"; do
        tmux -L "$server" kill-server 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
clock=12:00:30.00

fail() {
    echo "FAIL: $*"
    for side in windows linux; do
        [ -s "$work/$side.txt" ] && sed "s/^/  $side: /" "$work/$side.txt"
    done
    exit 1
}

# Through a pipe: the same bytes as the Linux build writes, and status 0.
mapfile -t lines <"$keys"
printf '%s\n' "${lines[@]}" | wine "$windows" --text --clock $clock >"$work/pipe.out" 2>"$work/pipe.raw"
status=$?
[ $status = 0 ] || fail "through a pipe runes.com ended with $status: $(wine_lines <"$work/pipe.raw")"
cmp -s "$work/pipe.out" "$transcript" ||
    fail "through a pipe: not the transcript: $(diff "$transcript" "$work/pipe.out" | head -5)"
[ -z "$(wine_lines <"$work/pipe.raw")" ] || fail "through a pipe it said: $(wine_lines <"$work/pipe.raw")"

# In a console: both games side by side, each line typed into both.
tmux -L "${servers[0]}" new-session -d -x 80 -y 50 \
    "wine '$windows' --text --clock $clock 2>'$work/windows.err'; echo \$? >'$work/windows.status'; sleep 60"
tmux -L "${servers[1]}" new-session -d -x 80 -y 50 \
    "'$linux' --text --clock $clock 2>'$work/linux.err'; echo \$? >'$work/linux.status'; sleep 60"

# The panes' lines without trailing blanks (Wine's console pads its rows).
capture() {
    tmux -L "${servers[0]}" capture-pane -p | sed 's/ *$//' >"$work/windows.txt"
    tmux -L "${servers[1]}" capture-pane -p | sed 's/ *$//' >"$work/linux.txt"
}
expect_same() {
    for _ in $(seq 100); do
        capture
        if cmp -s "$work/windows.txt" "$work/linux.txt" && grep -qF -- "$2" "$work/windows.txt"; then
            return 0
        fi
        sleep 0.1
    done
    fail "$1: the consoles differ: $(diff "$work/linux.txt" "$work/windows.txt" | head -6)"
}
type_line() {
    for server in "${servers[@]}"; do
        tmux -L "$server" send-keys "$@" Enter
    done
}

expect_same "the title page" "Press spacebar to continue"
type_line
expect_same "the chart" "Left to Right, Top to Bottom"
type_line
expect_same "the menu" "MAKE YOUR SELECTION HERE -->"
type_line 7
expect_same "the exit page" "Press spacebar to EXIT"
type_line
for _ in $(seq 100); do
    [ -s "$work/windows.status" ] && [ -s "$work/linux.status" ] && break
    sleep 0.1
done
[ "$(cat "$work/windows.status" 2>/dev/null)" = 0 ] ||
    fail "runes.com ended with '$(cat "$work/windows.status" 2>/dev/null)': $(wine_lines <"$work/windows.err")"
[ "$(cat "$work/linux.status" 2>/dev/null)" = 0 ] || fail "the Linux build did not end with 0"

echo "runes.com --text passed: the transcript through a pipe, a game in the console"
