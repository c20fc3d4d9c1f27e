# Every unit and end-to-end test under AddressSanitizer and
# UndefinedBehaviorSanitizer. The asan test preset sets abort_on_error for
# both, so that any report ends the program by SIGABRT: a UBSan report would
# otherwise exit with 1, the status of the usage screen.
set -eu
# less for the pause behind a pager; bash and dash are on every Debian.
if ! command -v less >/dev/null; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 less
fi
cmake --workflow --preset asan
