#!/usr/bin/env bash
# runes.com --terminal under Wine inside tmux beside the Linux build in a tmux of its own: the same
# keys give the same text rows on every page to the exit page (box and block characters as in
# the Linux console; Braille where WT_SESSION says Windows Terminal), Ctrl+C is a key, a console
# too small says so and q leaves, and with no console there is one line and status 1.
# Closing the console window ends the game with one line and status 1 (CONSOLE_CLOSING plays and
# has itself closed, as Wine cannot close a console window).
# Run by CTest: console_in_tmux.sh RUNES_COM LINUX_RUNES CONSOLE_CLOSING (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine tmux
windows=$1
linux=$2
closing=$3
[ -x "$linux" ] || { echo "FAIL: $linux is not built (make build)"; exit 1; }
source "$(dirname "$0")/side_by_side.sh"

# Both games, each in a pane of SIZE (COLUMNSxROWS); the Windows one with the environment given.
# A handler for INT keeps the pane's shell alive for the status when Ctrl+C reaches Wine as a
# signal (which its console turns into the key).
start_games() {
    local size=$1 environment=$2 term=$3
    rm -f "$work/before.txt"
    start_side_by_side "${size%x*}" "${size#*x}" \
        "trap : INT; env $environment wine '$windows' --terminal --clock $clock" \
        "env TERM=$term '$linux' --terminal --clock $clock"
}

# Waits until both panes show the same rows, something, and not what they showed before the key.
expect_same() {
    for _ in $(seq 100); do
        capture
        if cmp -s "$work/windows.txt" "$work/linux.txt" && grep -q '[^ ]' "$work/windows.txt" &&
            ! cmp -s "$work/windows.txt" "$work/before.txt"; then
            cp "$work/windows.txt" "$work/before.txt"
            return 0
        fi
        sleep 0.1
    done
    fail "$1: the panes differ, or nothing changed: $(diff "$work/linux.txt" "$work/windows.txt" | head -6)"
}

# The console's character set: box and block characters, as TERM=linux has.
start_games 80x25 "" linux
expect_same "the title page"
steps=(Space Space 3 Space Space Space Space 5 Space Space C-c Space 7)
for key in "${steps[@]}"; do
    send "$key"
    expect_same "after $key"
done
send Space
expect_status 0 "after the exit page"

# Windows Terminal's font has Braille, as a Linux terminal's has.
start_games 80x25 WT_SESSION=test xterm-256color
expect_same "the title page in Windows Terminal"
send Space
expect_same "the rune chart in Braille"
grep -qF '⣀' "$work/windows.txt" || fail "no Braille in the rune chart"

# Too small: one line that says so; q leaves with status 0.
start_games 60x20 "" linux
expect_same "a console too small"
grep -q 'runes needs at least 80 x 24; q quits' "$work/windows.txt" ||
    fail "the too-small message is missing"
send q
expect_status 0 "q in a console too small"

# expect_alone NAME SECONDS STATUS LINE COMMAND: COMMAND in a console of its own, which ends within
# SECONDS with STATUS, its standard error (Wine's lines left out) being the one line LINE.
expect_alone() {
    local name=$1 seconds=$2 status=$3 line=$4 command=$5
    local server="runes-$name-$$"
    started+=("$server")
    tmux -L "$server" new-session -d -x 80 -y 25 \
        "$command 2>'$work/$name.err'; echo \$? >'$work/$name.status'; sleep 60"
    for _ in $(seq $((seconds * 10))); do
        [ -s "$work/$name.status" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/$name.status" 2>/dev/null)" = "$status" ] ||
        fail "$name ended with '$(cat "$work/$name.status" 2>/dev/null)', not $status"
    local said
    said=$(wine_lines <"$work/$name.err" | tr -d '\r')
    [ "$said" = "$line" ] || fail "$name said: $said"
}

# The console closed while the game waits: one line, status 1.
expect_alone closing 10 1 "runes: the console has closed; the game ends" "wine '$closing'"

# No key for the idle exit's time (here 3 s): the console is given back, one line, status 1.
expect_alone idle 20 1 "runes: no key for 0.05 minutes: the game ended (--idle-exit 0.05)" \
    "wine '$windows' --terminal --idle-exit 0.05"

# No console: one line, status 1.
wine "$windows" --terminal </dev/null >"$work/none.out" 2>"$work/none.raw"
status=$?
lines=$(wine_lines <"$work/none.raw" | tr -d '\r')
[ "$status" = 1 ] || fail "--terminal without a console ended with $status, not 1"
[ "$lines" = "runes: --terminal needs a console on standard input and output (runes.com plays in the console it is started in)" ] ||
    fail "--terminal without a console said: $lines"

echo "console walk passed: every page to the exit page, Braille, too small, the idle exit, no console"
