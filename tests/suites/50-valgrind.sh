# The end-to-end cases once more under valgrind's memcheck, on the release
# build of the first suite: any error or leak gives status 99, which no case
# expects. The 200 MB lists take valgrind about 10 s each; hostile_test.py
# --quick leaves them out when time is short.
set -eu
source tests/need.sh
need_build python3 python3 valgrind valgrind
if [ ! -x build/default/kordane ]; then
    cmake --preset default
    cmake --build --preset default --target kordane
fi
runner="valgrind -q --error-exitcode=99 --leak-check=full"
for script in run_e2e hostile_test terminal_test; do
    echo "--- $script under valgrind"
    python3 tests/e2e/$script.py build/default/kordane --runner "$runner"
done
[ -x build/default/kordane-check ] || cmake --build --preset default --target kordane-check
echo "--- check_e2e under valgrind"
python3 tests/check/check_e2e.py build/default/kordane-check build/default/kordane --runner "$runner"
