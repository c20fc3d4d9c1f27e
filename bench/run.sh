#!/usr/bin/env bash
# Times kordane against its peers, and kordane-check, on a large synthetic
# list and prints a table of medians, their ratio to the floor (a memchr pass
# over the same bytes) and peak resident memory; then a growth table of
# kordane alone on lists of 100,000, 1,000,000 and 4,000,000 entries. The commands are
# interleaved: each round runs every command once, in a shuffled order, so
# that a burst of load on the machine hits them all alike. Fails when a peer
# finds another number of matches than kordane.
#
#   bash bench/run.sh            # 10 rounds
#   RUNS=20 bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")"
bench=$(pwd)
root=$(cd .. && pwd)
data=$bench/data
runs=${RUNS:-10}
big_entries=2000000
small_entries=4000
growth_entries=(100000 1000000 4000000)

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
(cd "$root" && cmake --preset default >/dev/null &&
    cmake --build --preset default --target kordane kordane-check >/dev/null)
kordane=$root/build/default/kordane
kordane_check=$root/build/default/kordane-check
# The same build with the test switches, for the rows on the generic vector
# code (KORDANE_TEST_GENERIC=1), which a processor without AVX2 runs.
(cd "$root" && cmake -S . -B build/bench-switches -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKORDANE_TEST_SWITCHES=ON >/dev/null && cmake --build build/bench-switches -j8 --target kordane >/dev/null)
generic=(env KORDANE_TEST_GENERIC=1 "$root/build/bench-switches/kordane")

mkdir -p "$data/big" "$data/small"
cc -O2 -o "$data/make_list" make_list.c
cc -O2 -o "$data/memchr_lines" memchr_lines.c
[ -f "$data/big/kordane.txt" ] || "$data/make_list" $big_entries "$data/big/kordane.txt"
[ -f "$data/small/kordane.txt" ] || "$data/make_list" $small_entries "$data/small/kordane.txt"
for entries in "${growth_entries[@]}"; do
    mkdir -p "$data/grow$entries"
    [ -f "$data/grow$entries/kordane.txt" ] || "$data/make_list" "$entries" "$data/grow$entries/kordane.txt"
done

# The peers at their best: byte semantics, no locale.
export LC_ALL=C
# Each selection as kordane words, then the same selection for awk and for
# grep -E, all written for the generated lists (positions from 1 in awk).
selections=(
    "-slt1000 +2"
    "+b"
    "-sv"
    "-sgt0"
    "-a"
)
awk_programs=(
    'substr($0,42,1) ~ /[x?]/ { s = substr($0,60); sub(/^[ \t]+/, "", s); if (s ~ /^[0-9]/ && s + 0 < 1000) print }'
    '{ s = substr($0,60); sub(/^[ \t]*[^ \t\r]*/, "", s); if (index(s, "B")) print }'
    '/Varies/'
    '{ s = substr($0,60); sub(/^[ \t]+/, "", s); if (s ~ /^[0-9]/ && s + 0 > 0) print }'
    'length($0) >= 58 && substr($0,58,1) != "x"'
)
grep_patterns=(
    '^.{41}[x?].{17} *[0-9]{1,3}[^0-9]'
    '^.{59} *[^ ]+ .*B'
    'Varies'
    '^.{59} *[1-9]'
    '^.{57}[^x]'
)

# The commands, one a line: number, label, directory, output (null or pipe),
# words.
# grep's output goes to a pipe, since it stops at its first match when its
# output is /dev/null. Standard input is /dev/null.
commands=$data/commands.tsv
: >"$commands"
add_command() {
    local label=$1 directory=$2 output=$3
    shift 3
    local number
    number=$(wc -l <"$commands")
    printf '%s\t%s\t%s\t%s\t%s\n' "$number" "$label" "$directory" "$output" "$(printf '%q ' "$@")" \
        >>"$commands"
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

add_command "memchr pass" "$data/big" null "$data/memchr_lines" kordane.txt
add_command "cat" "$data/big" null cat kordane.txt
for index in "${!selections[@]}"; do
    read -r -a words <<<"${selections[$index]}"
    awk_program=${awk_programs[$index]}
    pattern=${grep_patterns[$index]}
    expected=$(kordane_count "$data/big" "${words[@]}" nl)
    check_counts "${selections[$index]}" "$expected" \
        "$(line_count "$data/big" mawk "$awk_program" kordane.txt)" \
        "$(line_count "$data/big" gawk "$awk_program" kordane.txt)" \
        "$(line_count "$data/big" grep -E "$pattern" kordane.txt)"
    add_command "kordane ${selections[$index]} nl  ($expected)" "$data/big" null "$kordane" "${words[@]}" nl
    add_command "  mawk" "$data/big" null mawk "$awk_program" kordane.txt
    add_command "  gawk" "$data/big" null gawk "$awk_program" kordane.txt
    add_command "  grep -E" "$data/big" pipe grep -E "$pattern" kordane.txt
done
add_command "kordane -a nl, to a pipe" "$data/big" pipe "$kordane" -a nl
# The keeper's check of the same list: two passes through the reader and one
# over the stored bytes, every line judged.
add_command "kordane-check" "$data/big" null "$kordane_check"
for selection in "${selections[@]}"; do
    read -r -a words <<<"$selection"
    add_command "generic: kordane $selection nl" "$data/big" null "${generic[@]}" "${words[@]}" nl
done
add_command "small: cat" "$data/small" null cat kordane.txt
add_command "small: kordane -slt1000 +2 nl" "$data/small" null "$kordane" -slt1000 +2 nl
for entries in "${growth_entries[@]}"; do
    add_command "grow $entries: memchr pass" "$data/grow$entries" null "$data/memchr_lines" kordane.txt
    add_command "grow $entries: kordane -slt1000 +2 nl" "$data/grow$entries" null "$kordane" -slt1000 +2 nl
    add_command "grow $entries: kordane -a nl" "$data/grow$entries" null "$kordane" -a nl
done

# Rounds: every command once, shuffled; a first round warms the caches and
# is not counted.
times=$data/times.tsv
: >"$times"
run_once() {
    local directory=$1 output=$2 command=$3
    (cd "$directory" && hyperfine -N --style none --runs 1 --output "$output" \
        --export-json "$data/last.json" -- "$command" >/dev/null)
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["times"][0])' \
        "$data/last.json"
}
for round in $(seq 0 "$runs"); do
    while IFS=$'\t' read -r number label directory output command; do
        seconds=$(run_once "$directory" "$output" "$command")
        [ "$round" -eq 0 ] || printf '%s\t%s\n' "$number" "$seconds" >>"$times"
    done < <(shuf "$commands")
done

# Peak resident memory, one run each.
rss=$data/rss.tsv
: >"$rss"
while IFS=$'\t' read -r number label directory output command; do
    eval "words=($command)"
    if [ "$output" = pipe ]; then
        kb=$(cd "$directory" && { /usr/bin/time -f %M "${words[@]}" </dev/null | cat >/dev/null; } 2>&1 | tail -1)
    else
        kb=$(cd "$directory" && /usr/bin/time -f %M "${words[@]}" </dev/null 2>&1 >/dev/null | tail -1)
    fi
    printf '%s\t%s\n' "$number" "$kb" >>"$rss"
done <"$commands"

# Big rows are measured against the memchr pass, small rows against cat of
# the small list, growth rows against the memchr pass of their own list.
python3 - "$commands" "$times" "$rss" <<'PYTHON'
import statistics
import sys

labels = {}
for line in open(sys.argv[1]):
    number, label = line.split("\t")[:2]
    labels[number] = label
times = {}
for line in open(sys.argv[2]):
    number, seconds = line.rstrip("\n").split("\t")
    times.setdefault(number, []).append(float(seconds))
rss = dict(line.rstrip("\n").split("\t") for line in open(sys.argv[3]))
median = {number: statistics.median(values) * 1000 for number, values in times.items()}
by_label = {label: number for number, label in labels.items()}


def floor_of(label):
    if label.startswith("small:"):
        return median[by_label["small: cat"]]
    if label.startswith("grow "):
        return median[by_label[label.split(":")[0] + ": memchr pass"]]
    return median[by_label["memchr pass"]]


def table(numbers, title):
    print(title)
    print("| command                              | median ms |  ratio  | max RSS KB |")
    print("|--------------------------------------|-----------|---------|----------|")
    for number in numbers:
        label = labels[number]
        print("| %-36s | %9.1f | %6.2fx | %8s |" % (label, median[number],
                                                  median[number] / floor_of(label), rss[number]))
    print()


table([number for number in labels if not labels[number].startswith("grow ")], "Rows:")
table([number for number in labels if labels[number].startswith("grow ")], "Growth:")
PYTHON
