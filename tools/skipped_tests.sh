#!/usr/bin/env bash
# Says why each test that the last ctest run skipped was skipped: the last line of the test's
# own output that is not a test framework's banner. Used by `make test` and `make sanitize`.
# In CI (CI=true) every tool a test needs is installed, so a skip there is a failure (status 1);
# so is a missing ctest output or LastTest.log, anywhere.
usage="usage: tools/skipped_tests.sh BUILD_DIR CTEST_OUTPUT_FILE"
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -*) echo "skipped_tests: unknown option '$1'; $usage" >&2; exit 2 ;;
esac
[ $# -eq 2 ] || { echo "skipped_tests: expected two arguments; $usage" >&2; exit 2; }
build=$1 summary=$2
log="$build/Testing/Temporary/LastTest.log"
# Without the run's output there is no telling whether a test skipped, which is no pass.
for file in "$log" "$summary"; do
    [ -f "$file" ] || { echo "skipped_tests: no $file: cannot tell which tests skipped" >&2; exit 1; }
done
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
[ -n "$skipped" ] || exit 0
echo "Why the skipped tests did not run:"
while IFS= read -r name; do
    reason=$(awk -v name="$name" '
        /^[0-9]+\/[0-9]+ Test: / { current = substr($0, index($0, ": ") + 2); reading = 0; next }
        current == name && /^Output:$/ { reading = 1; getline; next }
        current == name && /^<end of output>$/ { reading = 0; next }
        reading && $0 != "" && $0 !~ /^\[/ { last = $0 }
        END { print last }' "$log")
    echo "  $name: ${reason:-(the test said nothing)}"
done <<<"$skipped"
if [ "${CI:-}" = true ]; then
    echo "In CI no test may skip: .ci/run installs what each one needs."
    exit 1
fi
