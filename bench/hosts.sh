#!/usr/bin/env bash
# Many hosts behind HAProxy, measured on the set-up of docs/serving.md's "Many hosts" as
# tests/e2e/hosts_test.sh makes it, as root: three hosts and a balancer in network namespaces of
# their own, N players at once through it (default 150). HAProxy's memory and CPU for each player
# beside a host's, what a health check costs a host, how long the balancer takes to route around
# a dead host, how the players spread, and on paper what 100,000 players need. Writes that part
# of the figures page to OUTPUT; bench/sessions.sh runs it.
# Usage: bench/hosts.sh PATH_TO_RUNES PATH_TO_UNIT_SYSCALL_FILTER OUTPUT [N]
set -uo pipefail

inside=""
[ "${1:-}" = --inside ] && inside=1 && shift
runes=$(realpath "$1")
syscall_filter=${2:+$(realpath "$2")}
output=$(realpath "$3")
count=${4:-150}
source=$(realpath "$(dirname "$0")/..")
source "$source/tests/e2e/sshd.sh"
source "$source/tests/e2e/hosts.sh"
folder=$(dirname "$runes")/hosts-bench-run
repeats=${FAULT_REPEATS:-5}
failures=0
fail() {
    echo "bench: $1: $2" >&2
    failures=$((failures + 1))
}

# Nanoseconds that the processes PIDS (all their threads) have run on a CPU.
cpu_ns() {
    local pid
    for pid; do cat "/proc/$pid"/task/*/schedstat 2>/dev/null; done | awk '{ ns += $1 } END { printf "%.0f", ns }'
}
# Kilobytes of their own (Private_Clean + Private_Dirty) of the processes PIDS.
private_kb() {
    local pid
    for pid; do cat "/proc/$pid/smaps_rollup" 2>/dev/null; done |
        awk '/^Private_(Clean|Dirty):/ { kb += $2 } END { printf "%d", kb }'
}
# The CPU of the processes that PID's children have ended with, in ms (clock ticks).
children_cpu_ms() {
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%d", ($14 + $15) * 1000 / hz }' "/proc/$1/stat"
}
worker() { ps -o pid= --ppid "$haproxy_pid" | tr -d ' ' | tail -1; }
host_processes() {
    local n
    for n in "${hosts[@]}"; do descendants_of "${server_pid_of[$n]}"; done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "?") }'; }

# N players from 20 addresses log in at once, then each presses 4 keys (through the chart and the
# menu to a reading's rune page): the CPU of HAProxy's worker and of the hosts' sessions for those
# keys, and the memory of each with all the players in a reading.
players_measured() {
    local -a players
    local before_memory before_balancer before_hosts after_balancer after_hosts processes
    before_memory=$(private_kb "$(worker)")
    start_players "$count" players
    step players "" "RUNE ORVEX!" "${players[@]}" || return 1
    processes=$(host_processes)
    before_balancer=$(cpu_ns "$(worker)")
    before_hosts=$(cpu_ns $processes)
    step players " " "A graphic presentation of the 24 Runes" "${players[@]}" &&
        step players " " "MAKE YOUR SELECTION HERE -->" "${players[@]}" &&
        step players 2 "PROBLEM" "${players[@]}" &&
        step players " " "^ *[0-9]+\. ?[A-Z][a-z]" "${players[@]}" || return 1
    after_balancer=$(cpu_ns "$(worker)")
    after_hosts=$(cpu_ns $processes)
    local keys=$((count * 4)) spread
    spread=$(spread_of "${players[@]}")
    {
        echo "players=$count spread=${spread// /,}"
        echo "balancer_base_kb=$before_memory"
        echo "balancer_kb=$(ratio $(($(private_kb "$(worker)") - before_memory)) "$count")"
        echo "balancer_key_us=$(ratio $((after_balancer - before_balancer)) $((keys * 1000)))"
        echo "host_kb=$(ratio "$(private_kb $processes)" "$count")"
        echo "host_key_us=$(ratio $((after_hosts - before_hosts)) $((keys * 1000)))"
        echo "threads=$(ls "/proc/$(worker)/task" | wc -l)"
    } >>"$top/figures"
    to_end players "${players[@]}"
}

# What the balancer's checks cost host 1 while nobody plays: for a while, the CPU of the ended
# sessions (each check is an sshd in the unit's sandbox that sends its banner and ends) and the
# lines that sshd logged, for each check.
check_measured() {
    local seconds=30 before_cpu before_checks checks
    before_cpu=$(children_cpu_ms "${server_pid_of[1]}")
    before_checks=$(check_lines)
    sleep "$seconds"
    checks=$(($(check_lines) - before_checks))
    {
        echo "check_ms=$(ratio $(($(children_cpu_ms "${server_pid_of[1]}") - before_cpu)) "$checks")"
        echo "check_lines=$(ratio "$(grep -cvE "$socket_activate_lines" "$top/host1/sshd.log")" \
            "$(grep -c "^Connection from" "$top/host1/sshd.log")")"
        echo "checks_a_minute=$(ratio $((checks * 60)) "$seconds")"
    } >>"$top/figures"
}
# The lines of the test's listener (systemd-socket-activate) and its shell, which the service
# manager does not write; each connection's sshd writes the others.
socket_activate_lines='^(Listening on|Connection from|Spawned|Execing|Child [0-9]+ died|Communication attempt|job-working-directory|shell-init)'
# How many of host 1's connections have ended so far: one line of the listener's each.
check_lines() { grep -c "^Child [0-9]* died" "$top/host1/sshd.log"; }

# How long after each fault the runtime API says DOWN, and after its mending UP: the median of
# five of each, each fault on a host of its own and at a moment of its own between two checks.
faults_measured() {
    local fault n breaker mend repeat started down up
    for fault in "listener 1 kill_listener restart_listener" "processes 2 kill_host restart_listener" \
        "link 3 cut_host mend_host"; do
        read -r fault n breaker mend <<<"$fault"
        : >"$top/down" && : >"$top/up"
        for repeat in $(seq "$repeats"); do
            # At any moment between two checks, as a fault comes.
            sleep "$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", 2 * rand() }')"
            started=$(now_ms)
            $breaker "$n"
            eventually host_is "$n" DOWN || eventually host_is "$n" DOWN || fail "$fault" "not DOWN"
            down=$(($(now_ms) - started))
            started=$(now_ms)
            $mend "$n"
            eventually host_is "$n" UP || eventually host_is "$n" UP || fail "$fault" "not UP"
            up=$(($(now_ms) - started))
            echo "$down" >>"$top/down" && echo "$up" >>"$top/up"
        done
        echo "${fault}_down_ms=$(median <"$top/down") ${fault}_up_ms=$(median <"$top/up")" >>"$top/figures"
    done
}
restart_listener() { on_host "$1" start_units >/dev/null; }

run_inside() {
    top=$folder
    if ! make_many_hosts >"$top/why" 2>&1; then
        echo "note=No run behind HAProxy in this run: the hosts could not be made: $(tr "\n" " " <"$top/why")" >"$output"
        exit 0
    fi
    : >"$top/figures"
    echo "== a health check's cost"
    check_measured
    echo "== $count players through the balancer"
    players_measured
    echo "== the time to route around a dead host ($repeats of each fault)"
    faults_measured
    cp "$top/figures" "$output"
    cat "$output"
    exit $((failures > 0))
}

# The value of NAME among the figures.
figure() { sed -n "s/\(^\|.* \)$1=\([^ ]*\).*/\2/p" "$output.figures" | head -1; }

# The figures as a part of the figures page, and what they come to for 100,000 players on paper.
page_part() {
    local note spread
    echo "## Many hosts behind HAProxy"
    echo
    note=$(sed -n 's/^note=//p' "$output.figures")
    if [ -n "$note" ]; then
        echo "$note"
        return
    fi
    spread=$(figure spread | sed 's/[0-9]://g; s/,/, /g')
    cat <<EOF
\`bench/hosts.sh\`: the set-up of serving.md's "Many hosts" as \`tests/e2e/hosts_test.sh\` makes
it, three hosts and a balancer in network namespaces joined by veth pairs and bridges on this one
machine, HAProxy 2.6 with \`data/ssh/haproxy.cfg\` ($(figure threads) threads). $(figure players) players log in
through it at once from 20 addresses, and each presses 4 keys (through the chart and the menu to
a reading's rune page); the balancer put $spread of them on the three hosts (\`balance
leastconn\`). Memory of its own is Private_Clean + Private_Dirty, read with all the players in a
reading; CPU is what the scheduler counted for those keys (the balancer's checks meanwhile
included).

| for each player | memory of its own | CPU per key |
|---|---|---|
| at the balancer: HAProxy's worker, both of the player's connections | $(figure balancer_kb) kB | $(figure balancer_key_us) µs |
| on its host: the game and the connection's two sshd processes | $(figure host_kb) kB | $(figure host_key_us) µs |

HAProxy's worker held $(figure balancer_base_kb) kB of its own before any player came.

A health check costs a host $(figure check_ms) ms of CPU (the connection's sshd started in the
unit's sandbox as the test makes it, its banner sent, its end; the service manager's own work
for a connection comes beside) and $(figure check_lines) lines in sshd's log. At $(figure checks_a_minute) checks a minute from
one balancer, that is $(awk -v c="$(figure check_ms)" -v n="$(figure checks_a_minute)" 'BEGIN { printf "%.2f", c * n / 600 }') % of one core.

Routing around a dead host: from the fault until the runtime API says DOWN, after which no new
player goes there, and from the mending until it says UP again; the median of $repeats of each,
each at a moment of its own between two checks (every 2 s, every 0.5 s once one failed).
Meanwhile a player sent to a host that refuses goes on to another at once (\`option
redispatch\`); one sent to a silent host waits \`timeout connect\` (5 s) first.

| fault | out after | back after |
|---|---|---|
| the host's listener killed (its players play on) | $(figure listener_down_ms) ms | $(figure listener_up_ms) ms |
| every process of the host killed | $(figure processes_down_ms) ms | $(figure processes_up_ms) ms |
| the host's link cut, silently | $(figure link_down_ms) ms | $(figure link_up_ms) ms |

## 100,000 players

EOF
    projection | fold -s -w 96 | sed 's/ *$//'
}

# On paper, from this run's figures: hosts of 16 GB and 8 cores, players who press a key every
# two seconds, two balancers.
projection() {
    awk -v hk="$(figure host_kb)" -v hc="$(figure host_key_us)" -v bk="$(figure balancer_kb)" \
        -v bc="$(figure balancer_key_us)" -f - <<'EOF'
BEGIN {
    by_memory = int(15 * 1024 * 1024 / hk)
    by_cpu = int(8 * 0.7 * 1000000 / (0.5 * hc))
    holds = (by_memory < by_cpu ? by_memory : by_cpu)
    hosts = int((100000 + holds - 1) / holds) + 1
    half = int(holds / 2)
    printf "From the run above, for players who press a key every two seconds. A host of 16 GB and "
    printf "8 cores holds %d players by the memory of their own (15 GB for them; the kernel's for ", by_memory
    printf "each connection and terminal comes beside) and %d by CPU (70 %% of its cores): ", by_cpu
    printf "%d. 100,000 players need %d such hosts, and one more so that the players of a host that ", holds, hosts - 1
    printf "fails find places on the others when they come back: %d hosts of about %d players ", hosts, 100000 / hosts
    printf "each, each changed as serving.md's \"10,000 players\" says (terminals, processes).\n\n"
    megabytes = 100000 * bk / 1024
    cores = 50000 * bc / 1000000
    printf "At the balancer they hold %.0f MB and ask %.1f cores (50,000 keys a second), ", megabytes, cores
    printf "so one balancer of %d cores and %d GB, twice that, carries them all. Two, under one name with two ",
        2 * int(cores + 0.999), int(2 * megabytes / 1024 + 0.999)
    printf "addresses in DNS (round robin: ssh tries the next address when one does not answer), keep "
    printf "the game up when one fails; each is sized to carry all 100,000 alone (`fd-hard-limit "
    printf "200000`: 100,000 connections; its ports towards one host, %d at most, stay well within ", holds
    printf "Linux's 28,232). Each balancer sends a host at most half of what it holds (`maxconn %d` ", half
    printf "in the `server` lines), so that the two never send it more, and each host's socket admits "
    printf "%d (`MaxConnections=`, `MaxConnectionsPerSource=`), room for both balancers' checks ", 2 * (half + 50)
    printf "included. When one balancer fails, the other holds half the places until it is given the "
    printf "rest (`set maxconn server hosts/host1 %d` through its runtime API, for each host) or the ", holds
    printf "first returns.\n"
}
EOF
}

if [ -n "$inside" ]; then
    run_inside
fi
why=$(hosts_missing)
if [ -n "$why" ]; then
    echo "note=No run behind HAProxy in this run: $why." >"$output.figures"
else
    hosts_isolated "$folder" bash "$0" --inside "$runes" "$syscall_filter" "$output.figures" "$count"
fi
status=$?
page_part >"$output"
rm -f "$output.figures"
exit $status
