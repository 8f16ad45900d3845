#!/usr/bin/env bash
# Every tool answers --help with its usage (status 0, nothing written) and refuses an unknown
# option in one line (status 2). Usage: tool_options_test.sh SOURCE_DIR TOOL_BINARY...
set -uo pipefail
source_dir=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in "$@" "$source_dir"/tools/*.sh; do
    name=$(basename "$tool")
    out=$("$tool" --help 2>&1); status=$?
    [ "$status" -eq 0 ] || fail "$name --help ended with $status"
    grep -qi 'usage' <<<"$out" || fail "$name --help printed no usage: $out"
    [ -z "$(ls -A)" ] || { fail "$name --help wrote $(ls -A)"; rm -rf ./* ./.[!.]*; }
    err=$("$tool" --no-such-option 2>&1 >/dev/null); status=$?
    [ "$status" -eq 2 ] || fail "$name --no-such-option ended with $status"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$name --no-such-option said more than one line: $err"
    [ -z "$(ls -A)" ] || { fail "$name --no-such-option wrote $(ls -A)"; rm -rf ./* ./.[!.]*; }
done
[ "$failures" -eq 0 ] && echo "every tool answers --help and refuses an unknown option"
exit $((failures > 0))
