# Every manual page under man/ passes mandoc's lint and groff's warnings
# without a word, and names the package and its version in its footer. Whether the pages named under SEE ALSO are installed is a
# matter of the machine, not of the page, so mandoc's notes on that are left
# out. The example runs of README.md and kordane-check's manual print the
# text they show.
set -eu
source tests/need.sh
need mandoc mandoc groff groff-base
status=0
version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
for page in man/*.[1-9]; do
    if ! grep -qx ".Os kordane $version" "$page"; then
        echo "$page: its .Os line does not read 'kordane $version'"
        status=1
    fi
    lint=$(mandoc -Tlint -W style "$page" 2>&1 |
        grep -v -e 'referenced manual not found' -e 'mandoc.db lacks') || true
    groff_warnings=$(groff -ww -z -mandoc "$page" 2>&1) || true
    if [ -n "$lint$groff_warnings" ]; then
        printf '%s\n' "$lint" "$groff_warnings"
        status=1
    else
        echo "$page: no warnings"
    fi
done
# The example runs that README.md and kordane-check's manual show, run on a
# copy of the sample and compared with what the program prints.
need python3 python3
cmake --preset default >/dev/null
cmake --build --preset default --target kordane-check >/dev/null
python3 tests/check/doc_examples.py build/default/kordane-check || status=1
exit $status
