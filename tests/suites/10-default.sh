# Unit and end-to-end tests on the release build.
set -eu
# less for the pause behind a pager; bash and dash are on every Debian.
if ! command -v less >/dev/null; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 less
fi
cmake --workflow --preset default
