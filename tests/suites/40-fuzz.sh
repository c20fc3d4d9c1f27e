# Builds the libFuzzer targets and runs them side by side, each over its
# committed corpus under fuzz/corpus and then for a fixed number of runs from
# a fixed seed, so that the same code gets the same verdict from run to run:
# a crash, a sanitizer report, a broken property, a timeout or a blown memory
# limit fails the suite. The input that failed stays in
# build/fuzz/findings/TARGET/ and is printed in base64, to be pasted back as a
# regression file of the corpus.
# Fuzzing for longer, with fresh seeds, is fuzz/explore.sh's work.
set -eu
source tests/need.sh
need_build clang++ clang - libclang-rt-14-dev setarch util-linux
cmake --preset fuzz
cmake --build --preset fuzz
# Each target gets about half a minute's runs (they count the corpus's own
# inputs too). The same seed, no reload of the corpus while it runs, no
# address randomisation and no mutation from the values the targets compare
# (pointers among them, which the environment's size moves) make the runs
# the same every time.
declare -A runs=([check]=100000 [fix]=12000 [list]=200000 [mend]=300000 [options]=300000)
seed=1
findings=build/fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=()
for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    names+=("$name")
    # A copy takes the new inputs of this run, so the corpus stays as committed.
    mkdir -p "$work/$name"
    cp "$corpus"* "$work/$name/"
    rm -rf "${findings:?}/$name"
    mkdir -p "$findings/$name"
    (
        status=0
        setarch -R build/fuzz/fuzz/"${name}_fuzz" -seed=$seed -runs="${runs[$name]}" -reload=0 -use_cmp=0 \
            -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$findings/$name/" "$work/$name" \
            >"$work/$name.log" 2>&1 || status=$?
        echo "$status" >"$work/$name.status"
    ) &
done
wait
failed=0
for name in "${names[@]}"; do
    status=$(cat "$work/$name.status")
    echo "--- ${name}_fuzz over fuzz/corpus/$name, then ${runs[$name]} runs from seed $seed"
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$work/$name.log" || true
    if [ "$status" -eq 0 ] && [ -z "$(ls -A "$findings/$name")" ]; then
        continue
    fi
    failed=1
    tail -n 60 "$work/$name.log"
    echo "${name}_fuzz found a fault (status $status)"
    for finding in "$findings/$name"/*; do
        [ -e "$finding" ] || continue
        echo "the input, kept as $finding; add it to the corpus with"
        echo "  base64 -d >fuzz/corpus/$name/NAME <<'END'"
        base64 -w 76 "$finding"
        echo "END"
    done
done
exit "$failed"
