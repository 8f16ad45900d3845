#!/usr/bin/env bash
# The window's costs on Xvfb at 1280 x 960: CPU time and wake-ups (voluntary context switches,
# all threads) over a 10 s key wait, threads and peak memory; start to the title on the screen
# and key press to new picture, read back from the X server; then the scaling function alone.
# Run: bench/window_bench.sh (PRESSES=200 by default)
set -eu
build=${BUILD_DIR:-build}
runes=$build/runes
idle_seconds=${IDLE_SECONDS:-10}
presses=${PRESSES:-200}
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
window=$(find_window 10 --name '^Rune Orvex$')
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

# The pages the latency tool waits for, as the window shows them at 1280 x 960.
"$runes" --headless --keys '  9' --clock 12:00:30.00 --snapshots "$work/pages" \
    --snapshot-size 1280x960 >/dev/null 2>&1 || true
"$build/bench/bench_window_latency" "$runes" "$work/pages/0001.png" "$work/pages/0003.png" \
    "$work/pages/0004.png" "$presses"

"$build/bench/bench_window_scaling" --benchmark_filter='WholeFrame/width:(1280|2880)|MenuToIntro' \
    2>/dev/null
