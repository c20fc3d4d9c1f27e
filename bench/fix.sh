#!/usr/bin/env bash
# Times kordane-check --fix and --diff beside a plain check on one large list
# with a fault that --fix mends (a tab before the marks, set where an editor
# shows the marks in their columns) in every tenth entry, and prints the
# medians, their ratio to the check's, and the peak resident memory of each.
# --fix includes the check of the mended list that follows it; each of its
# runs gets a fresh copy.
#
#   bash bench/fix.sh                      # 1,000,000 entries, 10 rounds
#   ENTRIES=4000000 RUNS=5 bash bench/fix.sh
set -euo pipefail
cd "$(dirname "$0")"
bench=$(pwd)
root=$(cd .. && pwd)
data=$bench/data/fix
runs=${RUNS:-10}
entries=${ENTRIES:-1000000}

need_packages=()
command -v hyperfine >/dev/null || need_packages+=(hyperfine)
command -v gawk >/dev/null || need_packages+=(gawk)
command -v cc >/dev/null || need_packages+=(gcc)
[ -x /usr/bin/time ] || need_packages+=(time)
if [ ${#need_packages[@]} -gt 0 ]; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${need_packages[@]}"
fi

(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target kordane-check >/dev/null)
check=$root/build/default/kordane-check

mkdir -p "$data"
cc -O2 -o "$data/make_list" make_list.c
list=$data/faulty-$entries.txt
if [ ! -f "$list" ]; then
    "$data/make_list" "$entries" "$data/plain.txt"
    # Every tenth entry: the blanks between the name and column 1 become a
    # tab and as many blanks as the tab's stop leaves to position 39.
    LC_ALL=C gawk 'entries && ++count % 10 == 0 {
            name = index($0, " ") - 1
            stop = int(name / 8) * 8 + 8
            $0 = substr($0, 1, name) "\t" sprintf("%*s", 39 - stop, "") substr($0, 40)
        }
        /^------/ { entries = 1 }
        { print }' "$data/plain.txt" > "$list"
    rm "$data/plain.txt"
fi
cd "$data"
printf 'list: %d entries, %d bytes, %d mendable lines\n' "$entries" "$(wc -c < "$list")" \
    "$("$check" --diff "$list" | grep -c '^+[^+]' || true)"

hyperfine --runs "$runs" --ignore-failure --style none --export-json "$data/fix.json" \
    -n check "$check $list" \
    -n diff "$check --diff $list" \
    -n fix --prepare "cp $list work.txt" "$check --fix work.txt"
python3 - "$data/fix.json" <<'REPORT'
import json, statistics, sys
results = {run["command"]: statistics.median(run["times"]) for run in json.load(open(sys.argv[1]))["results"]}
for name, median in results.items():
    print("%-5s median %7.1f ms  %.2fx the check" % (name, median * 1000, median / results["check"]))
REPORT

printf '\npeak resident memory (KiB)\n'
for name in check diff fix; do
    case $name in
        check) words=("$list") ;;
        diff) words=(--diff "$list") ;;
        fix) cp "$list" work.txt; words=(--fix work.txt) ;;
    esac
    /usr/bin/time -f "$name %M" "$check" "${words[@]}" >/dev/null 2>/tmp/kordane-fix-time.$$ || true
    tail -1 /tmp/kordane-fix-time.$$
done
rm -f /tmp/kordane-fix-time.$$ work.txt
