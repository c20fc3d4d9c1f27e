#!/usr/bin/env bash
# Times kordane against its peers on a large synthetic list, side by side in
# one run, and prints a table of medians, their ratio to the floor (a memchr
# pass over the same bytes, measured in the same run) and peak resident
# memory. Fails when a peer finds another number of matches than kordane.
#
#   bash bench/run.sh            # 10 runs a command
#   RUNS=20 bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")"
bench=$(pwd)
root=$(cd .. && pwd)
data=$bench/data
runs=${RUNS:-10}
big_entries=2000000
small_entries=4000

need_packages=()
command -v hyperfine >/dev/null || need_packages+=(hyperfine)
command -v gawk >/dev/null || need_packages+=(gawk)
command -v mawk >/dev/null || need_packages+=(mawk)
command -v cc >/dev/null || need_packages+=(gcc)
[ -x /usr/bin/time ] || need_packages+=(time)
if [ ${#need_packages[@]} -gt 0 ]; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${need_packages[@]}"
fi

# The shipped build: the default preset, Release (-O3), as the packages are built.
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target kordane >/dev/null)
kordane=$root/build/default/kordane

mkdir -p "$data/big" "$data/small"
cc -O2 -o "$data/make_list" make_list.c
cc -O2 -o "$data/memchr_lines" memchr_lines.c
[ -f "$data/big/kordane.txt" ] || "$data/make_list" $big_entries "$data/big/kordane.txt"
[ -f "$data/small/kordane.txt" ] || "$data/make_list" $small_entries "$data/small/kordane.txt"

# The peers at their best: byte semantics, no locale.
export LC_ALL=C
# Each selection as kordane words, then the same selection for awk and for
# grep -E, all written for the generated lists (positions from 1 in awk).
selections=(
    "-slt1000 +2"
    "+b"
    "-sv"
    "-a"
)
awk_programs=(
    'substr($0,42,1) ~ /[x?]/ { s = substr($0,60); sub(/^[ \t]+/, "", s); if (s ~ /^[0-9]/ && s + 0 < 1000) print }'
    '{ s = substr($0,60); sub(/^[ \t]*[^ \t\r]*/, "", s); if (index(s, "B")) print }'
    '/Varies/'
    'length($0) >= 58 && substr($0,58,1) != "x"'
)
grep_patterns=(
    '^.{41}[x?].{17} *[0-9]{1,3}[^0-9]'
    '^.{59} *[^ ]+ .*B'
    'Varies'
    '^.{57}[^x]'
)

results=$data/results.tsv
: >"$results"

# Times one command in a directory; grep goes to a pipe, since it stops at
# its first match when its output is /dev/null. Standard input is /dev/null.
time_command() {
    local label=$1 directory=$2 output=$3
    shift 3
    local json=$data/last.json
    (cd "$directory" && hyperfine -N --style none --warmup 3 --runs "$runs" --output "$output" \
        --export-json "$json" -- "$(printf '%q ' "$@")" >/dev/null)
    local median
    median=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json")
    local rss
    if [ "$output" = pipe ]; then
        rss=$(cd "$directory" && { /usr/bin/time -f %M "$@" </dev/null | cat >/dev/null; } 2>&1 | tail -1)
    else
        rss=$(cd "$directory" && /usr/bin/time -f %M "$@" </dev/null 2>&1 >/dev/null | tail -1)
    fi
    printf '%s\t%s\t%s\n' "$label" "$median" "$rss" >>"$results"
}

# The number of matches: kordane's total line, or the lines a peer prints.
kordane_count() {
    (cd "$1" && shift && "$kordane" "$@" </dev/null | sed -n 's/^Total of \([0-9]*\) match.*/\1/p')
}
line_count() {
    (cd "$1" && shift && "$@" </dev/null | wc -l)
}

check_counts() {
    local selection=$1 expected=$2 name count
    shift 2
    for name in mawk gawk grep; do
        count=$1
        shift
        if [ "$count" != "$expected" ]; then
            echo "bench: $name finds $count matches for '$selection', kordane $expected" >&2
            exit 1
        fi
    done
}

time_command "memchr pass" "$data/big" null "$data/memchr_lines" kordane.txt
time_command "cat" "$data/big" null cat kordane.txt
for index in "${!selections[@]}"; do
    read -r -a words <<<"${selections[$index]}"
    awk_program=${awk_programs[$index]}
    pattern=${grep_patterns[$index]}
    expected=$(kordane_count "$data/big" "${words[@]}" nl)
    check_counts "${selections[$index]}" "$expected" \
        "$(line_count "$data/big" mawk "$awk_program" kordane.txt)" \
        "$(line_count "$data/big" gawk "$awk_program" kordane.txt)" \
        "$(line_count "$data/big" grep -E "$pattern" kordane.txt)"
    time_command "kordane ${selections[$index]} nl  ($expected)" "$data/big" null "$kordane" "${words[@]}" nl
    time_command "  mawk" "$data/big" null mawk "$awk_program" kordane.txt
    time_command "  gawk" "$data/big" null gawk "$awk_program" kordane.txt
    time_command "  grep -E" "$data/big" pipe grep -E "$pattern" kordane.txt
done
time_command "small: cat" "$data/small" null cat kordane.txt
time_command "small: kordane -slt1000 +2 nl" "$data/small" null "$kordane" -slt1000 +2 nl

# Big rows are measured against the memchr pass, small rows against cat of
# the small list.
awk -F '\t' '
    NR == 1 { floor = $2 }
    $1 == "small: cat" { floor = $2 }
    { printf "| %-36s | %9.1f | %6.2fx | %8d |\n", $1, $2 * 1000, $2 / floor, $3 }
' "$results" | {
    echo "| command                              | median ms |  ratio  | max RSS KB |"
    echo "|--------------------------------------|-----------|---------|----------|"
    cat
}
