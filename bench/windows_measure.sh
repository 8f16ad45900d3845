#!/usr/bin/env bash
# The Windows programs measured: each program's size (stripped), what it is made of, and the
# package's size; under Wine on Xvfb at 1280 x 960, start to the title on the screen and key
# press to new picture beside the Linux SDL window in the same run, and each window's peak memory.
# Run by make windows-measure: bench/windows_measure.sh WINDOWS_BUILD LINUX_BUILD
# (PRESSES=100 by default).
set -eu
usage="usage: bench/windows_measure.sh WINDOWS_BUILD LINUX_BUILD"
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -* | "") echo "windows_measure.sh: $usage" >&2; exit 2 ;;
esac
windows_build=$(realpath "$1")
linux_build=$(realpath "$2")
presses=${PRESSES:-100}
name=$(cat "$windows_build/package-name.txt")
stage="$windows_build/package/$name"
source "$(dirname "$0")/../tests/e2e/xvfb.sh"
source "$(dirname "$0")/../tests/e2e/windows/wine.sh"
export WINEPREFIX="$work/prefix" HOME="$work/home"
mkdir -p "$HOME" "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null; cleanup' EXIT

echo "sizes (stripped, as packaged):"
for file in "$stage/runes.exe" "$stage/runes.com" "$windows_build/$name.zip" "$windows_build/$name.msi"; do
    printf '  %-40s %9d bytes (%.2f MB)\n' "$(basename "$file")" "$(stat -c %s "$file")" \
        "$(echo "$(stat -c %s "$file") / 1048576" | bc -l)"
done

for program in runes.exe runes.com; do
    echo "what $program is made of (its link map, by library):"
    awk -f "$(dirname "$0")/link_map_sizes.awk" "$windows_build/$program.map"
done

start_xvfb 1920x1200x24
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1
# The prefix's first start makes it, and its first window starts Wine's desktop (together about
# 20 s): every figure below is of a start after that, as on Windows, whose desktop is running.
wine "$stage/runes.exe" --clock 12:00:30.00 </dev/null >/dev/null 2>&1 &
warm_up=$!
find_window 60 --name '^Rune Orvex$' >/dev/null
kill "$warm_up"
wait "$warm_up" 2>/dev/null || true

# The pages the latency tool waits for, at the window's size on this screen.
"$linux_build/runes" --headless --keys '  9' --clock 12:00:30.00 --snapshots "$work/pages" \
    --snapshot-size 1280x960 >/dev/null 2>&1 || true
pages=("$work/pages/0001.png" "$work/pages/0003.png" "$work/pages/0004.png")
printf '#!/bin/sh\nexec wine %q "$@"\n' "$stage/runes.exe" >"$work/runes-under-wine"
chmod +x "$work/runes-under-wine"

# Start to the title: the median of five starts in a row; key press to new picture: the median
# of PRESSES presses. Wine's desktop goes away a few seconds after its last window and takes
# 10 s to come back, so the Windows starts follow each other closely, as on Windows, whose
# desktop is always there.
measure() {
    local program=$1 side=$2 starts=()
    for _ in 1 2 3 4 5; do
        starts+=("$("$linux_build/bench/bench_window_latency" "$program" "${pages[@]}" 2 |
            sed -n 's/^first frame.*: \([0-9.]*\) ms$/\1/p')")
    done
    start=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p)
    key=$("$linux_build/bench/bench_window_latency" "$program" "${pages[@]}" "$presses" |
        sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')
    echo "  $side: start to title $start ms (median of 5), key press to new picture $key ms (median of $presses)"
    eval "start_$side=$start key_$side=$key"
}
echo "at 1280 x 960 on Xvfb, the same run:"
measure "$work/runes-under-wine" wine
measure "$linux_build/runes" linux
printf '  ratio Wine / Linux: start to title %.1f, key press to new picture %.1f\n' \
    "$(echo "$start_wine / $start_linux" | bc -l)" "$(echo "$key_wine / $key_linux" | bc -l)"

# CPU time and wake-ups of the window's process over 10 s at the title page: GetMessage sleeps.
idle() {
    wine "$stage/runes.exe" --clock 12:00:30.00 </dev/null >/dev/null 2>&1 &
    local game=$!
    find_window 20 --name '^Rune Orvex$' >/dev/null
    sleep 1
    local ticks0 switches0 ticks1 switches1
    ticks0=$(awk '{print $14 + $15}' "/proc/$game/stat")
    switches0=$(cat /proc/"$game"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}')
    sleep 10
    ticks1=$(awk '{print $14 + $15}' "/proc/$game/stat")
    switches1=$(cat /proc/"$game"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}')
    echo "  runes.exe under Wine: $((ticks1 - ticks0)) clock ticks of CPU, $((switches1 - switches0)) wake-ups"
    kill "$game"
    wait "$game" 2>/dev/null || true
}
echo "idle 10 s at the title page:"
idle

# Peak memory over a walk to the exit page.
peak() {
    /usr/bin/time -v -o "$work/time" "$@" --window --clock 12:00:30.00 >/dev/null 2>&1 &
    local timed=$!
    local window
    window=$(find_window 20 --name '^Rune Orvex$')
    xdotool windowfocus --sync "$window"
    for key in space space 3 space space space space 7 space; do
        xdotool key "$key"
        sleep 0.2
    done
    wait "$timed" || true
    awk -F': ' '/Maximum resident/ {print $2 " kB"}' "$work/time"
}
echo "peak memory (maximum resident set) over a three-rune reading and the exit page:"
echo "  linux SDL window: $(peak "$linux_build/runes")"
echo "  runes.exe under Wine: $(peak wine "$stage/runes.exe")"
