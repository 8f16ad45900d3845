#!/usr/bin/env bash
# runes.com's cast and journal under Wine against the Linux build: the same bytes on standard
# output, the same journal lines from a game and from cast, each program's journal listed alike
# by the other. Run by CTest: cast_and_journal.sh RUNES_COM LINUX_RUNES (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine
windows=$1
linux=$2
[ -x "$linux" ] || { echo "FAIL: $linux is not built (make build)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Both programs with the same arguments: the same status and standard output, byte for byte.
same() {
    "$linux" "$@" >linux.out 2>/dev/null
    local linux_status=$?
    wine "$windows" "$@" </dev/null >windows.out 2>/dev/null
    local windows_status=$?
    [ "$linux_status" = "$windows_status" ] ||
        fail "$*: Linux ended with $linux_status, Windows with $windows_status"
    cmp -s linux.out windows.out || fail "$*: the output differs: $(cmp linux.out windows.out)"
}

for clock in 00:00:00.00 12:00:30.00 23:59:59.99; do
    for kind in 1 3 6; do
        same cast "$kind" --clock "$clock"
        same cast "$kind" --clock "$clock" --format json
    done
done
same cast 2
same cast --format xml

# The journal of a game and of cast: the same lines, in a file of each program's.
for program in linux windows; do
    run=("$linux")
    [ "$program" = windows ] && run=(wine "$windows")
    "${run[@]}" --headless --keys '  2  4       ' --clock 12:00:30.00 \
        --journal "$program.json" </dev/null >/dev/null 2>&1
    "${run[@]}" cast 3 --clock 08:15:00.50 --journal "$program.json" </dev/null >/dev/null 2>&1
done
[ -s linux.json ] || fail "the Linux build wrote no journal"
cmp -s linux.json windows.json || fail "the journals differ: $(diff linux.json windows.json | head -4)"
# Each program lists the other's journal as its own.
same journal linux.json
same journal windows.json
same journal missing.json

[ "$failures" = 0 ] || exit 1
echo "cast and journal gave the Linux build's bytes"
