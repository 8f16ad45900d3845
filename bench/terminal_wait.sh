#!/usr/bin/env bash
# What runes --terminal costs while it waits for a key: wake-ups (context switches) and CPU time
# over a wait at the menu, and its peak memory, read from /proc while it plays in tmux.
# Usage: bench/terminal_wait.sh PATH_TO_RUNES [SECONDS]   (run by make bench)
set -euo pipefail

runes=$(realpath "$1")
seconds=${2:-10}
command -v tmux >/dev/null || { echo "terminal_wait: tmux is not installed"; exit 0; }
work=$(mktemp -d)
tmx() { tmux -S "$work/tmux.socket" "$@"; }
trap 'tmx kill-server 2>/dev/null; rm -rf "$work"' EXIT

wait_for() {
    for _ in $(seq 100); do
        tmx capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "terminal_wait: '$1' never appeared" >&2
    exit 1
}
switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$pid/status"; }
cpu_ns() { awk '{print $1}' "/proc/$pid/schedstat"; }

tmx new-session -d -x 80 -y 25 \
    "sh -c 'echo \$\$ > $work/pid; exec env LANG=C.UTF-8 $runes --terminal'"
wait_for "RUNE ORVEX!"
pid=$(cat "$work/pid")
tmx send-keys ' '
sleep 0.3
tmx send-keys ' '
wait_for "MAKE YOUR SELECTION HERE -->"
tmx send-keys 2  # a one-rune reading: its intro page and its rune page, then the menu
wait_for "PROBLEM"
tmx send-keys ' '
sleep 0.3
tmx send-keys ' '
wait_for "MAKE YOUR SELECTION HERE -->"

switches_before=$(switches)
cpu_before=$(cpu_ns)
sleep "$seconds"
switches_after=$(switches)
cpu_after=$(cpu_ns)
peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")

echo "waiting ${seconds} s at the menu: $((switches_after - switches_before)) wake-ups," \
    "$(awk "BEGIN {printf \"%.3f\", ($cpu_after - $cpu_before) / 1e6}") ms CPU"
echo "peak memory (VmHWM): ${peak_kb} kB"
tmx send-keys 7 ' '
