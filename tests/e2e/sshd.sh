# An sshd on 127.0.0.1 with the project's settings (data/ssh), started as this user and serving
# this user as the game account. Sourced by tests/e2e/ssh_test.sh and bench/sessions.sh.
# Needs: $work (a private folder), $settings (data/ssh), $runes (the program to serve).

sshd=$(command -v sshd || echo /usr/sbin/sshd)

# Why sshd cannot run here, or nothing.
sshd_missing() {
    if [ ! -x "$sshd" ]; then
        echo "openssh-server is not installed (no sshd)"
    elif ! command -v ssh >/dev/null || ! command -v ssh-keygen >/dev/null; then
        echo "openssh-client is not installed (no ssh or ssh-keygen)"
    elif [ "$(id -u)" = 0 ] && ! unshare --mount --propagation private true 2>/dev/null; then
        # As root, sshd wants /run/sshd and writes login records: both go into a private mount
        # namespace, so the machine is left as it was.
        echo "as root, sshd needs a private mount namespace (unshare --mount), refused here"
    else
        # ForceCommand goes through the login shell, which must be able to run a command.
        case "$(getent passwd "$(id -un)" | cut -d: -f7)" in
            "" | */nologin | */false) echo "the login shell of $(id -un) cannot run ForceCommand" ;;
        esac
    fi
}

# Every process started below PID, each before its own children.
descendants_of() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$child"
        descendants_of "$child"
    done
}

# Becomes CMD, with the private /run and login records that sshd needs when it runs as root;
# called in a subshell of its own, so that CMD keeps the subshell's process id.
exec_in_private_mounts() {
    trap - EXIT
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

# The project's settings, with the drop-in folder and what names this machine's user, key file,
# host key and program put in their place. A later value cannot win in sshd_config, so those
# are given on the command line, which comes first. Sets sshd_options.
write_sshd_settings() {
    mkdir -p "$work/sshd_config.d"
    sed "s|^Include /etc/ssh/runes/sshd_config.d/|Include $work/sshd_config.d/|" \
        "$settings/sshd_config" >"$work/sshd_config"
    if ! grep -q "^Include $work/sshd_config.d/" "$work/sshd_config"; then
        echo "sshd_config has no Include of /etc/ssh/runes/sshd_config.d/"
        return 1
    fi
    ssh-keygen -q -t ed25519 -N '' -C "runes test host" -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -C "runes test player" -f "$work/player_key"
    cp "$work/player_key.pub" "$work/authorized_keys"
    sshd_options=(-f "$work/sshd_config" -o "HostKey=$work/host_key" -o "PidFile=$work/sshd.pid"
                  -o "AllowUsers=$(id -un)" -o "AuthorizedKeysFile=$work/authorized_keys"
                  -o StrictModes=no -o "ForceCommand=$runes --terminal")
    # The game account is never root; when this runs as root, root stands in for it.
    [ "$(id -u)" = 0 ] && sshd_options+=(-o PermitRootLogin=prohibit-password)
    return 0
}

# Starts sshd on a free high port of 127.0.0.1, trying another port when one is taken. Sets
# sshd_pid, port, player (user@127.0.0.1) and client (the ssh command line without them).
start_sshd() {
    local attempt tries
    for attempt in $(seq 10); do
        port=$((20000 + RANDOM % 40000))
        : >"$work/sshd.log"
        exec_in_private_mounts "$sshd" -D -e "${sshd_options[@]}" -o "Port=$port" \
            -o ListenAddress=127.0.0.1 2>"$work/sshd.log" &
        sshd_pid=$!
        for tries in $(seq 100); do
            grep -qF "Server listening on 127.0.0.1 port $port" "$work/sshd.log" && break
            kill -0 "$sshd_pid" 2>/dev/null || break
            sleep 0.1
        done
        if grep -qF "Server listening on 127.0.0.1 port $port" "$work/sshd.log"; then
            echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/host_key.pub")" >"$work/known_hosts"
            player=$(id -un)@127.0.0.1
            # The client as a player runs it: this user's settings and agent left out, the
            # host key known.
            client=(ssh -F /dev/null -p "$port" -i "$work/player_key" -o IdentitiesOnly=yes
                    -o BatchMode=yes -o UserKnownHostsFile="$work/known_hosts"
                    -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=yes)
            return 0
        fi
        stop_sshd
        grep -qF "Bind to port" "$work/sshd.log" || break
    done
    echo "sshd did not start: $(cat "$work/sshd.log")"
    return 1
}

# Ends the sessions first (sshd leaves them running), then sshd itself.
stop_sshd() {
    [ -n "${sshd_pid:-}" ] || return 0
    local sessions
    sessions=$(descendants_of "$sshd_pid")
    [ -n "$sessions" ] && kill $sessions 2>/dev/null
    kill "$sshd_pid" 2>/dev/null
    wait "$sshd_pid" 2>/dev/null
    sshd_pid=
}
