# The manual page passes mandoc's lint and groff's warnings without a word.
set -eu
missing=""
command -v mandoc >/dev/null || missing="$missing mandoc"
command -v groff >/dev/null || missing="$missing groff-base"
if [ -n "$missing" ]; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
fi
lint=$(mandoc -Tlint -W style man/kordane.1 2>&1) || true
groff_warnings=$(groff -ww -z -mandoc man/kordane.1 2>&1) || true
if [ -n "$lint$groff_warnings" ]; then
    printf '%s\n' "$lint" "$groff_warnings"
    exit 1
fi
check=$(mandoc -Tlint -W style man/kordane-check.1 2>&1; groff -ww -z -mandoc man/kordane-check.1 2>&1) || true; [ -z "$check" ] || { printf '%s\n' "$check"; exit 1; }
echo "man/kordane.1: no warnings"
