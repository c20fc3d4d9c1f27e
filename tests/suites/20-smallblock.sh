# The same tests with a list reader that takes 23 bytes at a time, so that
# lines, CRs, Ctrl-Z and 1023-character pieces all meet block edges, both
# where the reader judges sixteen bytes at once and where it takes the last
# few of a block one by one. The build reads the test switches: the tests run
# once on the vector code the processor chooses and once on the generic code.
# Blocks of 23 bytes hold no entry line, so the fast path judges none there:
# the end-to-end tests run a third time on the generic code with blocks of
# 4096 bytes, where it judges nearly every line (the unit tests choose their
# block sizes themselves and are left out).
set -eu
source tests/need.sh
# less for the pause behind a pager; bash and dash are on every Debian.
need_tests less less
test_preset smallblock
echo "--- again on the generic vector code"
KORDANE_TEST_GENERIC=1 ctest --preset smallblock
echo "--- the end-to-end tests on the generic vector code with blocks that hold whole lines"
KORDANE_TEST_GENERIC=1 KORDANE_TEST_BLOCK=4096 ctest --preset smallblock -E '[.]'
