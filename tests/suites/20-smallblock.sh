# The same tests with a list reader that takes 7 bytes at a time, so that
# lines, CRs, Ctrl-Z and 1023-character pieces all meet block edges.
set -eu
cmake --workflow --preset smallblock
