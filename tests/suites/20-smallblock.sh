# The same tests with a list reader that takes 23 bytes at a time, so that
# lines, CRs, Ctrl-Z and 1023-character pieces all meet block edges, both
# where the reader judges sixteen bytes at once and where it takes the last
# few of a block one by one.
set -eu
# less for the pause behind a pager; bash and dash are on every Debian.
if ! command -v less >/dev/null; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 less
fi
cmake --workflow --preset smallblock
