# The end-to-end cases once more under valgrind's memcheck, on the release
# build of the first suite: any error or leak gives status 99, which no case
# expects. The scripts run side by side, and the three long ones run their
# cases as many at a time as there are processors; each script's report is
# shown whole once it ends. The 200 MB lists take valgrind about 10 s each;
# hostile_test.py --quick leaves them out when time is short.
set -eu
source tests/need.sh
need_build python3 python3 valgrind valgrind
if [ ! -x build/default/kordane ] || [ ! -x build/default/kordane-check ]; then
    cmake --preset default
    cmake --build --preset default --target kordane kordane-check
fi
runner="valgrind -q --error-exitcode=99 --leak-check=full"
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start() {
    local name=$1
    shift
    (
        begun=$(date +%s)
        status=0
        python3 "$@" --runner "$runner" >"$work/$name.log" 2>&1 || status=$?
        echo "$status $(($(date +%s) - begun))" >"$work/$name.status"
    ) &
}
start check_e2e tests/check/check_e2e.py build/default/kordane-check build/default/kordane --jobs "$jobs"
start hostile_test tests/e2e/hostile_test.py build/default/kordane --jobs "$jobs"
start run_e2e tests/e2e/run_e2e.py build/default/kordane --jobs "$jobs"
start terminal_test tests/e2e/terminal_test.py build/default/kordane
wait
failed=0
for name in run_e2e hostile_test terminal_test check_e2e; do
    read -r status seconds <"$work/$name.status"
    echo "--- $name under valgrind, $seconds s"
    cat "$work/$name.log"
    [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
