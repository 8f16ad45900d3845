#!/usr/bin/env bash
# Plays the real binary in tmux panes: keys by send-keys, the screen read back by capture-pane,
# the terminal's modes by stty from outside. Panes stay on the screen after their shell ends
# (remain-on-exit), so nothing of a run is left running. Run by CTest: terminal_tmux_test.sh RUNES
set -uo pipefail

# Lines are sliced by characters, which needs a UTF-8 locale here whatever the caller has.
export LC_ALL=C.UTF-8
runes=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
socket="$work/tmux.socket"

tmx() { tmux -S "$socket" "$@"; }
cleanup() {
    local pid
    for pid in $(cat "$work"/*/shell_pid "$work"/*/pid 2>/dev/null); do
        kill -KILL "$pid" 2>/dev/null
    done
    tmx kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }
gone() { [ ! -e "/proc/$1" ]; }

wait_for() {
    eventually shows "$1" "$2" || fail "$1" "'$2' never appeared; the screen was:
$(screen_of "$1")"
}

# Opens a session NAME of ROWS rows whose shell notes the terminal's modes, runs runes with the
# env(1) arguments ENV (default LANG=C.UTF-8) and ARGS (default --terminal), notes its status
# and modes again and ends. The
# shell has job control, as a user's has: a stopped game waits for the file "continue", then
# the shell brings it back. PRELUDE runs first in that shell.
start_game() {
    local name=$1 rows=$2 env=${3:-LANG=C.UTF-8} args=${4:---terminal} prelude=${5:-}
    local dir="$work/$name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<SCRIPT
while [ ! -e "$dir/go" ]; do sleep 0.05; done  # the pane is set up
set -m
echo \$\$ > "$dir/shell_pid"
trap : INT  # a game ended by SIGINT must not end this shell too
$prelude
ulimit -c 0
echo "before the game"
stty -g > "$dir/before"
sh -c 'echo \$\$ > "$dir/pid"; exec env -u COLORTERM -u LC_ALL -u XTERM_VERSION -u VTE_VERSION -u KONSOLE_VERSION -u TERM_PROGRAM -u WT_SESSION $env "$runes" $args' 2> "$dir/stderr"
status=\$?
if [ \$status = 148 ]; then
    while [ ! -e "$dir/continue" ]; do sleep 0.1; done
    fg > /dev/null
    status=\$?
fi
stty -g > "$dir/after"
echo "after the game"
echo \$status > "$dir/status"
SCRIPT
    tmx new-session -d -s "$name" -x 80 -y "$rows" "bash --norc --noprofile $dir/run.sh"
    tmx set-option -t "$name" remain-on-exit on
    touch "$dir/go"
    eventually has_file "$dir/pid" || fail "$name" "the game did not start"
}

pid_of() { cat "$work/$1/pid"; }
pane_modes() { stty -g -F "$(tmx display -p -t "$1" '#{pane_tty}')"; }

to_the_menu() {
    wait_for "$1" "RUNE ORVEX!"
    tmx send-keys -t "$1" ' '
    eventually hides "$1" "RUNE ORVEX!" || fail "$1" "the title page stayed"
    tmx send-keys -t "$1" ' '
    wait_for "$1" "MAKE YOUR SELECTION HERE -->"
}

# The game has ended with STATUS and left the terminal as it found it.
expect_ended() {
    local name=$1 status=$2 dir="$work/$1"
    eventually has_file "$dir/status" || fail "$name" "the game did not end"
    [ "$(cat "$dir/status" 2>/dev/null)" = "$status" ] ||
        fail "$name" "exit status $(cat "$dir/status" 2>/dev/null), not $status"
    cmp -s "$dir/before" "$dir/after" || fail "$name" "stty -g differs after the game"
    wait_for "$name" "after the game"
    # The note that the pane is dead may scroll the first line into the pane's history.
    tmx capture-pane -p -S - -t "$name" | grep -qF "before the game" ||
        fail "$name" "what the terminal showed before is lost"
}

line_of() { screen_of "$1" | sed -n "${2}p"; }

# Row ROW of the pane holds TEXT from column COLUMN.
expect_text_at() {
    local name=$1 row=$2 column=$3 text=$4
    local line
    line=$(line_of "$name" "$row")
    [ "${line:$((column - 1)):${#text}}" = "$text" ] ||
        fail "$name" "row $row, column $column: '${line:$((column - 1)):${#text}}', not '$text'"
}

expect_menu_texts() {
    expect_text_at "$1" 4 23 "RUNES - A FUN & INTERESTING GAME"
    expect_text_at "$1" 7 27 "1.-> HOW TO USE THIS GAME"
    expect_text_at "$1" 9 27 "2.-> 1-RUNE READING"
    expect_text_at "$1" 19 27 "7.-> EXIT"
    expect_text_at "$1" 21 24 "MAKE YOUR SELECTION HERE -->"
}

# A one-rune reading is two key waits: its intro page, then the rune page; then the menu.
one_rune_reading() {
    local name=$1
    tmx send-keys -t "$name" 2
    wait_for "$name" "PROBLEM"
    tmx send-keys -t "$name" ' '
    eventually hides "$name" "PROBLEM" || fail "$name" "the intro page kept its key"
    eventually eval "line_of $name 3 | grep -qE '^ {9}[0-9]+\. ?[A-Z]'" ||
        fail "$name" "no rune page heading at row 3, column 10: $(line_of "$name" 3)"
    hides "$name" "MAKE YOUR SELECTION HERE -->" || fail "$name" "the reading ended after one page"
    tmx send-keys -t "$name" ' '
    wait_for "$name" "MAKE YOUR SELECTION HERE -->"
}

leave_through_the_exit_page() {
    tmx send-keys -t "$1" 7
    wait_for "$1" "Thank you for playing Rune Orvex!"
    tmx send-keys -t "$1" ' '
    expect_ended "$1" 0
}

# TERM=tmux-256color, as tmux sets it: tmux says its name when asked, and takes the game's own
# 24-bit colours, which it hands on as its client's terminal can show them.
walk_through() {
    local name=walk
    start_game $name 25
    wait_for $name "RUNE ORVEX!"
    cmp -s "$work/$name/before" <(pane_modes $name) && fail $name "the terminal is not in raw mode"
    to_the_menu $name
    expect_menu_texts $name
    local coloured
    coloured=$(tmx capture-pane -p -e -t $name)
    grep -qF $'\e[48;2;170;170;170m' <<<"$(head -1 <<<"$coloured")" ||
        fail $name "the background is not light grey"
    # A colour holds until the next code, which may set the background first.
    grep -qP '\e\[38;2;170;0;170m(\e\[[0-9;]*m)*RUNES' <<<"$coloured" ||
        fail $name "the menu title is not magenta"
    grep -qP '\e\[38;2;255;255;85m(\e\[[0-9;]*m)*[\x{2800}-\x{28FF}]' <<<"$coloured" ||
        fail $name "the frame is not yellow Braille"
    one_rune_reading $name
    leave_through_the_exit_page $name
}

# The default size of most terminals; rows 24 and 25 of the picture share the last row.
twenty_four_rows() {
    local name=rows24 last
    start_game $name 24 "LANG=C.UTF-8 TERM=xterm"
    to_the_menu $name
    expect_menu_texts $name
    last=$(line_of $name 24)
    [ "${last:0:1}" = $'\u28C7' ] && [ "${last:79:1}" = $'\u28F8' ] ||
        fail $name "the frame does not close in row 24: '$last'"
    [ "${last:40:1}" = $'\u28D2' ] || fail $name "row 24 does not hold both bottom lines: '$last'"
    one_rune_reading $name
    leave_through_the_exit_page $name
}

# No locale: the game asks the terminal, which speaks UTF-8, so the frames are Braille still.
without_a_locale() {
    local name=nolocale
    start_game $name 25 "-u LANG"
    to_the_menu $name
    shows $name $'\u2847' || fail $name "no Braille without a locale"
    leave_through_the_exit_page $name
}

# The Linux console's font has box drawing but no Braille.
linux_console() {
    local name=linux
    start_game $name 25 "LANG=C.UTF-8 TERM=linux"
    to_the_menu $name
    expect_menu_texts $name
    screen_of $name | grep -qP '[\x{2800}-\x{28FF}]' && fail $name "Braille on the Linux console"
    shows $name $'\u2502' || fail $name "no box drawing lines"
    leave_through_the_exit_page $name
}

no_colour() {
    local name=nocolour
    start_game $name 25 "LANG=C.UTF-8 NO_COLOR=1"
    to_the_menu $name
    tmx capture-pane -p -e -t $name | grep -q $'\e\\[[0-9;]*m' && fail $name "colour codes with NO_COLOR"
    leave_through_the_exit_page $name
}

# A terminal that cannot move its cursor is refused in one line, untouched.
dumb_terminal() {
    local name=dumb
    start_game $name 25 "LANG=C.UTF-8 TERM=dumb"
    expect_ended $name 1
    [ "$(wc -l <"$work/$name/stderr")" = 1 ] || fail $name "not one line: $(cat "$work/$name/stderr")"
    grep -q '^runes: .*TERM=dumb' "$work/$name/stderr" || fail $name "$(cat "$work/$name/stderr")"
}

# Plain runes with a display that cannot be reached plays in the terminal instead. The system's
# graphics libraries, tried first, keep allocations to the end, which LeakSanitizer would report.
unreachable_display() {
    local name=nodisplay display=77
    while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    start_game $name 25 "LANG=C.UTF-8 DISPLAY=:$display ASAN_OPTIONS=detect_leaks=0" " "
    to_the_menu $name
    leave_through_the_exit_page $name
}

ended_by_signal() {
    local signal=$1 number=$2 name="signal-$1"
    start_game "$name" 25
    to_the_menu "$name"
    kill "-$signal" "$(pid_of "$name")"
    expect_ended "$name" $((128 + number))
}

stopped_and_continued() {
    local name=stop pid
    start_game $name 25
    to_the_menu $name
    pid=$(pid_of $name)
    kill -TSTP "$pid"
    eventually stopped "$pid" || fail $name "SIGTSTP did not stop the game"
    wait_for $name "before the game"
    cmp -s "$work/$name/before" <(pane_modes $name) || fail $name "stopped, the modes are not restored"
    touch "$work/$name/continue"
    wait_for $name "MAKE YOUR SELECTION HERE -->"
    cmp -s "$work/$name/before" <(pane_modes $name) && fail $name "continued, not in raw mode again"
    leave_through_the_exit_page $name
}

terminal_closed() {
    local name=closed pid
    start_game $name 25 LANG=C.UTF-8 --terminal "trap '' HUP"
    to_the_menu $name
    pid=$(pid_of $name)
    tmx kill-session -t $name
    eventually gone "$pid" || fail $name "the game went on without its terminal"
    eventually has_file "$work/$name/status" || fail $name "no exit status"
    [ "$(cat "$work/$name/status")" = 1 ] || fail $name "exit status $(cat "$work/$name/status"), not 1"
    [ "$(wc -l <"$work/$name/stderr")" = 1 ] || fail $name "not one line: $(cat "$work/$name/stderr")"
}

# No key for the idle exit's time (here 3 s): the game gives the terminal back and says why in
# one line. Keys that come in time put it off.
idle_exit() {
    local name=idle key
    start_game $name 25 LANG=C.UTF-8 "--terminal --idle-exit 0.05"
    to_the_menu $name
    for key in 1 ' ' 1 ' '; do
        sleep 1
        tmx send-keys -t $name "$key"
    done
    has_file "$work/$name/status" && fail $name "the game ended while keys came"
    expect_ended $name 1
    [ "$(cat "$work/$name/stderr")" = "runes: no key for 0.05 minutes: the game ended (--idle-exit 0.05)" ] ||
        fail $name "not the one line: $(cat "$work/$name/stderr")"
}


# GNU screen with its default settings has no alternate screen, so the picture stays: the shell
# must go on at the start of a fresh line below it, not from the bottom-right cell. Asked, screen
# says what it is (TERM=screen says 16 colours), and the game's colours come from the 256-colour
# palette; nothing of the questions shows as text.
in_gnu_screen() {
    local name=screen dir="$work/screen"
    if ! command -v screen >/dev/null; then
        # In CI every tool is installed; elsewhere the other runs still tell what they can.
        [ "${CI:-}" = true ] && fail $name "GNU screen is not installed"
        echo "skipped [$name]: GNU screen is not installed (apt-get install screen)"
        return
    fi
    mkdir -p "$dir/sockets"
    chmod 700 "$dir/sockets"
    cat >"$dir/run.sh" <<SCRIPT
echo "before the game"
env -u COLORTERM -u LC_ALL LANG=C.UTF-8 "$runes" --terminal 2>"$dir/stderr"
echo \$? >"$dir/status"
echo "after the game"
while [ ! -e "$dir/done" ]; do sleep 0.1; done
SCRIPT
    tmx new-session -d -s $name -x 80 -y 26 \
        "env SCREENDIR=$dir/sockets screen -c /dev/null -q sh $dir/run.sh"
    tmx set-option -t $name remain-on-exit on
    to_the_menu $name
    tmx capture-pane -p -e -t $name | grep -qF $'\e[38;5;127m' ||
        fail $name "the menu title is not the 256-colour palette's magenta"
    shows $name '$q' && fail $name "a question shows as text: $(screen_of $name | head -2)"
    tmx send-keys -t $name 7
    wait_for $name "Thank you for playing Rune Orvex!"
    tmx send-keys -t $name ' '
    wait_for $name "after the game"
    screen_of $name | grep -qx "after the game" ||
        fail $name "the shell does not go on at the start of a line: $(screen_of $name | tail -3)"
    [ "$(cat "$dir/status")" = 0 ] || fail $name "exit status $(cat "$dir/status"), not 0"
    touch "$dir/done"
}


walk_through
idle_exit
in_gnu_screen
twenty_four_rows
without_a_locale
linux_console
no_colour
dumb_terminal
unreachable_display
ended_by_signal TERM 15
ended_by_signal HUP 1
ended_by_signal INT 2
ended_by_signal QUIT 3
stopped_and_continued
terminal_closed

[ "$failures" -eq 0 ] && echo "all terminal runs passed"
exit $((failures > 0))
