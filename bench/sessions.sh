#!/usr/bin/env bash
# Many players at once: bench_sessions plays N games on pseudo-terminals for each N given
# (default 10 100 500), then a handful through the ssh host of docs/serving.md, and the
# terminal's present is timed; the figures go to docs/serving-figures.md, which the serving docs
# link. Usage: bench/sessions.sh PATH_TO_RUNES PATH_TO_BENCH_SESSIONS [N]...   (make bench-sessions)
# FIGURES=FILE writes the page elsewhere; SSH_SESSIONS=N plays N through sshd (default 5);
# HOSTS_PLAYERS=N plays N through the balancer of bench/hosts.sh (default 150). The page is the
# record of a commit: from a tree with changes not yet committed (or not a git checkout) the
# figures are printed and the page is left as it is, unless FIGURES names a file.
set -euo pipefail

runes=$(realpath "$1")
driver=$(realpath "$2")
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 500)
source=$(realpath "$(dirname "$0")/..")
figures=${FIGURES:-$source/docs/serving-figures.md}
through_ssh=${SSH_SESSIONS:-5}
syscall_filter=${UNIT_SYSCALL_FILTER:-$(dirname "$runes")/tests/e2e/unit_syscall_filter}
present_bench=$(dirname "$driver")/bench_terminal

work=$(mktemp -d)
source "$source/tests/e2e/sshd.sh"
trap 'stop_host; rm -rf "$work"' EXIT

cores=$(nproc)
load=$(cut -d' ' -f1 /proc/loadavg)
processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
commit=$(git -C "$source" rev-parse --short HEAD 2>/dev/null || echo unknown)
# A page written by an earlier run is no change to what is measured.
if [ "$commit" = unknown ] || [ -n "$(git -C "$source" status --porcelain --untracked-files=no \
        -- . ':!docs/serving-figures.md')" ]; then
    commit+=" with changes not yet committed"
    if [ -z "${FIGURES+set}" ]; then
        figures=
        kept_page=1
        echo "== the tree has changes not yet committed (or is no git checkout): the figures" \
            "are printed at the end and docs/serving-figures.md is left as it is; commit first," \
            "or name another file with FIGURES=FILE"
    fi
fi
echo "machine: $cores cores ($processor), load $load; $(basename "$runes") maps" \
    "$(ldd "$runes" | grep -c '=>') shared libraries; commit $commit"

# First, while no game runs beside it.
echo "== the terminal's present (bench_terminal, median of 5)"
# NAME and nanoseconds of each median.
"$present_bench" --benchmark_filter='BM_Present' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
    awk '$1 ~ /_median$/ { sub(/_median$/, "", $1)
        print $1, $2 * ($3 == "us" ? 1000 : $3 == "ms" ? 1000000 : 1) }' >"$work/present"
cat "$work/present"

for n in "${counts[@]}"; do
    echo "== $n sessions on pseudo-terminals"
    "$driver" --sessions "$n" --record "$work/terminals" -- "$runes" --terminal
done

ssh_note=""
why=$(host_missing)
if [ -n "$why" ]; then
    ssh_note="No sessions through sshd in this run: $why."
    echo "== $ssh_note"
elif ! make_host >"$work/why" || ! start_units >"$work/why"; then
    ssh_note="No sessions through sshd in this run: $(cat "$work/why")"
    echo "== $ssh_note"
else
    echo "== $through_ssh sessions through the ssh host of docs/serving.md on 127.0.0.1"
    # The client sends the language, as a player's does; the game's pages are out once the
    # client has been quiet for 20 ms after the game went back to waiting.
    "$driver" --sessions "$through_ssh" --quiet 20 --games-below "$server_pid" \
        --record "$work/ssh" -- "$(command -v ssh)" "${client[@]:1}" -tt -o SendEnv=LANG "$player"
    stop_host
fi

echo "== many hosts behind HAProxy (bench/hosts.sh)"
"$source/bench/hosts.sh" "$runes" "$syscall_filter" "$work/hosts.md" "${HOSTS_PLAYERS:-150}" ||
    echo "== bench/hosts.sh did not finish: its part of the page says what it has"

# The value of NAME in a record line.
value() { sed -n "s/\(^\|.* \)$2=\([0-9.]*\).*/\2/p" <<<"$1"; }
whole() { printf '%.0f' "$1"; }
terminal_rows() {
    local line
    while read -r line; do
        printf '| %s | %s kB (%s) | %s kB | %s kB | %s ms | %s ms | %s / %s ms | %s ms, %s | %s of %s |\n' \
            "$(value "$line" sessions)" "$(whole "$(value "$line" unique_kb)")" \
            "$(whole "$(value "$line" unique_max_kb)")" "$(whole "$(value "$line" rss_kb)")" \
            "$(whole "$(value "$line" pss_kb)")" "$(value "$line" start_ms)" \
            "$(value "$line" key_cpu_ms)" "$(value "$line" latency_p50_ms)" \
            "$(value "$line" latency_p99_ms)" "$(value "$line" idle_cpu_ms)" \
            "$(whole "$(value "$line" idle_wakeups)")" "$(whole "$(value "$line" played)")" \
            "$(value "$line" sessions)"
    done <"$work/terminals"
}
present_rows() {
    local page
    for page in title chart menu intro rune_page menu_again; do
        local alone on_pty
        alone=$(awk -v n="BM_Present/$page" '$1 == n { printf "%.0f", $2 / 1000 }' "$work/present")
        on_pty=$(awk -v n="BM_PresentOnPty/$page" '$1 == n { printf "%.0f", $2 / 1000 }' "$work/present")
        echo "| ${page//_/ } | ${alone:-?} µs | ${on_pty:-(the first page)}${on_pty:+ µs} |"
    done
}

# What 10,000 players would hold and ask of the CPU: each game's and each connection's own
# memory and CPU per key, from the largest run on pseudo-terminals and the run through sshd.
projection() {
    local largest game game_key server=0 server_key=0 rss server_rss=0
    largest=$(tail -1 "$work/terminals")
    game=$(value "$largest" unique_kb)
    game_key=$(value "$largest" key_cpu_ms)
    rss=$(value "$largest" rss_kb)
    if [ -s "$work/ssh" ]; then
        server=$(value "$(cat "$work/ssh")" server_unique_kb)
        server_key=$(value "$(cat "$work/ssh")" server_key_ms)
        server_rss=$(value "$(cat "$work/ssh")" server_rss_kb)
    fi
    awk -v g="$game" -v s="$server" -v gk="$game_key" -v sk="$server_key" -v r="$rss" \
        -v sr="$server_rss" -v n="$(value "$largest" sessions)" 'BEGIN {
        printf "From the run of %d games%s: each player holds %.0f kB of its own", n,
            (s > 0 ? " and the run through sshd" : " (no run through sshd: the game alone)"), g
        if (s > 0) printf " in the game and %.0f kB in its connection'"'"'s sshd processes", s
        printf ", %.2f MB in all, so 10,000 players hold %.1f GB of their own; the pages they share", (g + s) / 1024,
            (g + s) * 10000 / 1024 / 1024
        printf " (the code of the program, of sshd and of their libraries: under %.0f MB, the Rss of a game and a connection) count once.",
            (r + sr) / 1024
        printf " A key costs %.3f ms of CPU in the game and %.3f ms in sshd: 10,000 players pressing a key", gk, sk
        printf " every two seconds, 5,000 keys a second, keep %.1f cores busy.\n", 5000 * (gk + sk) / 1000 }' |
        fold -s -w 96 | sed 's/ *$//'
}

{
    echo "# Serving figures"
    echo
    echo "Written by \`make bench-sessions\` (\`bench/sessions.sh\`): do not edit, run it again. Measured"
    echo "on $(date -u '+%Y-%m-%d at %H:%M UTC'), commit $commit, on a machine of $cores cores"
    echo "($processor), load average $load as the run began. How it measures, and what to make"
    echo "of it: [serving.md](serving.md#measured)."
    echo
    echo "## Games on pseudo-terminals"
    echo
    echo "| games | unique memory per game (largest) | Rss | Pss | CPU to the title | CPU per key (p50) | key press to last byte, p50 / p99 | all games idle 5 s: CPU, wake-ups | ended through the exit page |"
    echo "|---|---|---|---|---|---|---|---|---|"
    terminal_rows
    echo
    echo "## Through sshd"
    echo
    if [ -s "$work/ssh" ]; then
        line=$(cat "$work/ssh")
        echo "The host that docs/serving.md sets up, its units and their sandbox, on 127.0.0.1,"
        echo "with the clients on the same machine."
        echo
        echo "| players | the game's unique memory | sshd's processes of a connection: unique, Rss | sshd's CPU per key | key press to last byte, p50 / p99 |"
        echo "|---|---|---|---|---|"
        echo "| $(value "$line" sessions) | $(whole "$(value "$line" unique_kb)") kB | $(whole "$(value "$line" server_unique_kb)") kB, $(whole "$(value "$line" server_rss_kb)") kB | $(value "$line" server_key_ms) ms | $(value "$line" latency_p50_ms) / $(value "$line" latency_p99_ms) ms |"
    else
        echo "$ssh_note"
    fi
    echo
    echo "## The terminal's present"
    echo
    echo "\`bench_terminal\`, median of five, before the games start: reading a page's cells off the"
    echo "screen and encoding what changed from the page before, alone and with the write to a"
    echo "pseudo-terminal."
    echo
    echo "| page | present | on a pseudo-terminal |"
    echo "|---|---|---|"
    present_rows
    echo
    echo "## 10,000 players"
    echo
    projection
    echo
    cat "$work/hosts.md"
} >"$work/figures.md"
if [ -n "$figures" ]; then
    cp "$work/figures.md" "$figures"
    echo "== written to $figures"
elif [ -n "${kept_page:-}" ]; then
    cat "$work/figures.md"
    echo "== not written to docs/serving-figures.md: these figures are of a tree with changes" \
        "not yet committed"
fi
