# Every unit and end-to-end test under AddressSanitizer and
# UndefinedBehaviorSanitizer. The asan test preset sets abort_on_error for
# both, so that any report ends the program by SIGABRT: a UBSan report would
# otherwise exit with 1, the status of the usage screen. The tests run once
# on the vector code the processor chooses and once on the generic code.
set -eu
source tests/need.sh
# less for the pause behind a pager; bash and dash are on every Debian.
need_tests less less clang++ clang - libclang-rt-14-dev
test_preset asan
echo "--- again on the generic vector code"
KORDANE_TEST_GENERIC=1 ctest --preset asan
