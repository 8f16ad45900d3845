#!/usr/bin/env bash
# The ssh host of docs/serving.md, set up by the document's own commands in a private copy of
# the machine and served through its units and their sandbox on 127.0.0.1; the client runs in
# tmux, and once in a default xterm on Xvfb. Run by CTest:
# ssh_test.sh PATH_TO_RUNES SOURCE_TREE PATH_TO_UNIT_SYSCALL_FILTER
set -uo pipefail

runes=$(realpath "$1")
source=$(realpath "$2")
syscall_filter=${3:+$(realpath "$3")}
settings=$source/data/ssh
source "$(dirname "$0")/sshd.sh"
source "$(dirname "$0")/x_window.sh"
source "$(dirname "$0")/checks.sh"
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
agent_pid=

# -u: the panes are UTF-8 whatever the locale the test runs in.
tmx() { tmux -u -S "$work/tmux.socket" "$@"; }

gone_listener= gone_network= xvfb_pid= silent_pids=
cleanup() {
    tmx kill-server 2>/dev/null
    [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null
    [ -n "$silent_pids" ] && kill -CONT $silent_pids 2>/dev/null && kill -9 $silent_pids 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null
    stop_units "$gone_listener"
    [ -n "$gone_network" ] && kill "$gone_network" 2>/dev/null
    stop_host
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP
# Past this, every wait gives up at once, so a broken run still ends well within CTest's timeout
# and still cleans up. The silent clients take most of it: a minute, as docs/serving.md says.
deadline=$((SECONDS + 170))
# What docs/serving.md promises a silent client, and the margin the test allows it beyond.
silent_client_seconds=60
silent_client_margin=10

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

# What the game was handed: its account, its sandbox, its environment and its open files; MODE
# (terminal or text) names the line of runes-login that it runs as.
expect_a_bare_game() {
    local name=$1 mode=$2 pid
    pid=$(game_pid)
    [ -n "$pid" ] || return 0
    [ "$(status_line "$pid" Uid | cut -f1)" = "$(in_host id -u runes)" ] ||
        fail "$name" "the game runs as uid $(status_line "$pid" Uid), not the game account's"
    [ "$(status_line "$pid" NoNewPrivs)" = 1 ] && [ "$(status_line "$pid" Seccomp)" = 2 ] ||
        fail "$name" "the game runs outside the unit's sandbox: $(grep -E 'NoNew|Seccomp' \
            "/proc/$pid/status")"
    local environment wanted unwanted
    environment=$(tr '\0' '\n' <"/proc/$pid/environ")
    local wanted_variables=("LANG=C.UTF-8" "COLORTERM=truecolor" "TERM=")
    [ "$mode" = text ] && wanted_variables=()  # no terminal, no TERM; no language sent
    for wanted in "${wanted_variables[@]}"; do
        grep -q "^$wanted" <<<"$environment" || fail "$name" "the game has no $wanted"
    done
    for unwanted in LC_ALL RUNES_PROBE XTERM_VERSION SSH_AUTH_SOCK DISPLAY; do
        grep -q "^$unwanted=" <<<"$environment" && fail "$name" "the game was handed $unwanted"
    done
    local expected
    expected=$(sed -n "s/^ *exec \(.* --$mode .*\)/\1/p" "$settings/runes-login")
    [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "$expected " ] ||
        fail "$name" "the game runs as '$(tr '\0' ' ' <"/proc/$pid/cmdline")', not '$expected'"
    local files
    # The names as the host's own root has them: seen from here they begin with where it stands.
    local host_root
    host_root=$(readlink "/proc/$host_pid/root")
    files=$(find "/proc/$pid/fd" -mindepth 1 -printf '%l\n' | sed "s|^${host_root%/}/|/|" |
        grep -vE '^(/dev/pts/[0-9]+|(pipe|socket):\[[0-9]+\])$')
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
    XTERM_VERSION="XTerm(379)" SSH_AUTH_SOCK="$work/agent.socket" \
    $(printf '%q ' "${client[@]}" -tt -A -X \
        -o "SendEnv=LANG LC_ALL COLORTERM RUNES_PROBE XTERM_VERSION" \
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
    expect_a_bare_game $name terminal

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

# A command asked for never runs: the game plays instead, in plain lines since a command gets
# no terminal, and its input ends at once.
command_ignored() {
    local output status
    output=$(timeout 20 "${client[@]}" "$player" "id" </dev/null 2>&1)
    status=$?
    [ $status = 1 ] || fail command "ssh ended with $status, not the game's 1: $output"
    grep -q "uid=" <<<"$output" && fail command "the client's command ran: $output"
    grep -qxF "RUNE ORVEX!" <<<"$output" &&
        grep -qxF "runes: standard input ended before the exit page; the game ends" <<<"$output" ||
        fail command "the game did not answer: $output"
}

# ssh -T, a connection without a terminal, plays in plain lines: the pages of the reviewed
# transcript for lines typed into it, and the game runs as runes-login's line for no terminal.
plain_lines_without_a_terminal() {
    local name=plain status transcript=$source/tests/platform/text/whole_game.txt
    mkfifo "$work/plain-keys"
    exec {keys}<>"$work/plain-keys"
    timeout 20 "${client[@]}" -T "$player" <&$keys >"$work/plain.out" 2>"$work/plain.err" &
    local client_pid=$!
    eventually has_text "$work/plain.out" "Press spacebar to continue" ||
        fail $name "no title page: $(cat "$work/plain.out" "$work/plain.err")"
    eventually has_game || fail $name "no game below sshd"
    expect_a_bare_game $name text
    printf '\n\n7\n\n' >&$keys
    wait $client_pid
    status=$?
    exec {keys}>&-
    [ $status = 0 ] || fail $name "ssh -T ended with $status: $(cat "$work/plain.err")"
    awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1 || NR == 2 || NR == 3 || NR == 30' \
        "$transcript" | head -c -1 | cmp -s - "$work/plain.out" ||
        fail $name "not the transcript's title, chart, menu and exit page: $(cat "$work/plain.out")"
    [ -s "$work/plain.err" ] && fail $name "said: $(cat "$work/plain.err")"
    eventually alone || fail $name "sshd still has a session: $(descendants_of "$server_pid")"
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

# The shipped settings end a silent client's connection within the minute that docs/serving.md
# says (OpenSSH 9.2 asks at every other interval, and lets go at the ask after the last one
# allowed), keep only the environment that the document names, limit the unauthenticated
# connections from one address and run the game as the login shell does.
settings_hold() {
    local effective interval count
    effective=$(in_host /usr/sbin/sshd -T -f /etc/ssh/runes/sshd_config \
        -C user=runes,host=player.example,addr=192.0.2.1 2>&1)
    interval=$(sed -n 's/^clientaliveinterval //p' <<<"$effective")
    count=$(sed -n 's/^clientalivecountmax //p' <<<"$effective")
    [ "${interval:-0}" -gt 0 ] && [ "${count:-0}" -gt 0 ] &&
        [ $(((count + 1) * 2 * interval)) -le $silent_client_seconds ] ||
        fail settings "a silent client keeps its connection: ClientAliveInterval '$interval'" \
            "ClientAliveCountMax '$count'"
    [ "$(sed -n 's/^acceptenv //p' <<<"$effective" | paste -sd' ')" = "LANG COLORTERM" ] ||
        fail settings "AcceptEnv is not LANG and COLORTERM alone: $(grep acceptenv <<<"$effective")"
    grep -qx "persourcemaxstartups [0-9]*" <<<"$effective" ||
        fail settings "no PerSourceMaxStartups: $(grep -i 'persource\|sshd' <<<"$effective")"
    # The login shell chooses how the game plays; ForceCommand runs the same, so neither misleads.
    grep -qxF "forcecommand /usr/local/sbin/runes-login" <<<"$effective" ||
        fail settings "ForceCommand is not runes-login: $(grep forcecommand <<<"$effective")"
}

# A client that stops answering without closing its connection loses it within the minute, and
# its game ends with it, under the shipped settings: one stopped (it reads nothing more, and
# answers nothing), and one whose machine is gone (every packet dropped, by nftables in a network
# namespace of its own, where a listener of the same units serves it). Not in tmux, which wakes a
# stopped pane: their keys come from a pipe that nobody writes.
loopback_up() { nsenter --net="$1" ip -brief link show lo up | grep -q .; }
silent_clients_end() {
    local name=silent keys stopped lost net start now stopped_after= gone_after=
    if ! command -v nft >/dev/null || ! command -v ip >/dev/null; then
        [ "${CI:-}" = true ] && fail $name "nftables or iproute2 is not installed"
        echo "skipped [$name]: nft or ip is missing (apt-get install nftables iproute2)"
        return
    fi
    unshare --net sh -c 'ip link set lo up && exec sleep infinity' &
    gone_network=$!
    net=/proc/$gone_network/ns/net
    eventually loopback_up "$net" || fail $name "the gone machine's network did not come up"
    launch_listener "$port" "$work/gone-sshd.log" "$net" ||
        fail $name "no listener in the gone machine's network: $(cat "$work/gone-sshd.log")"
    gone_listener=$listener_pid
    mkfifo "$work/silent-keys"
    exec {keys}<>"$work/silent-keys"
    # A terminal's type of its own: CI runs without one.
    TERM=xterm-256color LANG=C.UTF-8 "${client[@]}" -tt "$player" <&$keys \
        >"$work/stopped-screen" 2>&1 &
    stopped=$!
    TERM=xterm-256color LANG=C.UTF-8 nsenter --net="$net" -- "${client[@]}" -tt "$player" \
        <&$keys >"$work/gone-screen" 2>&1 &
    lost=$!
    silent_pids="$stopped $lost"
    for screen in stopped gone; do
        eventually has_text "$work/$screen-screen" "RUNE ORVEX!" ||
            fail $name "the $screen client's game did not start: $(cat "$work/$screen-screen")"
    done
    eventually has_game || fail $name "no game below sshd"
    kill -STOP "$stopped"
    nsenter --net="$net" nft -f - <<'RULES'
table inet gone {
    chain input { type filter hook input priority 0; policy drop; }
    chain output { type filter hook output priority 0; policy drop; }
}
RULES
    start=$(date +%s%N)
    while [ -z "$stopped_after" ] || [ -z "$gone_after" ]; do
        now=$(date +%s%N)
        [ -z "$stopped_after" ] && alone && stopped_after=$(((now - start) / 1000000))
        [ -z "$gone_after" ] && [ -z "$(descendants_of "$gone_listener")" ] &&
            gone_after=$(((now - start) / 1000000))
        [ $(((now - start) / 1000000000)) -gt $((silent_client_seconds + silent_client_margin)) ] &&
            break
        [ $SECONDS -lt $deadline ] || break
        sleep 0.2
    done
    echo "a stopped client was let go after ${stopped_after:-more than $(((now - start) / 1000000))} ms," \
        "a gone machine after ${gone_after:-more than $(((now - start) / 1000000))} ms" \
        "(docs/serving.md: within ${silent_client_seconds} s)"
    [ -n "$stopped_after" ] || fail $name "the stopped client's sshd and game stayed: $(descendants_of \
        "$server_pid")"
    [ -n "$gone_after" ] || fail $name "the gone machine's sshd and game stayed: $(descendants_of \
        "$gone_listener")"
    kill -CONT "$stopped"
    kill "$stopped" "$lost" 2>/dev/null
    wait "$stopped" "$lost" 2>/dev/null
    silent_pids=
    exec {keys}>&-
    stop_units "$gone_listener"
    gone_listener=
    kill "$gone_network"
    wait "$gone_network" 2>/dev/null
    gone_network=
}

# A default xterm on Xvfb, its player's ssh forwarding nothing but TERM=xterm (no COLORTERM, no
# XTERM_VERSION): the game asks xterm through the connection, and shows its own colours.
xterm_over_ssh() {
    local name=xterm tool
    for tool in Xvfb xterm xdotool import convert; do
        command -v $tool >/dev/null && continue
        [ "${CI:-}" = true ] && fail $name "$tool is not installed"
        echo "skipped [$name]: $tool is missing (apt-get install xvfb xterm xdotool imagemagick)"
        return
    done
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    eventually has_file "$work/display" || { fail $name "Xvfb did not start"; return; }
    local -x DISPLAY=":$(cat "$work/display")"
    env -u COLORTERM -u XTERM_VERSION LANG=C.UTF-8 xterm -geometry 80x25+0+0 \
        -fa 'DejaVu Sans Mono:antialias=false' -fs 9 \
        -e sh -c "unset XTERM_VERSION; $(printf '%q ' "${client[@]}" "$player")" 2>/dev/null &
    local xterm=$!
    window=$(find_window 10 --pid "$xterm")
    if eventually shows_colour 255,255,85 && shows_colour 170,170,170; then
        echo "over ssh in a default xterm the prompt shows at a contrast of $(prompt_contrast)"
    else
        fail $name "the title page is not in the game's own colours: $(colours | head -4)"
    fi
    xdotool mousemove --window "$window" 100 100 type '  7'
    sleep 0.5
    xdotool key space
    eventually alone || fail $name "the connection did not close after the exit page"
    kill "$xterm" 2>/dev/null
    wait "$xterm" 2>/dev/null
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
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
    [ $status = 1 ] && grep -qF "runes: standard input ended before the exit page" <<<"$output" ||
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
    plain_lines_without_a_terminal
    forwarding_refused
    settings_hold
    silent_clients_end
    xterm_over_ssh
    login_shell_plays
    open_set_up_lets_in
fi
units_read

[ "$failures" -eq 0 ] && echo "all ssh runs passed"
exit $((failures > 0))
