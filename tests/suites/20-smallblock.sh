# The same tests with a list reader that takes 23 bytes at a time, so that
# lines, CRs, Ctrl-Z and 1023-character pieces all meet block edges, both
# where the reader judges sixteen bytes at once and where it takes the last
# few of a block one by one. The build reads the test switches: the tests run
# once on the vector code the processor chooses and once on the generic code.
set -eu
source tests/need.sh
# less for the pause behind a pager; bash and dash are on every Debian.
need_tests less less
test_preset smallblock
echo "--- again on the generic vector code"
KORDANE_TEST_GENERIC=1 ctest --preset smallblock
