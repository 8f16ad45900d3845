#!/usr/bin/env bash
# The window's idle cost, peak memory and latencies on Xvfb: CPU time and wake-ups (voluntary
# context switches, all threads) over a 10 s key wait, then bench_window. Run: bench/window_bench.sh
set -eu
build=${BUILD_DIR:-build}
runes=$build/runes
idle_seconds=${IDLE_SECONDS:-10}
source "$(dirname "$0")/../tests/e2e/xvfb.sh"
start_xvfb 1920x1080x24

# CPU nanoseconds and context switches summed over every thread of a process.
sample() {
    local cpu=0 voluntary=0 involuntary=0 threads=0
    for task in /proc/"$1"/task/*; do
        read -r ns _ <"$task/schedstat"
        cpu=$((cpu + ns))
        voluntary=$((voluntary + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")))
        involuntary=$((involuntary + $(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status")))
        threads=$((threads + 1))
    done
    echo "$cpu $voluntary $involuntary $threads"
}

/usr/bin/time -v -o "$work/time" "$runes" --window --clock 12:00:30.00 &
time_pid=$!
window=$(timeout 10 xdotool search --sync --name '^Rune Orvex$' | head -1)
game_pid=$(pgrep -P "$time_pid" runes)
sleep 1  # let the title page settle into its key wait
read -r cpu0 vol0 invol0 threads < <(sample "$game_pid")
sleep "$idle_seconds"
read -r cpu1 vol1 invol1 _ < <(sample "$game_pid")
echo "idle ${idle_seconds} s at the title page (default scale, $threads threads):"
echo "  CPU time:             $(( (cpu1 - cpu0) / 1000 )) us"
echo "  voluntary switches:   $((vol1 - vol0))"
echo "  involuntary switches: $((invol1 - invol0))"

xdotool windowfocus --sync "$window"
xdotool key space space 7 space
wait "$time_pid" || true
game_pid=
echo "whole run: $(grep -E 'Maximum resident' "$work/time" | sed 's/^\s*//')"

"$build/bench/bench_window" --benchmark_min_time=1 2>/dev/null
