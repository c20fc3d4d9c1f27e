# The Windows console program, cross-built with MinGW-w64 and run under wine:
# the end-to-end cases and the console cases, expecting every line end of
# both streams as CR LF and otherwise the bytes the Linux build writes.
set -eu
missing=""
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing="$missing g++-mingw-w64-x86-64"
command -v wine >/dev/null || missing="$missing wine"
[ -x /usr/lib/wine/wine64 ] || missing="$missing wine64"
if [ -n "$missing" ]; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
fi

cmake --preset windows >/dev/null
cmake --build --preset windows

# A private prefix, booted once and kept alive by a persistent wineserver,
# so that each case starts in a fraction of a second.
WINEPREFIX=$(mktemp -d)
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p
wineboot >/dev/null 2>&1

status=0
python3 tests/e2e/run_e2e.py build/windows/kordane.exe --runner wine --crlf || status=1
python3 tests/e2e/console_e2e.py build/windows/kordane.exe --runner wine --crlf || status=1
exit $status
