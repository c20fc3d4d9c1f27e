# Unit and end-to-end tests on the release build.
set -eu
source tests/need.sh
need_tests
test_preset default
