#!/usr/bin/env bash
# Whole-process cost of headless runs: CPU time and peak memory as /usr/bin/time -v reports them,
# for 10,000 keys through --keys and for 1,000 and 1,000,000 keys through --keys-file (a file,
# then a pipe), whose memory must not grow with the script's length; then 1,000 keys with a
# snapshot at every wait, at the screen's size and at 1280 x 960, and the pictures' mean size.
# Run: bench/headless_run.sh [build/runes]
set -euo pipefail
binary=${1:-build/runes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every menu entry in turn, each with enough keys to see all its pages through: 25 keys a line.
cycle='1 2  3    4       5  6  9 '
# Ten keys finish any page, leaving the menu or the invalid-selection page; from either, three
# 7s reach the exit page and end the run: 25 keys more.
ending="$(printf '%22s' '')777"

# A script of $1 keys, one cycle to a line, that ends on the exit page.
script_of() {
    yes "$cycle" | head -n $(($1 / 25 - 1)) || true
    printf '%s\n' "$ending"
}

# Standard input goes on to the program.
measure() {
    local what=$1
    shift
    echo "== $what"
    /usr/bin/time -v "$@" 2>&1 >/dev/null |
        grep -E 'Exit status|User time|System time|Maximum resident|Elapsed' || true
}

keys=$(script_of 10000 | tr -d '\n')
measure "10,000 keys through --keys" \
    "$binary" --headless --keys "$keys" --clock 12:00:30.00 </dev/null
script_of 1000 >"$work/thousand.txt"
measure "1,000 keys through --keys-file" \
    "$binary" --headless --keys-file "$work/thousand.txt" --clock 12:00:30.00 </dev/null
script_of 1000000 >"$work/million.txt"
measure "1,000,000 keys through --keys-file" \
    "$binary" --headless --keys-file "$work/million.txt" --clock 12:00:30.00 </dev/null
script_of 1000000 | measure "1,000,000 keys through --keys-file - from a pipe" \
    "$binary" --headless --keys-file - --clock 12:00:30.00
for size in "" 1280x960; do
    rm -rf "$work/shots"
    measure "1,000 keys through --keys-file, snapshots ${size:-640x350}" \
        "$binary" --headless --keys-file "$work/thousand.txt" --clock 12:00:30.00 \
        --snapshots "$work/shots" ${size:+--snapshot-size "$size"} </dev/null
    find "$work/shots" -name '*.png' -printf '%s\n' |
        awk '{ bytes += $1; n++ } END { printf "\tMean snapshot: %.0f bytes of %d\n", bytes / n, n }'
done
