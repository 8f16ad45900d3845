#!/usr/bin/env bash
# The hosting set-up of data/ssh through a real sshd on 127.0.0.1, started here as this user and
# serving this user with the game account's settings; the client runs in tmux. Run by CTest:
# ssh_test.sh PATH_TO_RUNES PATH_TO_DATA_SSH
set -uo pipefail

runes=$(realpath "$1")
settings=$(realpath "$2")
skip() { echo "$1"; exit 77; }

sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || skip "openssh-server is not installed (no sshd)"
command -v ssh >/dev/null && command -v ssh-keygen >/dev/null ||
    skip "openssh-client is not installed (no ssh or ssh-keygen)"
command -v tmux >/dev/null || skip "tmux is not installed"
user=$(id -un)
# ForceCommand goes through the login shell, which must be able to run a command.
case "$(getent passwd "$user" | cut -d: -f7)" in
    "" | */nologin | */false) skip "the login shell of $user cannot run ForceCommand" ;;
esac
# As root, sshd wants /run/sshd and writes login records: both go into a private mount
# namespace, so the machine is left as it was.
if [ "$(id -u)" = 0 ] && ! unshare --mount --propagation private true 2>/dev/null; then
    skip "as root this test needs a private mount namespace (unshare --mount), which is refused here"
fi

work=$(mktemp -d)
failures=0
sshd_pid=
agent_pid=

tmx() { tmux -S "$work/tmux.socket" "$@"; }

# Every process started below sshd, deepest last.
descendants_of() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$child"
        descendants_of "$child"
    done
}
stop_sshd() {
    [ -n "$sshd_pid" ] || return 0
    local sessions
    sessions=$(descendants_of "$sshd_pid")
    [ -n "$sessions" ] && kill $sessions 2>/dev/null
    kill "$sshd_pid" 2>/dev/null
    wait "$sshd_pid" 2>/dev/null
    sshd_pid=
}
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

# Becomes CMD, with the private /run and login records that sshd needs when it runs as root;
# called in a subshell of its own, so that CMD keeps the subshell's process id.
exec_in_private_mounts() {
    [ "$(id -u)" = 0 ] || exec "$@"
    local records=$work/records file
    mkdir -p "$records"
    local script="mount -t tmpfs -o mode=755 tmpfs /run && mkdir -m 755 /run/sshd"
    for file in /var/log/wtmp /var/log/btmp /var/log/lastlog; do
        [ -e "$file" ] || continue
        : >"$records/${file##*/}"
        script+=" && mount --bind $records/${file##*/} $file"
    done
    exec unshare --mount --propagation private sh -c "$script && exec \"\$@\"" sh "$@"
}

# The project's settings, with the drop-in folder and what names this machine's user, key
# file, host key, port and program put in their place. Later options cannot win in
# sshd_config, so the places are given on the command line, which comes first.
write_settings() {
    mkdir -p "$work/sshd_config.d"
    sed "s|^Include /etc/ssh/runes/sshd_config.d/|Include $work/sshd_config.d/|" \
        "$settings/sshd_config" >"$work/sshd_config"
    grep -q "^Include $work/sshd_config.d/" "$work/sshd_config" ||
        fail settings "sshd_config has no Include of /etc/ssh/runes/sshd_config.d/"
    ssh-keygen -q -t ed25519 -N '' -C "runes test host" -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -C "runes test player" -f "$work/player_key"
    cp "$work/player_key.pub" "$work/authorized_keys"
    sshd_options=(-f "$work/sshd_config" -o "HostKey=$work/host_key" -o "PidFile=$work/sshd.pid"
                  -o "AllowUsers=$user" -o "AuthorizedKeysFile=$work/authorized_keys"
                  -o StrictModes=no -o "ForceCommand=$runes --terminal")
    # The game account is never root; when the test runs as root, root stands in for it.
    [ "$(id -u)" = 0 ] && sshd_options+=(-o PermitRootLogin=prohibit-password)
}

# Starts sshd on a free high port of 127.0.0.1, trying another port when one is taken.
start_sshd() {
    local attempt
    for attempt in $(seq 10); do
        port=$((20000 + RANDOM % 40000))
        : >"$work/sshd.log"
        exec_in_private_mounts "$sshd" -D -e "${sshd_options[@]}" -o "Port=$port" \
            -o ListenAddress=127.0.0.1 2>"$work/sshd.log" &
        sshd_pid=$!
        if eventually has_text "$work/sshd.log" "Server listening on 127.0.0.1 port $port"; then
            echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/host_key.pub")" >"$work/known_hosts"
            # The client as a player runs it: this user's settings and agent left out, the
            # host key known.
            client=(ssh -F /dev/null -p "$port" -i "$work/player_key" -o IdentitiesOnly=yes
                    -o BatchMode=yes -o UserKnownHostsFile="$work/known_hosts"
                    -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=yes)
            return 0
        fi
        stop_sshd
        has_text "$work/sshd.log" "Bind to port" || break
    done
    fail sshd "sshd did not start: $(cat "$work/sshd.log")"
    return 1
}

player=$user@127.0.0.1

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
    files=$(find "/proc/$pid/fd" -mindepth 1 -printf '%l\n' | grep -vE '^(/dev/pts/[0-9]+|pipe:\[[0-9]+\])$')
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
    "${client[@]}" -S "$work/control" -o ControlMaster=no -T "$player" true \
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
    output=$("${client[@]}" "$player" "id; touch $work/touched" </dev/null 2>&1)
    status=$?
    [ $status = 1 ] || fail command "ssh ended with $status, not the game's 1"
    grep -q "uid=" <<<"$output" && fail command "the client's command ran: $output"
    [ -e "$work/touched" ] && fail command "the client's command made a file"
    grep -qF "runes: --terminal needs a terminal on standard input and output" <<<"$output" ||
        fail command "the game did not answer: $output"
}

# TCP forwarding either way is refused, and stdio forwarding too.
forwarding_refused() {
    local output
    output=$("${client[@]}" -N -o ExitOnForwardFailure=yes -R "127.0.0.1:0:127.0.0.1:$port" \
        "$player" </dev/null 2>&1) && fail forwarding "ssh -R stayed connected"
    grep -qF "remote port forwarding failed" <<<"$output" ||
        fail forwarding "ssh -R was not refused: $output"
    output=$("${client[@]}" -W "127.0.0.1:$port" "$player" </dev/null 2>&1) &&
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
        "env LANG=C.UTF-8 sh $work/runes-login -c 'id; touch $work/touched'; echo ended; exec sleep 600"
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

write_settings
open_set_up_reads
if start_sshd; then
    walk_through
    command_ignored
    forwarding_refused
fi
login_shell_plays

[ "$failures" -eq 0 ] && echo "all ssh runs passed"
exit $((failures > 0))
