# Fuzzes for longer than suite 40 does, from a fresh seed each run, which the
# suite never runs: bash fuzz/explore.sh [SECONDS [TARGET ...]] gives each
# target (all by default) 600 s. The inputs it grows are kept in
# build/fuzz/explored/TARGET for the next run to go on from. An input that
# breaks a target is printed in base64 and put into fuzz/corpus/TARGET as a
# regression file, to be committed with the mend.
set -eu
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
seconds=${1:-600}
shift $(($# > 0 ? 1 : 0))
[ $# -gt 0 ] || set -- $(basename -a fuzz/corpus/*/)
failed=0
for name in "$@"; do
    findings=build/fuzz/findings/$name
    explored=build/fuzz/explored/$name
    rm -rf "$findings"
    mkdir -p "$findings" "$explored"
    echo "--- ${name}_fuzz for $seconds s"
    status=0
    build/fuzz/fuzz/"${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$explored" "fuzz/corpus/$name" \
        >"$findings.log" 2>&1 || status=$?
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$findings.log" || true
    [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ] || continue
    failed=1
    tail -n 60 "$findings.log"
    for finding in "$findings"/*; do
        [ -e "$finding" ] || continue
        cp "$finding" "fuzz/corpus/$name/"
        echo "${name}_fuzz broke on fuzz/corpus/$name/$(basename "$finding"), in base64:"
        base64 -w 76 "$finding"
    done
done
exit "$failed"
