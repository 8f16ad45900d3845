#!/usr/bin/env bash
# Runs a Windows program under Wine in the run's prefix, with Wine's own lines left out of its
# output: in_wine.sh PROGRAM ARGUMENTS... Run by CTest for the Windows unit tests.
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine
# Through files: a process Wine starts and keeps must not hold CTest's output open.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$@" </dev/null >"$out" 2>"$err"
status=$?
cat "$out"
wine_lines <"$err" >&2
exit $status
