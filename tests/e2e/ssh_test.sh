#!/usr/bin/env bash
# The ssh host of docs/serving.md, set up by the document's own commands in a private copy of
# the machine and served through its units and their sandbox on 127.0.0.1; the client runs in
# tmux. Run by CTest: ssh_test.sh PATH_TO_RUNES SOURCE_TREE PATH_TO_UNIT_SYSCALL_FILTER
set -uo pipefail

runes=$(realpath "$1")
source=$(realpath "$2")
syscall_filter=${3:+$(realpath "$3")}
settings=$source/data/ssh
source "$(dirname "$0")/sshd.sh"
# In CI every tool is installed on purpose: one that is missing is a fault, not a reason to skip.
skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: cannot run in CI: $1"
        exit 1
    fi
    echo "$1"
    exit 77
}
why=$(host_missing)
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
    stop_host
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
alone() { [ -z "$(descendants_of "$server_pid")" ]; }
wait_for() {
    eventually shows "$1" "$2" || fail "$1" "'$2' never appeared; the screen was:
$(screen_of "$1")"
}

# The game that sshd started for the one connection there is.
game_pid() {
    local pid
    for pid in $(descendants_of "$server_pid"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = runes ] && echo "$pid"
    done
}
has_game() { [ -n "$(game_pid)" ]; }
status_line() { sed -n "s/^$2:[[:space:]]*//p" "/proc/$1/status"; }

# What the game was handed: its account, its sandbox, its environment and its open files.
expect_a_bare_game() {
    local name=$1 pid
    pid=$(game_pid)
    [ -n "$pid" ] || return 0
    [ "$(status_line "$pid" Uid | cut -f1)" = "$(in_host id -u runes)" ] ||
        fail "$name" "the game runs as uid $(status_line "$pid" Uid), not the game account's"
    [ "$(status_line "$pid" NoNewPrivs)" = 1 ] && [ "$(status_line "$pid" Seccomp)" = 2 ] ||
        fail "$name" "the game runs outside the unit's sandbox: $(grep -E 'NoNew|Seccomp' \
            "/proc/$pid/status")"
    local environment wanted unwanted
    environment=$(tr '\0' '\n' <"/proc/$pid/environ")
    for wanted in "LANG=C.UTF-8" "COLORTERM=truecolor" "TERM="; do
        grep -q "^$wanted" <<<"$environment" || fail "$name" "the game has no $wanted"
    done
    for unwanted in LC_ALL RUNES_PROBE SSH_AUTH_SOCK DISPLAY; do
        grep -q "^$unwanted=" <<<"$environment" && fail "$name" "the game was handed $unwanted"
    done
    local expected
    expected=$(sed -n 's/^exec //p' "$settings/runes-login")
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "$expected " ] ||
        fail "$name" "the game runs as '$(tr '\0' ' ' <"/proc/$pid/cmdline")', not '$expected'"
    local files
    # The names as the host's own root has them: seen from here they begin with where it stands.
    local host_root
    host_root=$(readlink "/proc/$host_pid/root")
    files=$(find "/proc/$pid/fd" -mindepth 1 -printf '%l\n' | sed "s|^${host_root%/}/|/|" |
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
    eventually alone || fail $name "sshd still has a session: $(descendants_of "$server_pid")"
}

# Without a terminal the game says it needs one; the command asked for never runs.
command_ignored() {
    local output status
    output=$(timeout 20 "${client[@]}" "$player" "id" </dev/null 2>&1)
    status=$?
    [ $status = 1 ] || fail command "ssh ended with $status, not the game's 1: $output"
    grep -q "uid=" <<<"$output" && fail command "the client's command ran: $output"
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

# The shipped settings end a silent client's connection within two minutes, limit the
# unauthenticated connections from one address and run the game as the login shell does.
settings_hold() {
    local effective interval count
    effective=$(in_host /usr/sbin/sshd -T -f /etc/ssh/runes/sshd_config \
        -C user=runes,host=player.example,addr=192.0.2.1 2>&1)
    interval=$(sed -n 's/^clientaliveinterval //p' <<<"$effective")
    count=$(sed -n 's/^clientalivecountmax //p' <<<"$effective")
    [ "${interval:-0}" -gt 0 ] && [ $((interval * ${count:-0})) -le 120 ] ||
        fail settings "a silent client keeps its connection: ClientAliveInterval '$interval'" \
            "ClientAliveCountMax '$count'"
    grep -qx "persourcemaxstartups [0-9]*" <<<"$effective" ||
        fail settings "no PerSourceMaxStartups: $(grep -i 'persource\|sshd' <<<"$effective")"
    # The login shell runs the game its own way; ForceCommand says the same, so neither misleads.
    grep -qxF "forcecommand $(sed -n 's/^exec //p' "$settings/runes-login")" <<<"$effective" ||
        fail settings "ForceCommand and runes-login differ: $(grep forcecommand <<<"$effective")"
}

# A client that stops answering without closing its connection (here: stopped) loses it, and
# the game ends with it. The checks come every second in this run, by a drop-in of the test's.
# Not in tmux, which wakes a stopped pane: its keys come from a pipe that nobody writes.
silent_client_ends() {
    local name=silent client_pid keys
    in_host sh -c 'printf "ClientAliveInterval 1\nClientAliveCountMax 2\n" \
        >/etc/ssh/runes/sshd_config.d/test-alive.conf'
    mkfifo "$work/silent-keys"
    exec {keys}<>"$work/silent-keys"
    # A terminal's type of its own: CI runs without one.
    TERM=xterm-256color LANG=C.UTF-8 "${client[@]}" -tt "$player" <&$keys \
        >"$work/silent-screen" 2>&1 &
    client_pid=$!
    eventually has_text "$work/silent-screen" "RUNE ORVEX!" ||
        fail $name "the game did not start: $(cat "$work/silent-screen")"
    in_host rm /etc/ssh/runes/sshd_config.d/test-alive.conf
    eventually has_game || fail $name "no game below sshd"
    kill -STOP "$client_pid"
    eventually alone || fail $name "the silent client's sshd and game stayed: $(descendants_of \
        "$server_pid")"
    kill -CONT "$client_pid"
    kill "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
    exec {keys}>&-
}

# The game account's login shell plays the game, whatever it is asked to run.
login_shell_plays() {
    local name=login
    tmx new-session -d -s $name -x 80 -y 25 \
        "env LANG=C.UTF-8 nsenter --target $host_pid --mount --root --wd=/ -- su runes -c id; echo ended;
         exec sleep 600"
    wait_for $name "RUNE ORVEX!"
    tmx send-keys -t $name ' '
    eventually hides $name "RUNE ORVEX!" || fail $name "the title page stayed"
    tmx send-keys -t $name ' '
    wait_for $name "MAKE YOUR SELECTION HERE -->"
    tmx send-keys -t $name 7 ' '
    wait_for $name "ended"
    shows $name "uid=" && fail $name "the command given to the login shell ran"
}

# Without a key nobody gets in; after the document's "Open to anyone" commands, anyone does.
open_set_up_lets_in() {
    local output status
    local -a keyless=("${client[@]}" -o PubkeyAuthentication=no "$player" id)
    output=$(timeout 20 "${keyless[@]}" </dev/null 2>&1)
    grep -qF "Permission denied" <<<"$output" || fail open "a client without a key got: $output"
    run_document_block "### Open to anyone" 1 open.conf >"$work/why" || fail open "$(cat "$work/why")"
    output=$(timeout 20 "${keyless[@]}" </dev/null 2>&1)
    status=$?
    [ $status = 1 ] && grep -qF "runes: --terminal needs a terminal" <<<"$output" ||
        fail open "the open set-up did not let a client without a key in ($status): $output"
}

# The service manager's files read without a complaint, and the service's sandbox rates
# under 5.0 (MEDIUM or better) in systemd's own reckoning of its exposure.
units_read() {
    local complaints exposure
    complaints=$(cd "$settings" && systemd-analyze verify --man=no runes-ssh.socket \
        runes-ssh@.service 2>&1)
    [ -z "$complaints" ] || fail units "$complaints"
    exposure=$(cd "$settings" && systemd-analyze security --offline=true --no-pager \
        runes-ssh@.service 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    [ -n "$exposure" ] && awk -v level="$exposure" 'BEGIN { exit !(level < 5.0) }' ||
        fail units "systemd-analyze security rates the service '${exposure:-nothing}', not under 5.0"
}

# Both set variables of this shell, so they tell what went wrong through a file.
if ! make_host >"$work/why" || ! sanitizer_drop_in >"$work/why"; then
    fail host "$(cat "$work/why")"
elif ! start_units >"$work/why"; then
    fail units "$(cat "$work/why")"
else
    walk_through
    command_ignored
    forwarding_refused
    settings_hold
    silent_client_ends
    login_shell_plays
    open_set_up_lets_in
fi
units_read

[ "$failures" -eq 0 ] && echo "all ssh runs passed"
exit $((failures > 0))
