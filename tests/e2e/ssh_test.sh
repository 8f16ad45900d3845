#!/usr/bin/env bash
# The hosting set-up of data/ssh through a real sshd on 127.0.0.1, started here as this user and
# serving this user with the game account's settings; the client runs in tmux. Run by CTest:
# ssh_test.sh PATH_TO_RUNES PATH_TO_DATA_SSH
set -uo pipefail

runes=$(realpath "$1")
settings=$(realpath "$2")
source "$(dirname "$0")/sshd.sh"
skip() { echo "$1"; exit 77; }
why=$(sshd_missing)
[ -z "$why" ] || skip "$why"
command -v tmux >/dev/null || skip "tmux is not installed"

work=$(mktemp -d)
failures=0
agent_pid=

# -u: the panes are UTF-8 whatever the locale the test runs in.
tmx() { tmux -u -S "$work/tmux.socket" "$@"; }

cleanup() {
    tmx kill-server 2>/dev/null
    [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null
    stop_sshd
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP
# Past this, every wait gives up at once, so a broken run still ends well within CTest's timeout
# and still cleans up.
deadline=$((SECONDS + 100))

fail() {
    echo "FAIL [$1]: $2"
    failures=$((failures + 1))
}

# Waits up to ten seconds for a condition, checked every tenth of a second.
eventually() {
    local tries
    for tries in $(seq 100); do
        "$@" && return 0
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
    return 1
}
screen_of() { tmx capture-pane -p -t "$1" 2>/dev/null; }
shows() { screen_of "$1" | grep -qF -- "$2"; }
hides() { ! shows "$1" "$2"; }
has_file() { [ -s "$1" ]; }
has_text() { grep -qF -- "$2" "$1" 2>/dev/null; }
alone() { [ -z "$(descendants_of "$sshd_pid")" ]; }
wait_for() {
    eventually shows "$1" "$2" || fail "$1" "'$2' never appeared; the screen was:
$(screen_of "$1")"
}

# The game that sshd started for the one connection there is.
game_pid() {
    local pid
    for pid in $(descendants_of "$sshd_pid"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = runes ] && echo "$pid"
    done
}
has_game() { [ -n "$(game_pid)" ]; }

# What the game was handed: its environment and its open files.
expect_a_bare_game() {
    local name=$1 pid environment
    pid=$(game_pid)
    [ -n "$pid" ] || return 0
    environment=$(tr '\0' '\n' <"/proc/$pid/environ")
    local wanted
    for wanted in "LANG=C.UTF-8" "COLORTERM=truecolor" "TERM="; do
        grep -q "^$wanted" <<<"$environment" || fail "$name" "the game has no $wanted"
    done
    local unwanted
    for unwanted in LC_ALL RUNES_PROBE SSH_AUTH_SOCK DISPLAY; do
        grep -q "^$unwanted=" <<<"$environment" && fail "$name" "the game was handed $unwanted"
    done
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "$runes --terminal " ] ||
        fail "$name" "the game runs as '$(tr '\0' ' ' <"/proc/$pid/cmdline")'"
    local files
    files=$(find "/proc/$pid/fd" -mindepth 1 -printf '%l\n' |
        grep -vE '^(/dev/pts/[0-9]+|pipe:\[[0-9]+\])$')
    [ -z "$files" ] && return 0
    fail "$name" "the game has files open: $files"
}

# Start-up, the menu, a one-rune reading (two key waits), the exit page, through ssh -tt in a
# tmux pane whose shell notes the terminal's modes before and after. The client asks for a
# command, an agent, X11 and its whole environment, and gets none of them.
walk_through() {
    local name=walk dir=$work/walk
    mkdir -p "$dir"
    ssh-agent -D -a "$work/agent.socket" >/dev/null 2>&1 &
    agent_pid=$!
    eventually test -S "$work/agent.socket" || fail $name "ssh-agent did not start"
    cat >"$dir/run.sh" <<EOF
echo "before the game"
stty -g > "$dir/before"
env LANG=C.UTF-8 LC_ALL=C.UTF-8 COLORTERM=truecolor RUNES_PROBE=1 DISPLAY=:77 \
    SSH_AUTH_SOCK="$work/agent.socket" \
    $(printf '%q ' "${client[@]}" -tt -A -X -o "SendEnv=LANG LC_ALL COLORTERM RUNES_PROBE" \
        -o ControlMaster=yes -o ControlPath="$work/control" "$player") id 2> "$dir/stderr"
echo \$? > "$dir/status"
stty -g > "$dir/after"
echo "after the game"
exec sleep 600
EOF
    tmx new-session -d -s $name -x 80 -y 25 "bash --norc --noprofile $dir/run.sh"
    wait_for $name "RUNE ORVEX!"
    shows $name "uid=" && fail $name "the client's command ran"
    eventually has_game || fail $name "no game below sshd"
    expect_a_bare_game $name

    # One session per connection: a second one over the same connection is refused.
    timeout 20 "${client[@]}" -S "$work/control" -o ControlMaster=no -T "$player" true \
        >/dev/null 2>"$dir/second" </dev/null
    has_text "$dir/second" "Session open refused by peer" ||
        fail $name "a second session was not refused: $(cat "$dir/second")"

    tmx send-keys -t $name ' '
    eventually hides $name "RUNE ORVEX!" || fail $name "the title page stayed"
    tmx send-keys -t $name ' '
    wait_for $name "MAKE YOUR SELECTION HERE -->"
    tmx send-keys -t $name 2
    wait_for $name "PROBLEM"
    tmx send-keys -t $name ' '
    eventually hides $name "PROBLEM" || fail $name "the reading's intro page stayed"
    wait_for $name "Press spacebar to continue"
    shows $name "MAKE YOUR SELECTION HERE -->" && fail $name "the reading ended after one key"
    tmx send-keys -t $name ' '
    wait_for $name "MAKE YOUR SELECTION HERE -->"
    tmx send-keys -t $name 7
    wait_for $name "Thank you for playing Rune Orvex!"
    tmx send-keys -t $name ' '

    eventually has_file "$dir/after" || fail $name "the connection did not close"
    [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] ||
        fail $name "ssh ended with $(cat "$dir/status" 2>/dev/null): $(cat "$dir/stderr")"
    cmp -s "$dir/before" "$dir/after" || fail $name "stty -g differs after the game"
    wait_for $name "after the game"
    shows $name "before the game" || fail $name "what the terminal showed before is lost"
    eventually alone || fail $name "sshd still has a session: $(descendants_of "$sshd_pid")"
}

# Without a terminal the game says it needs one; the command asked for never runs.
command_ignored() {
    local output status
    output=$(timeout 20 "${client[@]}" "$player" "id; touch $work/touched" </dev/null 2>&1)
    status=$?
    [ $status = 1 ] || fail command "ssh ended with $status, not the game's 1"
    grep -q "uid=" <<<"$output" && fail command "the client's command ran: $output"
    [ -e "$work/touched" ] && fail command "the client's command made a file"
    grep -qF "runes: --terminal needs a terminal on standard input and output" <<<"$output" ||
        fail command "the game did not answer: $output"
}

# TCP forwarding either way is refused, and stdio forwarding too. A client that were let forward
# would stay connected: timeout ends it.
forwarding_refused() {
    local output
    output=$(timeout 20 "${client[@]}" -N -o ExitOnForwardFailure=yes \
        -R "127.0.0.1:0:127.0.0.1:$port" "$player" </dev/null 2>&1) && fail forwarding "ssh -R stayed connected"
    grep -qF "remote port forwarding failed" <<<"$output" ||
        fail forwarding "ssh -R was not refused: $output"
    output=$(timeout 20 "${client[@]}" -W "127.0.0.1:$port" "$player" </dev/null 2>&1) &&
        fail forwarding "ssh -W succeeded"
    grep -qF "administratively prohibited" <<<"$output" ||
        fail forwarding "ssh -W was not refused: $output"
    eventually alone || fail forwarding "sshd still has a connection"
}

# The game account's login shell plays the game, whatever it is asked to run.
login_shell_plays() {
    local name=login
    sed "s|/usr/bin/runes|$runes|" "$settings/runes-login" >"$work/runes-login"
    grep -qF "exec $runes --terminal" "$work/runes-login" || fail $name "runes-login runs no runes"
    tmx new-session -d -s $name -x 80 -y 25 \
        "env LANG=C.UTF-8 sh $work/runes-login -c 'id; touch $work/touched'; echo ended;
         exec sleep 600"
    wait_for $name "RUNE ORVEX!"
    tmx send-keys -t $name ' '
    eventually hides $name "RUNE ORVEX!" || fail $name "the title page stayed"
    tmx send-keys -t $name ' '
    wait_for $name "MAKE YOUR SELECTION HERE -->"
    tmx send-keys -t $name 7 ' '
    wait_for $name "ended"
    shows $name "uid=" && fail $name "the command given to the login shell ran"
    [ -e "$work/touched" ] && fail $name "the command given to the login shell made a file"
}

# The open set-up's drop-in is read and lets empty passwords in; the plain set-up does not.
open_set_up_reads() {
    local settings_now
    settings_now=$(exec_in_private_mounts "$sshd" -T "${sshd_options[@]}" 2>&1)
    grep -qx "permitemptypasswords no" <<<"$settings_now" ||
        fail open "without open.conf: $(grep -E 'empty|sshd' <<<"$settings_now")"
    cp "$settings/open.conf" "$work/sshd_config.d/"
    settings_now=$(exec_in_private_mounts "$sshd" -T "${sshd_options[@]}" 2>&1)
    grep -qx "permitemptypasswords yes" <<<"$settings_now" &&
        grep -qx "passwordauthentication yes" <<<"$settings_now" ||
        fail open "with open.conf: $(grep -E 'password|sshd' <<<"$settings_now")"
    rm "$work/sshd_config.d/open.conf"
}

# The service manager's files read without a complaint, where systemd's tools are at hand.
units_read() {
    command -v systemd-analyze >/dev/null || return 0
    local complaints
    complaints=$(cd "$settings" && systemd-analyze verify --man=no runes-ssh.socket \
        runes-ssh@.service 2>&1)
    [ -z "$complaints" ] || fail units "$complaints"
}

# Both set variables of this shell, so they tell what went wrong through a file.
if ! write_sshd_settings >"$work/why"; then
    fail settings "$(cat "$work/why")"
elif ! start_sshd >"$work/why"; then
    fail sshd "$(cat "$work/why")"
else
    open_set_up_reads
    walk_through
    command_ignored
    forwarding_refused
fi
login_shell_plays
units_read

[ "$failures" -eq 0 ] && echo "all ssh runs passed"
exit $((failures > 0))
