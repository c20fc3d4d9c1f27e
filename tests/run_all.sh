#!/usr/bin/env bash
# Runs every test suite of kordane, one script each under tests/suites, in the
# order of their numbers. Each suite installs what it needs that a fresh
# machine lacks. Prints the time of each and fails if any fails.
set -u
cd "$(dirname "$0")/.."
passed=0
failed=0
for suite in tests/suites/*.sh; do
    name=$(basename "$suite" .sh)
    echo "=== suite $name"
    start=$(date +%s)
    if bash "$suite"; then
        passed=$((passed + 1))
        verdict=passed
    else
        failed=$((failed + 1))
        verdict=FAILED
    fi
    echo "=== suite $name $verdict in $(($(date +%s) - start)) s"
done
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
