#!/usr/bin/env bash
# Whole-process cost of a headless run of 10,000 key presses without snapshots: CPU time and
# peak memory as /usr/bin/time -v reports them. Run: bench/headless_run.sh [build/runes]
set -euo pipefail
binary=${1:-build/runes}
# Every menu entry in turn, each with enough keys to see all its pages through.
cycle='1 2  3    4       5  6  9 '
keys=''
while [ ${#keys} -lt 9997 ]; do keys+=$cycle; done
keys=${keys:0:9997}
# Whatever page the cut left us on, three 7s reach the exit page and end the run.
keys+='777'
/usr/bin/time -v "$binary" --headless --keys "$keys" --clock 12:00:30.00 2>&1 >/dev/null |
  grep -E 'Exit status|User time|System time|Maximum resident|Elapsed' || true
