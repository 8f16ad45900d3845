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
source "$(dirname "$0")/side_by_side.sh"
TRIM=yes

# Through a pipe: the same bytes as the Linux build writes, and status 0.
mapfile -t lines <"$keys"
printf '%s\n' "${lines[@]}" | wine "$windows" --text --clock $clock >"$work/pipe.out" 2>"$work/pipe.raw"
status=$?
[ $status = 0 ] || fail "through a pipe runes.com ended with $status: $(wine_lines <"$work/pipe.raw")"
cmp -s "$work/pipe.out" "$transcript" ||
    fail "through a pipe: not the transcript: $(diff "$transcript" "$work/pipe.out" | head -5)"
[ -z "$(wine_lines <"$work/pipe.raw")" ] || fail "through a pipe it said: $(wine_lines <"$work/pipe.raw")"

# In a console: both games side by side, each line typed into both.
start_side_by_side 80 50 "wine '$windows' --text --clock $clock" "'$linux' --text --clock $clock"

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
type_line() { send "$@" Enter; }

expect_same "the title page" "Press spacebar to continue"
type_line
expect_same "the chart" "Left to Right, Top to Bottom"
type_line
expect_same "the menu" "MAKE YOUR SELECTION HERE -->"
type_line 7
expect_same "the exit page" "Press spacebar to EXIT"
type_line
expect_status 0 "after the exit page"

echo "runes.com --text passed: the transcript through a pipe, a game in the console"
