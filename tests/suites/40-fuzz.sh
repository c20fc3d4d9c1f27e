# Builds the libFuzzer targets and runs each about a minute from a fresh copy
# of its seed corpus; a crash, a sanitizer report, a broken property, a
# timeout or a blown memory limit fails the suite.
set -eu
source tests/need.sh
need_build clang++ clang - libclang-rt-14-dev
cmake --preset fuzz
cmake --build --preset fuzz
seconds=${KORDANE_FUZZ_SECONDS:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    mkdir -p "$work/$name" "$work/$name-findings"
    cp "$corpus"* "$work/$name/"
    echo "--- ${name}_fuzz for $seconds s"
    status=0
    build/fuzz/fuzz/"${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$name-findings/" "$work/$name" \
        >"$work/$name.log" 2>&1 || status=$?
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$work/$name.log" || true
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/$name-findings")" ]; then
        tail -n 60 "$work/$name.log"
        echo "${name}_fuzz found a fault (status $status); the input, byte by byte:"
        for finding in "$work/$name-findings"/*; do
            [ -e "$finding" ] && od -c "$finding" | head -n 20
        done
        exit 1
    fi
done
