# The release build under qemu's user-mode emulation of processors that lack
# some of what the AVX2 way is compiled for (AVX2 itself, BMI1, BMI2), one
# that has it all, and one from before AVX: on a list long enough for the
# fast path, each query must print what the native run prints, byte for
# byte, with the same status. A processor that lacks a feature must get the
# generic way, not an illegal instruction. (AVX2 and BMI2 without BMI1 is
# left out: there the C library's own AVX2 code, which asks for BMI2 alone,
# fails in every program.)
set -eu
source tests/need.sh
if [ "$(uname -m)" != x86_64 ]; then
    echo "skipped: the processor table needs an x86-64 machine"
    exit 0
fi
need_build
if ! (need qemu-x86_64 qemu-user); then
    echo "skipped: qemu-user (qemu-x86_64) cannot be installed here"
    exit 0
fi
if [ ! -x build/default/kordane ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target kordane
fi
kordane=$PWD/build/default/kordane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/make_list" bench/make_list.c
# 20,000 entries, 1.4 MB: many blocks of the fast path.
"$work/make_list" 20000 "$work/kordane.txt"
cd "$work"

status=0
for query in "nl" "-slt1000 +2 nl" "+b" "-sv nl" "-so -b +2" "-sgt0 nl" "-a nl" "+pd -lo nl"; do
    # shellcheck disable=SC2086 # the query is several words
    "$kordane" $query </dev/null >native.out 2>native.err && native=0 || native=$?
    for cpu in max,-bmi1,-bmi2 max,-bmi2 max,-avx2 Haswell Nehalem; do
        # shellcheck disable=SC2086
        qemu-x86_64 -cpu "$cpu" "$kordane" $query </dev/null >emulated.out 2>qemu.err &&
            emulated=0 || emulated=$?
        # qemu warns of the features of a model that it cannot emulate.
        grep -v '^qemu-x86_64: warning: ' qemu.err >emulated.err || true
        if [ "$emulated" != "$native" ] || ! cmp -s native.out emulated.out ||
            ! cmp -s native.err emulated.err; then
            echo "FAIL -cpu $cpu: kordane $query gives status $emulated (native $native)," \
                "$(wc -c <emulated.out) bytes on stdout (native $(wc -c <native.out))"
            diff native.out emulated.out | head -5
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "every emulated processor printed what the native run printed"
exit $status
