# Every manual page under man/ passes mandoc's lint and groff's warnings
# without a word. Whether the pages named under SEE ALSO are installed is a
# matter of the machine, not of the page, so mandoc's notes on that are left
# out.
set -eu
source tests/need.sh
need mandoc mandoc groff groff-base
status=0
for page in man/*.[1-9]; do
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
exit $status
