#!/usr/bin/env bash
# tools/skipped_tests.sh against small ctest outputs: it says why a test skipped, fails on a skip
# only in CI, and fails whenever it cannot tell, its files missing. Usage: skipped_tests_test.sh
# SOURCE_DIR
set -uo pipefail
check=$1/tools/skipped_tests.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/build/Testing/Temporary"
log=$work/build/Testing/Temporary/LastTest.log
printf '1/2 Test: window_on_xvfb\nOutput:\n----\n[xvfb] starting\nno Xvfb (apt-get install xvfb)\n<end of output>\n' >"$log"
printf '    1 - window_on_xvfb (Skipped)\n' >"$work/skipped.txt"
printf '100%% tests passed, 0 tests failed out of 2\n' >"$work/none.txt"

# CI, summary, whether the log is there, the status, and what the output must hold.
while IFS='|' read -r ci summary with_log status says; do
    [ "$with_log" = yes ] || mv "$log" "$log.away"
    out=$(CI=$ci "$check" "$work/build" "$work/$summary" 2>&1); got=$?
    [ "$with_log" = yes ] || mv "$log.away" "$log"
    case_name="CI=$ci $summary log=$with_log"
    [ "$got" -eq "$status" ] || fail "$case_name: status $got, not $status: $out"
    grep -qF -- "$says" <<<"$out" || fail "$case_name: no '$says' in: $out"
done <<'CASES'
|skipped.txt|yes|0|window_on_xvfb: no Xvfb (apt-get install xvfb)
true|skipped.txt|yes|1|In CI no test may skip
true|none.txt|yes|0|
|none.txt|no|1|cannot tell which tests skipped
true|skipped.txt|no|1|cannot tell which tests skipped
|missing.txt|yes|1|cannot tell which tests skipped
CASES
[ "$failures" -eq 0 ] && echo "skipped_tests.sh says why, fails in CI and fails when it cannot tell"
exit $((failures > 0))
