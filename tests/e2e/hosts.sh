# Many game hosts behind HAProxy, set up by docs/serving.md's own commands ("Many hosts"), on
# networks made of network namespaces: a switch with two bridges, the balancer between the
# players' network and the hosts', three hosts each made as sshd.sh makes one, and players'
# namespaces with several addresses each. Sourced, after sshd.sh, by tests/e2e/hosts_test.sh and
# bench/hosts.sh. Needs what sshd.sh needs, and $top: the run's folder (see hosts_isolated).
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

hosts=(1 2 3)
# The addresses of the document's examples, so that its haproxy.cfg serves as it stands.
balancer_address=198.51.100.1
balancer_back=192.0.2.1
host_address() { echo "192.0.2.1$1"; }
# The players' addresses: ten in each of two namespaces, and one alone in a third.
player_addresses=($(seq -f '198.51.100.%g' 101 120))
lone_address=198.51.100.200

# Why many hosts cannot be made here, or nothing.
hosts_missing() {
    local why tool
    why=$(host_missing)
    if [ -n "$why" ]; then
        echo "$why"
        return
    fi
    for tool in haproxy:haproxy socat:socat ip:iproute2 ss:iproute2 nft:nftables \
        setpriv:util-linux; do
        command -v "${tool%%:*}" >/dev/null && continue
        echo "${tool#*:} is not installed (no ${tool%%:*})"
        return
    done
    unshare --net sh -c 'ip link add name probe type bridge' 2>/dev/null ||
        echo "cannot make a network namespace with a bridge in it (unshare --net)"
}

# Runs COMMAND as the first process of PID and mount namespaces of its own, with a memory file
# system of its own on FOLDER. When the run ends, however it ends, the kernel ends every process
# it started, and with the last of them go the namespaces, links, bridges, mounts and files it
# made; the run also ends if the process that started it dies, SIGKILL included.
hosts_isolated() {
    local folder=$1
    shift
    mkdir -p "$folder"
    setpriv --pdeathsig KILL -- unshare --pid --fork --kill-child $mount_namespace --mount-proc -- \
        bash -c 'mount -t tmpfs -o mode=755 tmpfs "$1" && shift && exec "$@"' isolated \
        "$folder" "$@"
}

# Runs a command in the network namespace of the process PID.
in_net() {
    local pid=$1
    shift
    nsenter --target "$pid" --net -- "$@"
}

# Starts a process that holds a network namespace of its own; its pid goes to the variable NAME.
new_network() {
    local holder
    unshare --net sleep infinity &
    holder=$!
    local tries
    for tries in $(seq 100); do
        [ "$(readlink "/proc/$holder/ns/net")" != "$(readlink /proc/self/ns/net)" ] && break
        sleep 0.01
    done
    printf -v "$1" %s "$holder"
}

# Joins the network namespace of PID to BRIDGE on the switch by a veth pair, PORT on the switch
# and DEVICE in the namespace, which gets the ADDRESSES (the first is the one it speaks from).
plug() {
    local pid=$1 bridge=$2 port=$3 device=$4 address
    shift 4
    in_net "$switch" ip link add name "$port" type veth peer name "$device" netns "$pid" &&
        in_net "$switch" ip link set "$port" master "$bridge" up || return 1
    {
        for address; do echo "address add $address/24 dev $device"; done
        echo "link set $device up"
        echo "link set lo up"
    } | in_net "$pid" ip -batch -
}

# The switch: a namespace with one bridge for the players' network and one for the hosts'.
make_switch() {
    new_network switch
    in_net "$switch" ip link add name players type bridge &&
        in_net "$switch" ip link add name hosts type bridge &&
        in_net "$switch" ip link set players up && in_net "$switch" ip link set hosts up
}

# Host N, made and set up as the document says for one host and then for many, with the host key
# that the run made once, serving on its own network. Sets host_pid_of[N] and server_pid_of[N].
make_many_host() {
    local n=$1 work=$top/host$1 host_network=1 host_share=$top host_pid="" server_pid=""
    mkdir -p "$work/tree"
    cp "$top/player_key" "$top/player_key.pub" "$work/"
    cp "$top/tree/runes_host_ed25519_key" "$top/tree/runes_host_ed25519_key.pub" "$work/tree/"
    make_host && sanitizer_drop_in &&
        run_document_block "### One host key for every host" 2 ssh_host_ed25519_key &&
        run_document_block "### The hosts' limits" 1 runes-ssh.socket.d || return 1
    host_pid_of[$n]=$host_pid
    plug "$host_pid" hosts "host$n" eth0 "$(host_address "$n")" || return 1
    on_host "$n" start_units
}

# Runs a function of sshd.sh (make_host, start_units, in_host ...) for host N.
on_host() {
    local n=$1 work=$top/host$1 host_network=1 host_pid=${host_pid_of[$1]:-}
    local server_pid=${server_pid_of[$1]:-} status
    shift
    "$@"
    status=$?
    server_pid_of[$n]=$server_pid
    return $status
}

# Kills host N's listener alone: the sessions it started play on.
kill_listener() {
    kill "${server_pid_of[$1]}" && wait "${server_pid_of[$1]}" 2>/dev/null
    server_pid_of[$1]=""
}

# Kills every process of host N at once: its listener, each session's sshd and each game.
kill_host() {
    kill -KILL "${server_pid_of[$1]}" $(descendants_of "${server_pid_of[$1]}") 2>/dev/null
    wait "${server_pid_of[$1]}" 2>/dev/null
    server_pid_of[$1]=""
}

# Cuts host N off the network in the switch, silently (no link goes down and nothing answers),
# or mends it.
cut_link() {
    printf 'table bridge cut%s {\n chain forward {\n  type filter hook forward priority 0;\n' "$1"
    printf '  iifname "host%s" drop\n  oifname "host%s" drop\n }\n}\n' "$1" "$1"
} 2>/dev/null
cut_host() { cut_link "$1" | in_net "$switch" nft -f -; }
mend_host() { in_net "$switch" nft delete table bridge "cut$1"; }

# The balancer: a copy of the machine on both networks, set up by the document's commands, with
# HAProxy started as Debian's haproxy.service starts it (master and worker, -W). Sets balancer
# and haproxy_pid.
make_balancer() {
    local work=$top/balancer host_network=1 host_share=$top host_pid=""
    make_root || return 1
    balancer=$host_pid
    ln -s "$source/data" "$work/tree/data"
    plug "$balancer" players balancer eth0 "$balancer_address" &&
        plug "$balancer" hosts balancer-back eth1 "$balancer_back" || return 1
    run_document_block "### The balancer" 1 haproxy.cfg || return 1
    # What the boot does for the haproxy package: its runtime folder.
    in_host systemd-tmpfiles --create /usr/lib/tmpfiles.d/haproxy.conf || return 1
    start_haproxy
}

start_haproxy() {
    nsenter --target "$balancer" --mount --root --wd --net -- \
        /usr/sbin/haproxy -W -f /etc/haproxy/haproxy.cfg -p /run/haproxy.pid \
        >>"$top/haproxy.log" 2>&1 &
    haproxy_pid=$!
    eventually balancer_api "show info" >/dev/null || {
        echo "HAProxy did not start: $(cat "$top/haproxy.log")"
        return 1
    }
}

# Runs a command in the balancer's copy of the machine and its network.
in_balancer() { nsenter --target "$balancer" --mount --root --wd --net -- "$@"; }

# A command of HAProxy's runtime API, and its answer.
balancer_api() { in_balancer socat stdio /run/haproxy/admin.sock <<<"$1"; }

# The state of host N as the balancer's runtime API shows it: UP, DOWN, MAINT, DRAIN ...
host_state() {
    balancer_api "show stat" | awk -F, -v name="host$1" '$1 == "hosts" && $2 == name { print $18 }'
}
host_is() { [ "$(host_state "$1")" = "$2" ]; }
# The connections that the balancer has open to host N just now.
host_sessions() {
    balancer_api "show stat" | awk -F, -v name="host$1" '$1 == "hosts" && $2 == name { print $5 }'
}

# The players: each an ssh client through the balancer from one of the players' addresses, in a
# window of its own (80 x 25) of one tmux server. Each call to tmux does one thing for many
# players at once, so that many players cost few processes.
declare -A client_of
make_clients() {
    local first second lone address
    new_network first && new_network second && new_network lone
    plug "$first" players first eth0 "${player_addresses[@]:0:10}" &&
        plug "$second" players second eth0 "${player_addresses[@]:10:10}" &&
        plug "$lone" players lone eth0 "$lone_address" || return 1
    for address in "${player_addresses[@]:0:10}"; do client_of[$address]=$first; done
    for address in "${player_addresses[@]:10:10}"; do client_of[$address]=$second; done
    client_of[$lone_address]=$lone
    lone_client=$lone
    clients=("$first" "$second" "$lone")
    # One line is all a player knows of the hosts: the key they all show.
    echo "[$balancer_address]:2222 $(cut -d' ' -f1,2 "$top/tree/runes_host_ed25519_key.pub")" \
        >"$top/known_hosts"
    tmx new-session -d -s players -x 80 -y 25 sleep infinity &&
        tmx set -g remain-on-exit on \; set -g default-size 80x25 &&
        tmux_pid=$(tmx display-message -p '#{pid}')
}
# -u: the windows are UTF-8 whatever the locale the run has; -f: no settings of this user's.
tmx() { tmux -u -f /dev/null -S "$top/tmux.socket" "$@"; }

declare -a player_from
next_player=0
next_address=0

# Starts COUNT players, each from the next of the players' addresses in turn; their numbers go
# to the array NAME.
start_players() {
    local count=$1 id address
    local -n started=$2
    local -a command=()
    started=()
    while [ "$count" -gt 0 ]; do
        id=$next_player address=${player_addresses[$((next_address % ${#player_addresses[@]}))]}
        next_player=$((next_player + 1)) next_address=$((next_address + 1))
        player_from[$id]=$address
        command+=(new-window -d -t players: -n "p${id}x" -e LANG=C.UTF-8 --
                  nsenter --target "${client_of[$address]}" --net --
                  ssh -F /dev/null -p 2222 -b "$address" -i "$top/player_key"
                  -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile="$top/known_hosts"
                  -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=yes -o SendEnv=LANG
                  -t "runes@$balancer_address" \;)
        started+=("$id")
        count=$((count - 1))
    done
    tmx_batched "${command[@]}"
}

# for_players COMMAND -- IDS: runs the tmux COMMAND, {} standing for the player's number, for
# each player of IDS, all in one call.
for_players() {
    local -a command=() each=()
    local word id
    while [ "$1" != -- ]; do
        each+=("$1")
        shift
    done
    shift
    for id; do
        for word in "${each[@]}"; do command+=("${word//\{\}/$id}"); done
        command+=(\;)
    done
    tmx_batched "${command[@]}"
}

# Runs tmux commands, each ending in ";", in as few calls as the length of tmux's messages lets.
tmx_batched() {
    local -a batch=()
    local length=0 word
    for word; do
        batch+=("$word")
        length=$((length + ${#word} + 1))
        if [ "$word" = ";" ] && [ $length -gt 6000 ]; then
            tmx "${batch[@]}" || return 1
            batch=() length=0
        fi
    done
    [ ${#batch[@]} -eq 0 ] || tmx "${batch[@]}"
}

# Presses KEY for each player of IDS.
press() {
    local key=$1
    shift
    for_players send-keys -t players:p{}x "$key" -- "$@"
}

# Those of the players IDS whose screen shows what the extended regular expression PATTERN
# matches, one a line.
showing() {
    local pattern=$1
    shift
    for_players display-message -p "@@ {}" \; capture-pane -p -t players:p{}x -- "$@" \
        2>/dev/null |
        awk -v pattern="$pattern" '/^@@ / { id = $2; next }
            id != "" && $0 ~ pattern && !(id in seen) { seen[id]; print id }'
}
all_showing() { [ "$(showing "$@" | wc -l)" -eq $(($# - 1)) ]; }

# Each player's window: "ID PID DEAD STATUS", where DEAD is 1 once its ssh has ended and tmux
# has its status (its terminal may close a moment before), and STATUS is its exit status or
# "signal_N". (A window's name, "p5x", is the prefix of no other's, which tmux would take.)
# Debian's tmux notes each pane in utmp through libutempter, whose SIGCHLD handler, in place
# while its helper runs, swallows the signal of a player's ssh that ends meanwhile: tmux would
# never reap that one, and its pane would never die. A SIGCHLD of the test's own makes it look.
windows() {
    local status='#{pane_dead_status}#{?pane_dead_signal,signal_#{pane_dead_signal},}'
    kill -CHLD "$tmux_pid" 2>/dev/null
    tmx list-windows -t players -F "#{window_name} #{pane_pid} #{pane_dead} $status" |
        sed -n 's/^p\([0-9]*\)x /\1 /p' | awk '{ print $1, $2, ($3 == 1 && $4 != ""), $4 }'
}
# Those of IDS whose ssh has ended, and those of them that ended with a status other than 0
# ("ID:STATUS").
ended() { windows | awk -v ids=" $* " '$3 == 1 && index(ids, " " $1 " ") { print $1 }'; }
all_ended() { [ "$(ended "$@" | wc -l)" -eq $# ]; }
ended_badly() {
    windows | awk -v ids=" $* " '$3 == 1 && $4 != 0 && index(ids, " " $1 " ") { print $1 ":" $4 }'
}

# Ends the players IDS that still play (as a closed terminal does), and forgets them.
drop_players() { for_players kill-window -t players:p{}x -- "$@"; }

# What a player's screen shows.
screen_of() { tmx capture-pane -p -t "players:p$1x" 2>/dev/null | grep -v '^ *$'; }

# The host that each player of IDS plays on, one "ID N" a line: the balancer's sessions give the
# host for each player's address and port, the clients' sockets give which ssh holds that port.
hosts_of() {
    local client
    {
        balancer_api "show sess" |
            sed -n 's/.* src=\([^ ]*\) fe=players be=hosts srv=host\([0-9]*\) .*/session \1 \2/p'
        for client in "${clients[@]}"; do
            in_net "$client" ss -Htnp state established "( dport = :2222 )" |
                sed -n 's/^[0-9]* *[0-9]* *\([^ ]*\) .*pid=\([0-9]*\),.*/socket \1 \2/p'
        done
        windows | awk -v ids=" $* " 'index(ids, " " $1 " ") { print "player", $1, $2 }'
    } | awk '$1 == "session" { host[$2] = $3 } $1 == "socket" { at[$3] = $2 }
             $1 == "player" && ($3 in at) && (at[$3] in host) { print $2, host[at[$3]] }'
}

# How many of IDS play on each host: "1:N 2:N 3:N".
spread_of() {
    hosts_of "$@" | awk '{ n[$2]++ } END { printf "1:%d 2:%d 3:%d", n[1], n[2], n[3] }'
}

# Presses KEY for the players IDS, then waits until all of them show what PATTERN matches.
step() {
    local label=$1 key=$2 pattern=$3 missing
    shift 3
    [ -z "$key" ] || press "$key" "$@"
    eventually all_showing "$pattern" "$@" && return 0
    missing=$(printf '%s\n' "$@" | grep -vxF -f <(showing "$pattern" "$@"; echo -))
    fail "$label" "'$pattern' never appeared for players $(echo $missing); the first showed:
$(screen_of "${missing%%$'\n'*}")"
    return 1
}

# From the start to the rune page of a one-rune reading (its heading: "21.Flow", "19. Movement"),
# and from there through the menu and the exit page to the end of the connection, which ssh
# reports a success.
to_reading() {
    local label=$1
    shift
    step "$label" "" "RUNE ORVEX!" "$@" &&
        step "$label" " " "A graphic presentation of the 24 Runes" "$@" &&
        step "$label" " " "MAKE YOUR SELECTION HERE -->" "$@" &&
        step "$label" 2 "PROBLEM" "$@" &&
        step "$label" " " "^ *[0-9]+\. ?[A-Z][a-z]" "$@"
}
to_end() {
    local label=$1 bad
    shift
    step "$label" " " "MAKE YOUR SELECTION HERE -->" "$@" &&
        step "$label" 7 "Thank you for playing Rune Orvex!" "$@" || return 1
    press " " "$@"
    eventually all_ended "$@" || fail "$label" "the connection stayed open for players $(echo \
        $(printf '%s\n' "$@" | grep -vxF -f <(ended "$@"; echo -)))"
    bad=$(ended_badly "$@")
    [ -z "$bad" ] || fail "$label" "ssh did not end well for players (player:status) $(echo $bad)"
}

# The players of IDS on host N, and on the others.
on_host_players() { hosts_of "${@:2}" | awk -v n="$1" '$2 == n { print $1 }'; }
off_host_players() { hosts_of "${@:2}" | awk -v n="$1" '$2 != n { print $1 }'; }

# The switch, the hosts, the balancer and the players' namespaces, all set up, every host up at the
# balancer. Says what went wrong, if anything.
make_many_hosts() {
    make_switch || return 1
    ssh-keygen -q -t ed25519 -N '' -C "runes test player" -f "$top/player_key"
    mkdir -p "$top/tree"
    # The one key for every host, made once where the document says, on any machine.
    (cd "$top/tree" &&
        bash -euo pipefail -c "$(document_block "### One host key for every host" 1)") || return 1
    local n
    declare -gA host_pid_of server_pid_of
    for n in "${hosts[@]}"; do
        make_many_host "$n" || return 1
    done
    make_balancer && make_clients || return 1
    for n in "${hosts[@]}"; do
        eventually host_is "$n" UP || {
            echo "host $n never came up at the balancer: $(host_state "$n");" \
                "$(tail -3 "$top/haproxy.log")"
            return 1
        }
    done
}
