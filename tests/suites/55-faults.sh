# kordane-check --fix and both programs under the faults of a shared
# machine, on the release build: other writers stopped part way through a
# mend, a directory swapped for a link, hard links, another user's run on a
# group's list, extended attributes and ACLs, signals, a reader that goes
# away, closed standard descriptors and files that are no list. The cases
# that need another user or a mount run as root and are skipped elsewhere.
set -eu
source tests/need.sh
need_build python3 python3 setfacl acl setpriv util-linux unshare util-linux
cmake --preset default >/dev/null
cmake --build --preset default --target kordane kordane-check
python3 tests/check/fault_e2e.py build/default/kordane-check build/default/kordane
