#!/usr/bin/env bash
# Many game hosts behind HAProxy, as docs/serving.md's "Many hosts" sets them up by its own
# commands: three hosts and a balancer in network namespaces of the test's own, played by many
# ssh clients at once from many addresses, through faults, a reload and a flood. Run by CTest:
# hosts_test.sh PATH_TO_RUNES SOURCE_TREE PATH_TO_UNIT_SYSCALL_FILTER
set -uo pipefail

mode=outside
case ${1:-} in --inside | --probe | --probe-inside) mode=${1#--} && shift ;; esac
runes=$(realpath "$1")
source=$(realpath "$2")
syscall_filter=${3:+$(realpath "$3")}
record=${4:-}
here=$(dirname "$(realpath "$0")")
source "$here/sshd.sh"
source "$here/hosts.sh"
# The run's files, on a memory file system that the run's own mount namespace lays over this
# folder: each copy of the test has its own, and none outlives it.
folder=$PWD/hosts-run
arguments=("$runes" "$source" "$syscall_filter")

# The processes that hold a namespace of RECORD and started before TICKS (since boot), as "PID
# NAMESPACE" lines: once a namespace is freed the kernel gives its number to the next one made,
# which may be another test's.
holders() {
    local dir namespace pid started
    find /proc/[0-9]*/ns -maxdepth 1 -type l -printf '%h %l\n' 2>/dev/null |
        grep -F -f <(grep -v '^ready$' "$1") |
        while read -r dir namespace; do
            pid=${dir#/proc/} pid=${pid%/ns}
            started=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f20)
            [ -n "$started" ] && [ "$started" -lt "$2" ] && echo "$pid $namespace"
        done
}
# Now, in clock ticks since boot, as a process's start time is counted.
ticks_now() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", $1 * hz + 1 }' /proc/uptime; }

# What of a run whose namespaces RECORD lists, and which ended by TICKS, is still there: a
# namespace, a mount on the run's folder, a link of the switch's in this network.
left_behind() {
    holders "$1" "$2" | cut -d' ' -f2 | sort -u
    grep -F " $folder " /proc/self/mountinfo
    ip -o link show 2>/dev/null |
        grep -E ': (players|hosts|host[0-9]|balancer|balancer-back|first|second|lone)[@:]'
}
nothing_left() { [ -z "$(left_behind "$1" "$2")" ]; }
# Kills what a run left behind (so that a failed check leaves nothing either): every process in
# one of its namespaces.
end_leftovers() {
    local pid
    for pid in $(holders "$1" "$2" | cut -d' ' -f1 | sort -u); do
        kill -KILL "$pid" 2>/dev/null
    done
}

outside() {
    # In CI every tool is installed on purpose: one that is missing is a fault, not a skip.
    local why
    why=$(hosts_missing)
    if [ -n "$why" ]; then
        [ "${CI:-}" = true ] && echo "FAIL: cannot run in CI: $why" && exit 1
        echo "$why"
        exit 77
    fi
    local records status probe tries ended
    records=$(mktemp -d)
    trap 'rm -rf "$records"' EXIT
    hosts_isolated "$folder" bash "$0" --inside "${arguments[@]}" "$records/run"
    status=$?
    ended=$(ticks_now)
    nothing_left "$records/run" "$ended" || {
        fail "left behind" "after the run: $(left_behind "$records/run" "$ended")"
        end_leftovers "$records/run" "$ended"
    }

    # A copy of the test killed with SIGKILL while its namespaces stand leaves nothing either.
    bash "$0" --probe "${arguments[@]}" "$records/probe" &
    probe=$!
    for tries in $(seq 200); do
        grep -qx ready "$records/probe" 2>/dev/null && break
        sleep 0.05
    done
    if grep -qx ready "$records/probe" 2>/dev/null; then
        kill -KILL "$probe"
        wait "$probe" 2>/dev/null
        ended=$(ticks_now)
        for tries in $(seq 100); do
            nothing_left "$records/probe" "$ended" && break
            sleep 0.05
        done
        nothing_left "$records/probe" "$ended" || {
            fail "killed" "a run killed with SIGKILL left: $(left_behind "$records/probe" "$ended")"
            end_leftovers "$records/probe" "$ended"
        }
    else
        fail "killed" "the copy to kill did not make its namespaces"
        kill -KILL "$probe"
    fi
    [ "$status" = 0 ] && [ "$failures" = 0 ] && echo "all runs behind the balancer passed"
    exit $((status != 0 || failures > 0))
}

# The copy that is killed: its isolated run makes a switch and a host's copy of the machine
# with its network, says so, and waits.
probe() { hosts_isolated "$folder" bash "$0" --probe-inside "${arguments[@]}" "$record"; }
probe_inside() {
    top=$folder work=$top/probe host_network=1 host_share=$folder
    make_switch && make_root && plug "$host_pid" hosts host1 eth0 "$(host_address 1)" || exit 1
    note_namespaces "$switch" "$host_pid"
    echo ready >>"$record"
    sleep infinity
}

# Notes the namespaces of the processes PIDS in the record, for the run's parent to look for.
note_namespaces() {
    local pid
    for pid; do readlink "/proc/$pid/ns/net" "/proc/$pid/ns/mnt"; done >>"$record"
}

# 60 players from 20 addresses, three from each, play a reading at once and leave; each host
# gets at least 15 of them, and the balancer's log finds each player's address on its host.
sixty_players() {
    local label=sixty spread n
    start_players 60 sixty
    to_reading $label "${sixty[@]}" || return
    spread=$(spread_of "${sixty[@]}")
    echo "players per host: $spread"
    for n in "${hosts[@]}"; do
        [[ " $spread" =~ \ $n:([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -ge 15 ] ||
            fail $label "host $n got fewer than 15 of the 60 players: $spread"
    done
    to_end $label "${sixty[@]}"
    logs_meet $label 60
}

# Each connection in the balancer's log names its host and its own port towards it, and that
# host's sshd logged a player from that port: the document's way to a player's address.
logs_meet() {
    local label=$1 count=$2 line client host port lines=0
    while read -r client host port; do
        lines=$((lines + 1))
        grep -qF "Accepted publickey for runes from $balancer_back port $port ssh2" \
            "$top/host$host/sshd.log" ||
            fail $label "host $host has no login from the balancer's port $port for $client"
    done < <(awk '$3 == "players" && $4 ~ /^hosts\/host[0-9]$/ {
        split($1, player, ":"); split($5, balancer, ":")
        print player[1], substr($4, 11), balancer[2] }' \
        "$top/haproxy.log")
    [ "$lines" -ge "$count" ] || fail $label "the balancer logged $lines connections, not $count"
}

# One fault while 9 players are in a reading on every host: BREAK N breaks host N and MEND N
# mends it. The players on the other hosts play on; once the runtime API says the host is DOWN no
# new player is sent to it, and once it is back the next one is. CUT says what becomes of the
# players on host N: "play on", "cut" (their connection ends) or "stall".
fault() {
    local label=$1 n=$2 breaker=$3 mend=$4 cut=$5 start spread id others on_it newcomers returner
    local -a cohort
    start_players 9 cohort
    to_reading "$label" "${cohort[@]}" || return
    spread=$(spread_of "${cohort[@]}")
    [[ ! " $spread" =~ :0 ]] || fail "$label" "no players in a reading on every host: $spread"
    on_it=$(on_host_players "$n" "${cohort[@]}")
    others=$(off_host_players "$n" "${cohort[@]}")
    start=$(date +%s%N)
    $breaker "$n"
    eventually host_is "$n" DOWN ||
        fail "$label" "the balancer never took host $n out: $(host_state "$n")"
    echo "$label: host $n out after $((($(date +%s%N) - start) / 1000000)) ms"
    case $cut in
        "play on") others+=" $on_it" ;;
        cut) eventually all_ended $on_it ||
            fail "$label" "the players of the dead host $n stay connected: $(echo $on_it)" ;;
        stall) drop_players $on_it ;;
    esac
    to_end "$label" $others
    start_players 3 newcomers
    step "$label" "" "RUNE ORVEX!" "${newcomers[@]}"
    [ -z "$(on_host_players "$n" "${newcomers[@]}")" ] ||
        fail "$label" "a new player went to host $n while it was down:" \
            "$(hosts_of "${newcomers[@]}")"
    $mend "$n"
    eventually host_is "$n" UP || fail "$label" "host $n did not come back: $(host_state "$n")"
    # The connections of its players that it cut or that were dropped are closed by now.
    eventually test "$(host_sessions "$n")" = 0 ||
        fail "$label" "the balancer still has $(host_sessions "$n") connections to host $n"
    start_players 1 returner
    step "$label" "" "RUNE ORVEX!" "${returner[@]}"
    [ -n "$(on_host_players "$n" "${returner[@]}")" ] ||
        fail "$label" "the host $n that came back got no new player: $(hosts_of "${returner[@]}")"
    drop_players "${newcomers[@]}" "${returner[@]}"
}
restart_listener() { on_host "$1" start_units >"$top/why" || fail restart "$(cat "$top/why")"; }

# Host 3 drained through the runtime API, as the document says, then taken out by a reload with
# a changed configuration while 30 players are in a reading: none of them is cut, and the new
# worker sends no new player to host 3; then host 3 is put back the same way.
reload_keeps_players() {
    local label=reload workers
    local -a thirty newcomer
    start_players 30 thirty
    to_reading $label "${thirty[@]}" || return
    work=$top/balancer host_pid=$balancer run_document_block "### Adding and removing a host" 1 \
        drain >"$top/why" || fail $label "$(cat "$top/why")"
    host_is 3 DRAIN || fail $label "host 3 is $(host_state 3) after the drain, not DRAIN"
    start_players 1 newcomer
    step $label "" "RUNE ORVEX!" "${newcomer[@]}"
    [ -z "$(on_host_players 3 "${newcomer[@]}")" ] ||
        fail $label "a new player went to the drained host 3"
    drop_players "${newcomer[@]}"
    local former
    former=$(workers)
    reload 's/^\(    server host3 .*\)$/\1 disabled/' || return
    host_is 3 MAINT || fail $label "host 3 is $(host_state 3) after the reload, not MAINT"
    start_players 1 newcomer
    step $label "" "RUNE ORVEX!" "${newcomer[@]}"
    [ -z "$(on_host_players 3 "${newcomer[@]}")" ] ||
        fail $label "the new worker sent a player to the disabled host 3"
    drop_players "${newcomer[@]}"
    to_end $label "${thirty[@]}"
    # The former worker, which played them to the end, goes once they have all gone.
    eventually gone "$former" || fail $label "HAProxy's former worker $former stays: $(workers)"
    reload 's/^\(    server host3 .*\) disabled$/\1/' && eventually host_is 3 UP ||
        fail $label "host 3 is $(host_state 3) after it was put back"
}

# Changes the balancer's configuration by a sed EDIT and reloads it as Debian's unit does: a
# check of the configuration, then SIGUSR2 to the master; waits for the new worker.
reload() {
    local before
    in_balancer sed -i "$1" /etc/haproxy/haproxy.cfg &&
        in_balancer haproxy -c -q -f /etc/haproxy/haproxy.cfg || {
        fail reload "the changed configuration does not load"
        return 1
    }
    before=$(grep -c "Loading success" "$top/haproxy.log")
    kill -USR2 "$haproxy_pid"
    eventually loaded_after "$before" || {
        fail reload "HAProxy did not load the changed configuration: $(tail -5 "$top/haproxy.log")"
        return 1
    }
}
# HAProxy's worker processes, and whether none of PIDS is still running.
workers() { ps -o pid= --ppid "$haproxy_pid" | tr -d ' '; }
gone() { [ -z "$(workers | grep -xF "$1")" ]; }
loaded_after() {
    [ "$(grep -c "Loading success" "$top/haproxy.log")" -gt "$1" ] &&
        balancer_api "show info" >/dev/null
}

# One address opens 50 connections at once: 10 get a host's banner, the rest are closed at the
# balancer; meanwhile another address's player gets in. Once the 10 are closed too, the
# address's next connection is still refused, for it opened too many this minute.
one_address_floods() {
    local label=flood flooder
    local -a player
    mkfifo "$top/flood.go"
    in_net "$lone_client" bash -c '
        for i in $(seq 50); do exec {fd}<>"/dev/tcp/$1/2222" && fds+=($fd); done
        banners=0
        for fd in "${fds[@]}"; do
            IFS= read -r -t 5 -u "$fd" line 2>/dev/null && [[ $line == SSH-2.0-* ]] &&
                banners=$((banners + 1))
        done
        echo "$banners" >"$2.banners"
        read -r _ <"$2.go"' flood "$balancer_address" "$top/flood" &
    flooder=$!
    eventually test -s "$top/flood.banners"
    [ "$(cat "$top/flood.banners" 2>/dev/null)" = 10 ] ||
        fail $label "50 connections from one address got" \
            "$(cat "$top/flood.banners" 2>/dev/null) banners, not 10"
    start_players 1 player
    step $label "" "RUNE ORVEX!" "${player[@]}"
    drop_players "${player[@]}"
    echo go >"$top/flood.go"
    wait "$flooder"
    eventually lone_address_has "conn_cur=0" ||
        fail $label "the balancer still counts connections from the address: $(lone_address_has)"
    local next
    next=$(in_net "$lone_client" bash -c 'exec {next}<>"/dev/tcp/$1/2222" &&
        IFS= read -r -t 5 -u "$next" line 2>/dev/null; echo "${line:-nothing}"' next \
        "$balancer_address")
    [ "$next" = nothing ] || fail $label "the address's next connection got in: $next"
}
# Whether the balancer's table shows TEXT for the lone address (and shows it, without TEXT).
lone_address_has() {
    local entry
    entry=$(balancer_api "show table players" | grep -F "key=::ffff:$lone_address ")
    [ $# = 0 ] && echo "$entry"
    [[ " $entry " == *" ${1:-} "* ]]
}

# The documented files agree: every host admits, from the balancer's one address, more than the
# balancer sends it at most, so that it never turns the balancer and its checks away.
limits_agree() {
    local most admitted n
    most=$(in_balancer sed -n 's/^ *default-server .*maxconn \([0-9]*\).*/\1/p' \
        /etc/haproxy/haproxy.cfg)
    for n in "${hosts[@]}"; do
        admitted=$(on_host "$n" socket_setting MaxConnectionsPerSource)
        [ "${most:-0}" -gt 0 ] && [ "${admitted:-0}" -gt "$most" ] ||
            fail limits "host $n admits ${admitted:-?} connections from the balancer," \
                "which sends up to ${most:-?}"
    done
}
# The value the socket unit ends with for KEY: the unit's, then its drop-ins' in order.
socket_setting() {
    in_host sh -c 'cat "$1/runes-ssh.socket" "$1"/runes-ssh.socket.d/*.conf 2>/dev/null' sh \
        "$units" |
        sed -n "s/^$1=//p" | tail -1
}

inside() {
    top=$folder
    trap 'exit 1' TERM INT HUP
    deadline=$((SECONDS + 110))
    if ! make_many_hosts >"$folder/why" 2>&1; then
        fail set-up "$(cat "$folder/why")"
        exit 1
    fi
    note_namespaces "$switch" "$balancer" "${clients[@]}" "${host_pid_of[@]}"
    limits_agree
    sixty_players
    fault listener 1 kill_listener restart_listener "play on"
    fault processes 2 kill_host restart_listener cut
    fault link 3 cut_host mend_host stall
    reload_keeps_players
    one_address_floods
    exit $((failures > 0))
}

case $mode in
    outside) outside ;;
    inside) inside ;;
    probe) probe ;;
    probe-inside) probe_inside ;;
esac
