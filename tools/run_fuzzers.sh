#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given seconds each, each with a corpus of
# its own; the first crash ends the run with the fuzzer's status. Used by `make fuzz`.
set -euo pipefail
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
for target in "${targets[@]}"; do
    corpus="$build/corpus/$(basename "$target")"
    mkdir -p "$corpus"
    echo "== $(basename "$target") for $seconds s"
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
done
