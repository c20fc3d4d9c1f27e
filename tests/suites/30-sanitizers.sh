# Every unit and end-to-end test under AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run.
set -eu
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --workflow --preset asan
