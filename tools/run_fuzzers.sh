#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given seconds, all side by side, each with
# a corpus and a log of its own; the run fails when any target found a fault, and says which.
# Used by `make fuzz`.
set -uo pipefail
usage="usage: tools/run_fuzzers.sh BUILD_DIR SECONDS"
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -*) echo "run_fuzzers: unknown option '$1'; $usage" >&2; exit 2 ;;
esac
[ $# -eq 2 ] || { echo "run_fuzzers: expected two arguments; $usage" >&2; exit 2; }
build=$1 seconds=$2
shopt -s nullglob
targets=("$build"/*_fuzz)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build"; exit 1; }
pids=()
for target in "${targets[@]}"; do
    name=$(basename "$target")
    mkdir -p "$build/corpus/$name"
    echo "== $name for $seconds s (log: $build/$name.log)"
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$build/corpus/$name" \
        >"$build/$name.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    name=$(basename "${targets[$i]}")
    if wait "${pids[$i]}"; then
        echo "== $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log")"
    else
        status=1
        echo "== $name found a fault; the end of its log:"
        tail -n 40 "$build/$name.log"
    fi
done
exit $status
