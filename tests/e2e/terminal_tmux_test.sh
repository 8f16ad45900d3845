#!/usr/bin/env bash
# Plays the real binary in tmux panes: keys by send-keys, the screen read back by capture-pane,
# the terminal's modes by stty from outside. Run by CTest: terminal_tmux_test.sh PATH_TO_RUNES
set -uo pipefail

runes=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
work=$(mktemp -d)
socket="$work/tmux.socket"
failures=0

tmx() { tmux -S "$socket" "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$1]: $2"
    failures=$((failures + 1))
}

screen_of() { tmx capture-pane -p -t "$1" 2>/dev/null; }

# Waits up to ten seconds for a condition, checked every tenth of a second.
eventually() {
    local tries
    for tries in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
shows() { screen_of "$1" | grep -qF -- "$2"; }
hides() { ! shows "$1" "$2"; }
changed_from() { [ "$(screen_of "$1")" != "$2" ]; }
stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }
gone() { [ ! -e "/proc/$1" ]; }
has_file() { [ -s "$1" ]; }

wait_for() {
    eventually shows "$1" "$2" || fail "$1" "'$2' never appeared; the screen was:
$(screen_of "$1")"
}

# Opens a session NAME whose shell notes the terminal's modes, runs runes, notes its status and
# modes again and stays. PRELUDE runs first in that shell. The shell has job control, as a
# user's has: a stopped game waits for the file "continue", then the shell brings it back.
start_game() {
    local name=$1 prelude=${2:-}
    local dir="$work/$name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<EOF
set -m
trap : INT  # a game ended by SIGINT must not end this shell too
$prelude
ulimit -c 0
echo "before the game"
stty -g > "$dir/before"
sh -c 'echo \$\$ > "$dir/pid"; exec env -u COLORTERM LANG=C.UTF-8 "$runes" --terminal' 2> "$dir/stderr"
status=\$?
if [ \$status = 148 ]; then
    while [ ! -e "$dir/continue" ]; do sleep 0.1; done
    fg > /dev/null
    status=\$?
fi
echo \$status > "$dir/status"
stty -g > "$dir/after"
echo "after the game"
exec sleep 600
EOF
    tmx new-session -d -s "$name" -x 80 -y 25 "bash --norc --noprofile $dir/run.sh"
    eventually has_file "$dir/pid" || fail "$name" "the game did not start"
    wait_for "$name" "RUNE ORVEX!"
}

pid_of() { cat "$work/$1/pid"; }
pane_modes() { stty -g -F "$(tmx display -p -t "$1" '#{pane_tty}')"; }

to_the_menu() {
    tmx send-keys -t "$1" ' '
    eventually hides "$1" "RUNE ORVEX!" || fail "$1" "the title page stayed"
    tmx send-keys -t "$1" ' '
    wait_for "$1" "MAKE YOUR SELECTION HERE -->"
}

# The game has ended with STATUS and left the terminal as it found it.
expect_ended() {
    local name=$1 status=$2 dir="$work/$1"
    eventually has_file "$dir/after" || fail "$name" "the game did not end"
    [ "$(cat "$dir/status" 2>/dev/null)" = "$status" ] ||
        fail "$name" "exit status $(cat "$dir/status" 2>/dev/null), not $status"
    cmp -s "$dir/before" "$dir/after" || fail "$name" "stty -g differs after the game"
    wait_for "$name" "after the game"
    shows "$name" "before the game" || fail "$name" "what the terminal showed before is lost"
}

# Row ROW of the pane holds TEXT from column COLUMN.
expect_text_at() {
    local name=$1 row=$2 column=$3 text=$4
    local line
    line=$(screen_of "$name" | sed -n "${row}p")
    [ "${line:$((column - 1)):${#text}}" = "$text" ] ||
        fail "$name" "row $row, column $column: '${line:$((column - 1)):${#text}}', not '$text'"
}

walk_through() {
    local name=walk
    start_game $name
    cmp -s "$work/$name/before" <(pane_modes $name) && fail $name "the terminal is not in raw mode"
    to_the_menu $name
    expect_text_at $name 4 23 "RUNES - A FUN & INTERESTING GAME"
    expect_text_at $name 7 27 "1.-> HOW TO USE THIS GAME"
    expect_text_at $name 9 27 "2.-> 1-RUNE READING"
    expect_text_at $name 19 27 "7.-> EXIT"
    expect_text_at $name 21 24 "MAKE YOUR SELECTION HERE -->"
    local coloured
    coloured=$(tmx capture-pane -p -e -t $name)
    grep -qF $'\e[47m' <<<"$(head -1 <<<"$coloured")" || fail $name "the background is not light grey"
    grep -qF $'\e[35mRUNES' <<<"$coloured" || fail $name "the menu title is not magenta"
    grep -qF $'\e[93m\u2847' <<<"$coloured" || fail $name "the frame is not yellow Braille"

    # A reading: its pages, whether stand-ins or real, each wait for one key.
    local before page
    before=$(screen_of $name)
    tmx send-keys -t $name 2
    eventually changed_from $name "$before" || fail $name "key 2 did nothing"
    for page in 1 2 3 4 5; do
        shows $name "MAKE YOUR SELECTION HERE -->" && break
        before=$(screen_of $name)
        tmx send-keys -t $name ' '
        eventually changed_from $name "$before" || fail $name "a reading page kept its key"
    done
    wait_for $name "MAKE YOUR SELECTION HERE -->"

    tmx send-keys -t $name 7
    wait_for $name "Thank you for playing Rune Orvex!"
    tmx send-keys -t $name ' '
    expect_ended $name 0
}

ended_by_signal() {
    local signal=$1 number=$2 name="signal-$1"
    start_game "$name"
    to_the_menu "$name"
    kill "-$signal" "$(pid_of "$name")"
    expect_ended "$name" $((128 + number))
}

stopped_and_continued() {
    local name=stop pid
    start_game $name
    to_the_menu $name
    pid=$(pid_of $name)
    kill -TSTP "$pid"
    eventually stopped "$pid" || fail $name "SIGTSTP did not stop the game"
    wait_for $name "before the game"
    cmp -s "$work/$name/before" <(pane_modes $name) || fail $name "stopped, the modes are not restored"
    touch "$work/$name/continue"
    wait_for $name "MAKE YOUR SELECTION HERE -->"
    cmp -s "$work/$name/before" <(pane_modes $name) && fail $name "continued, not in raw mode again"
    tmx send-keys -t $name 7
    wait_for $name "Thank you for playing Rune Orvex!"
    tmx send-keys -t $name ' '
    expect_ended $name 0
}

terminal_closed() {
    local name=closed pid
    start_game $name "trap '' HUP"
    to_the_menu $name
    pid=$(pid_of $name)
    tmx kill-session -t $name
    eventually gone "$pid" || fail $name "the game went on without its terminal"
    eventually has_file "$work/$name/status" || fail $name "no exit status"
    [ "$(cat "$work/$name/status")" = 1 ] || fail $name "exit status $(cat "$work/$name/status"), not 1"
    [ "$(wc -l <"$work/$name/stderr")" = 1 ] || fail $name "not one line: $(cat "$work/$name/stderr")"
}

walk_through
ended_by_signal TERM 15
ended_by_signal HUP 1
ended_by_signal INT 2
ended_by_signal QUIT 3
stopped_and_continued
terminal_closed

[ "$failures" -eq 0 ] && echo "all terminal runs passed"
exit $((failures > 0))
