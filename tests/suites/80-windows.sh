# The Windows console program, cross-built with MinGW-w64 and run under wine:
# the end-to-end cases and the console cases, expecting every line end of
# both streams as CR LF and otherwise the bytes the Linux build writes; the
# wait of a program alone on its console, as after a double click. Then
# the zip: what it holds, the same bytes from a second build, and the program
# run from its unpacked form on the sample list beside it, against the Linux
# build's report.
set -eu
source tests/need.sh
need_build python3 python3 x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64 \
    wine wine /usr/lib/wine/wine64 wine64 groff groff-base unzip unzip

cmake --preset windows >/dev/null
cmake --build --preset windows
if [ ! -x build/default/kordane ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target kordane
fi

# A private prefix, booted once and kept alive by a persistent wineserver,
# so that each case starts in a fraction of a second.
WINEPREFIX=$(mktemp -d)
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
scratch=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX" "$scratch"' EXIT
wineserver -p
wineboot >/dev/null 2>&1

status=0
python3 tests/e2e/run_e2e.py build/windows/kordane.exe --runner wine --crlf || status=1
python3 tests/e2e/console_e2e.py build/windows/kordane.exe --runner wine --crlf || status=1
python3 tests/e2e/habits_test.py build/windows/kordane.exe --runner wine --crlf || status=1
python3 tests/check/check_e2e.py build/windows/kordane-check.exe build/windows/kordane.exe \
    --runner wine --crlf || status=1
python3 tests/e2e/lone_console_test.py build/windows/kordane.exe build/windows/kordane-check.exe \
    --runner wine || status=1

fail() {
    echo "FAIL $*"
    status=1
}

# A path typed with backslashes reaches a SARIF log as the URI a
# code-scanning service maps onto the repository: parted by '/'.
mkdir -p "$scratch/sarif/lists"
cp examples/faulty.txt "$scratch/sarif/lists/"
windows_check=$PWD/build/windows/kordane-check.exe
uri=$(cd "$scratch/sarif" && timeout 60 wine "$windows_check" -q \
    -f sarif 'lists\faulty.txt' </dev/null | grep -o '"uri": "[^"]*"' | sort -u) || true
[ "$uri" = '"uri": "lists/faulty.txt"' ] || fail "kordane-check.exe -f sarif names lists\\faulty.txt as $uri"

version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
zip=build/windows/kordane-$version-win64.zip
rm -f "$zip"
(cd build/windows && cpack >/dev/null)
# Every file the zip holds, all in one folder named as the zip is, one a
# line, sorted.
folder=kordane-$version-win64
expected_files=$(sed "s|^|$folder/|" <<'EOF_FILES' | sort
LICENSE.txt
README.txt
faulty.txt
kordane-check-manual.txt
kordane-check.exe
kordane-manual.txt
kordane.exe
kordane.txt
EOF_FILES
)
files=$(unzip -Z1 "$zip" | sort)
[ "$files" = "$expected_files" ] || fail "$zip holds:
$files"

# The same commit, built and packed again later, gives the same bytes: the
# members are dated by the commit, and the programs carry no link time.
cp "$zip" "$scratch/first.zip"
sleep 1
touch src/control/main.cpp src/check/check_main.cpp man/* packaging/README-windows.txt LICENSE
cmake --build --preset windows >/dev/null
(cd build/windows && cpack >/dev/null)
cmp -s "$zip" "$scratch/first.zip" || fail "a second build and cpack run made another $zip"

unzip -q "$zip" -d "$scratch/zip"
unpacked=$scratch/zip/$folder
for program in kordane kordane-check; do
    x86_64-w64-mingw32-objdump -h "$unpacked/$program.exe" | grep -q debug &&
        fail "$program.exe in $zip is not stripped"
    x86_64-w64-mingw32-nm "build/windows/$program.exe" | grep -q ' __stack_chk_fail$' ||
        fail "$program.exe was built without the stack protector"
done
cmp -s "$unpacked/kordane.txt" examples/kordane.txt || fail "kordane.txt in $zip is not the sample"
sed 's/$/\r/' packaging/README-windows.txt | cmp -s - "$unpacked/README.txt" ||
    fail "README.txt in $zip is not packaging/README-windows.txt with CR LF"
grep -qi 'cmake' "$unpacked/README.txt" && fail "README.txt in $zip speaks of CMake"
# The manuals as bare text: no overstrike, no escape, no byte below 20h but
# tab, CR and LF, no Unix path or shell example, and no manual section: the
# heading names the page alone, and a page names the other by its file.
for page in kordane kordane-check; do
    manual=$unpacked/$page-manual.txt
    head -n 1 "$manual" | grep -qi "^$page  .* General Commands Manual " || fail "$page-manual.txt is no manual"
    grep -q -e 'BSD' -e '[a-z](1)' "$manual" && fail "$page-manual.txt names BSD or a manual section"
    grep -q 'kordane.*-manual\.txt' "$manual" || fail "$page-manual.txt names the other page's file"
    LC_ALL=C grep -qP '[\x00-\x08\x0b\x0c\x0e-\x1f]' "$manual" && fail "$page-manual.txt holds control bytes"
    grep -q -e '/usr/' -e '/dev/null' -e '\$ ' "$manual" && fail "$page-manual.txt holds Unix paths or prompts"
done

(cd examples && ../build/default/kordane -slt1000 +2 </dev/null | sed 's/$/\r/') >"$scratch/expected"
(cd "$unpacked" && timeout 60 wine kordane.exe -slt1000 +2 </dev/null >"$scratch/out") ||
    fail "kordane.exe from $zip ended with status $?"
cmp -s "$scratch/expected" "$scratch/out" || {
    diff "$scratch/expected" "$scratch/out" | head -n 20
    fail "kordane.exe from $zip prints another report on its sample list"
}
[ $status -eq 0 ] && echo "$(basename "$zip"): contents and a run from the unpacked zip as expected"
exit $status
