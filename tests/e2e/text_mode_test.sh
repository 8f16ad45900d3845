#!/usr/bin/env bash
# runes --text as its players meet it: lines printed into a real pipe against the reviewed
# transcript, the end of input, signals and the idle exit; plain runes in tmux with TERM=dumb (and
# as Emacs' shell), typed lines echoed by the terminal itself; a rune page read aloud by
# espeak-ng; and the title and chart as yasr, a screen reader, hands them to its speech server.
# Run by CTest: text_mode_test.sh RUNES TRANSCRIPT KEYS (77: skipped without tmux or espeak-ng).
set -uo pipefail

export LC_ALL=C.UTF-8
runes=$(realpath "$1")
transcript=$(realpath "$2")
keys=$(realpath "$3")
source "$(dirname "$0")/require_tools.sh"
source "$(dirname "$0")/checks.sh"
require_tools "tmux espeak-ng yasr" tmux espeak-ng yasr
work=$(mktemp -d)
socket="$work/tmux.socket"
clock=12:00:30.00

tmx() { tmux -S "$socket" "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null
    [ -n "${held:-}" ] && kill "$held" 2>/dev/null
    [ -s "$work/game.pid" ] && kill "$(cat "$work/game.pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

shows_line() { screen_of "$1" | grep -qxF -- "$2"; }

# The transcript's page N (from 1), one line each, as the game writes it.
page_of() { awk -v page="$1" 'BEGIN { RS = ""; ORS = "\n" } NR == page' "$transcript"; }

# The keys file's lines, typed through printf into a pipe: the reviewed transcript, byte for
# byte, printable ASCII and line feeds alone; nothing on standard error.
whole_game_through_a_pipe() {
    local lines status
    mapfile -t lines <"$keys"
    printf '%s\n' "${lines[@]}" | "$runes" --text --clock $clock >"$work/pipe.out" 2>"$work/pipe.err"
    status=$?
    [ $status = 0 ] || fail pipe "ended with $status: $(cat "$work/pipe.err")"
    [ -s "$work/pipe.err" ] && fail pipe "said: $(cat "$work/pipe.err")"
    cmp -s "$work/pipe.out" "$transcript" ||
        fail pipe "not the transcript: $(diff "$transcript" "$work/pipe.out" | head -5)"
    LC_ALL=C grep -q '[^ -~]' "$work/pipe.out" && fail pipe "a byte outside printable ASCII"
}

# STATUS and the one line of standard error that LINES typed into `runes --text OPTIONS` end with.
expect_end() {
    local name=$1 status=$2 line=$3 input=$4
    shift 4
    printf "$input" | "$runes" --text --clock $clock "$@" >"$work/$name.out" 2>"$work/$name.err"
    local ended=$?
    [ $ended = "$status" ] || fail "$name" "ended with $ended, not $status"
    [ "$(cat "$work/$name.err")" = "$line" ] || fail "$name" "said: $(cat "$work/$name.err")"
}

ends_and_journal() {
    expect_end exit-page 0 "" '\n\n7\n'
    expect_end mid-game 1 "runes: standard input ended before the exit page; the game ends" '\n\n2\n'
    # A reading finished in text mode is kept as in the terminal.
    expect_end journal 0 "" '\n\n2\n\n\n7\n\n' --journal "$work/journal"
    grep -q '"kind":"one-rune"' "$work/journal" 2>/dev/null ||
        fail journal "no reading in the journal: $(cat "$work/journal" 2>/dev/null)"
    # Standard output that takes nothing: one line, status 1, as for a terminal that has closed.
    printf '\n\n' | "$runes" --text --clock $clock 2>"$work/full.err" >/dev/full
    [ $? = 1 ] && grep -qx "runes: cannot write to standard output: No space left on device; the game ends" \
        "$work/full.err" || fail full "said: $(cat "$work/full.err")"
}

# Plain runes on a desktop whose window cannot open, with TERM=dumb: the line that chose plain
# lines comes first, the one that says why the window did not open once the game is over.
window_that_cannot_open() {
    mkdir -p "$work/alone"
    cp "$runes" "$work/alone/runes"
    echo "not a module" >"$work/alone/runes-window.so"
    printf '\n\n7\n\n' | env TERM=dumb DISPLAY=:65000 "$work/alone/runes" >/dev/null 2>"$work/alone.err"
    [ $? = 0 ] || fail alone "ended with $?"
    [ "$(sed -n 1p "$work/alone.err")" = "runes: plain text mode (--text): TERM=dumb cannot draw the picture; each line typed is one key" ] &&
        sed -n 2p "$work/alone.err" | grep -q "^runes: played in plain lines: cannot load the window platform: " &&
        [ "$(wc -l <"$work/alone.err")" = 2 ] || fail alone "said: $(cat "$work/alone.err")"
}

# A game whose input stays open but sends nothing: the idle exit ends it, and SIGTERM does too,
# as the signal would (143), even while it waits for a key.
signals_and_idle() {
    mkfifo "$work/keys"
    exec {held}<>"$work/keys"
    "$runes" --text --idle-exit 0.05 <"$work/keys" >"$work/idle.out" 2>"$work/idle.err"
    [ $? = 1 ] && grep -qx "runes: no key for 0.05 minutes: the game ended (--idle-exit 0.05)" \
        "$work/idle.err" || fail idle "said: $(cat "$work/idle.err")"
    "$runes" --text <"$work/keys" >"$work/signal.out" 2>&1 &
    local game=$!
    eventually grep -q "Press spacebar" "$work/signal.out" || fail signal "no title page"
    kill -TERM $game
    wait $game
    local status=$?
    [ $status = 143 ] || fail signal "SIGTERM ended it with $status, not 143"
    exec {held}>&-
    held=
}

# Plain runes where the terminal says it cannot draw: one line says why, once, before the first
# page; every page's lines stand on the terminal, the keys typed echoed by it.
dumb_terminal() {
    local name=$1 environment=$2 reason=$3
    tmx new-session -d -s "$name" -x 100 -y 50 \
        "env -u DISPLAY -u WAYLAND_DISPLAY -u INSIDE_EMACS $environment '$runes' --clock $clock \
            2>'$work/$name.err'; echo \$? >'$work/$name.status'; sleep 60"
    eventually shows_line "$name" "Juno Halberd" || fail "$name" "no title page: $(screen_of "$name")"
    [ "$(cat "$work/$name.err")" = "runes: plain text mode (--text): $reason; each line typed is one key" ] ||
        fail "$name" "said: $(cat "$work/$name.err")"
    tmx send-keys -t "$name" Enter
    eventually shows_line "$name" "Left to Right, Top to Bottom" || fail "$name" "no chart"
    tmx send-keys -t "$name" Enter
    eventually shows_line "$name" "MAKE YOUR SELECTION HERE -->" || fail "$name" "no menu"
    tmx send-keys -t "$name" 7 Enter
    eventually shows_line "$name" "Press spacebar to EXIT" || fail "$name" "no exit page"
    # The page stands on the terminal as the transcript has it, after the 7 that the terminal
    # echoed.
    screen_of "$name" | grep -v '^$' | tail -n "$(page_of 30 | wc -l)" >"$work/$name.page"
    page_of 30 | cmp -s - "$work/$name.page" ||
        fail "$name" "the exit page: $(page_of 30 | diff - "$work/$name.page" | head -4)"
    screen_of "$name" | grep -qx 7 || fail "$name" "the typed 7 was not echoed"
    tmx send-keys -t "$name" Enter
    eventually has_file "$work/$name.status" || fail "$name" "did not end"
    [ "$(cat "$work/$name.status")" = 0 ] || fail "$name" "ended with $(cat "$work/$name.status")"
    [ "$(wc -l <"$work/$name.err")" = 1 ] || fail "$name" "said more: $(cat "$work/$name.err")"
}

# The first rune page read aloud: its label's phonemes are among the page's, and the page makes a
# sound.
read_aloud() {
    local page label phonemes
    page=$(page_of 7)
    label=$(sed -n 2p <<<"$page")
    [ "$label" = JERA ] || fail espeak "the page's second line is '$label', not its label"
    phonemes=$(espeak-ng -q -x "$page") || fail espeak "espeak-ng failed on the page"
    grep -qF -- "$(espeak-ng -q -x "$label" | tr -d ' \n')" <<<"$(tr -d ' \n' <<<"$phonemes")" ||
        fail espeak "the page's phonemes lack the label's: $phonemes"
    espeak-ng -w "$work/page.wav" "$page" || fail espeak "no sound file"
    [ "$(stat -c %s "$work/page.wav" 2>/dev/null || echo 0)" -gt 10000 ] ||
        fail espeak "the sound file is empty"
}

# yasr runs the game on a terminal of its own and hands what to say to an Emacspeak speech
# server: here one that notes it. Each line of the title page, then of the chart, in order.
screen_reader() {
    cat >"$work/speech-server" <<EOF
#!/bin/sh
exec sed -un 's/^q {\\(.*\\)}\$/\\1/p' >>"$work/said"
EOF
    # yasr hands the game its own terminal's master side (and more) open: closed here, the game
    # sees its terminal hang up once yasr has gone, as it would on any terminal.
    cat >"$work/game" <<EOF
#!/bin/bash
for fd in \$(ls /proc/\$\$/fd); do [ "\$fd" -gt 2 ] && eval "exec \$fd>&-"; done 2>/dev/null
echo \$\$ >"$work/game.pid"
exec env TERM=dumb "$runes" --clock $clock
EOF
    chmod +x "$work/speech-server" "$work/game"
    tmx new-session -d -s yasr -x 80 -y 25 \
        "HOME='$work' yasr -s 'emacspeak server' -p '|$work/speech-server' '$work/game'; sleep 60"
    heard() { tr -d '\n' 2>/dev/null <"$work/said" | grep -qF -- "$1"; }
    eventually heard "Press spacebar to continue" || fail yasr "yasr said: $(cat "$work/said")"
    tmx send-keys -t yasr Enter
    eventually heard "Left to Right, Top to Bottom" || fail yasr "yasr said: $(cat "$work/said")"
    local spoken
    spoken=$(tr -d '\n' <"$work/said")
    local expected
    expected=$(page_of 1; page_of 2)
    expected=$(tr -d '\n' <<<"$expected")
    grep -qF -- "$expected" <<<"$spoken" || fail yasr "not the pages in order: $spoken"
}

whole_game_through_a_pipe
ends_and_journal
window_that_cannot_open
signals_and_idle
dumb_terminal dumb TERM=dumb "TERM=dumb cannot draw the picture"
dumb_terminal emacs "TERM=dumb INSIDE_EMACS=29.1,comint" \
    "Emacs' shell (INSIDE_EMACS, TERM=dumb) shows no picture"
read_aloud
screen_reader

[ "$failures" -eq 0 ] && echo "text mode passed: a pipe, the ends, signals, TERM=dumb, espeak-ng, yasr"
exit $((failures > 0))
