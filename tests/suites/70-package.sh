# Builds the Debian package and the tarball, checks what the package holds
# and says about itself, has lintian and hardening-check judge it, makes it
# a second time and expects the same bytes, unpacks it into a scratch root,
# runs the program from there once and tries the completion it ships.
set -eu
source tests/need.sh
need_build dpkg-shlibdeps dpkg-dev lintian lintian hardening-check devscripts \
    zsh zsh fish fish

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >/dev/null
rm -f "$build"/kordane_*.deb "$build"/kordane-*.tar.gz
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/kordane_*.deb)
tarball=$(ls "$build"/kordane-*.tar.gz)

fail() {
    echo "FAIL $*"
    exit 1
}

# Every file the package holds, one a line, sorted.
expected_files=$(sort <<'EOF_FILES'
./usr/bin/kordane
./usr/bin/kordane-check
./usr/share/bash-completion/completions/kordane
./usr/share/bash-completion/completions/kordane-check
./usr/share/doc/kordane/README.md.gz
./usr/share/doc/kordane/changelog.gz
./usr/share/doc/kordane/copyright
./usr/share/doc/kordane/faulty.txt
./usr/share/doc/kordane/kordane.txt
./usr/share/man/man1/kordane-check.1.gz
./usr/share/man/man1/kordane.1.gz
./usr/share/fish/vendor_completions.d/kordane.fish
./usr/share/fish/vendor_completions.d/kordane-check.fish
./usr/share/zsh/vendor-completions/_kordane
./usr/share/zsh/vendor-completions/_kordane-check
EOF_FILES
)
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
[ "$files" = "$expected_files" ] || fail "$deb holds:
$files"
# The tarball holds the same tree under its own top directory instead of /usr.
tar_files=$(tar -tzf "$tarball" | grep -v '/$' | sed 's|^[^/]*/|./usr/|' | sort)
[ "$tar_files" = "$expected_files" ] || fail "$tarball holds:
$tar_files"

version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
for field in "Package: kordane" "Version: $version" "Section: utils"; do
    dpkg-deb --field "$deb" | grep -qx "$field" || fail "$deb lacks '$field'"
done
for field in Maintainer Description Depends; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "$deb has no $field"
done

# Errors, warnings and the notes on hardening fail; the rest is shown.
findings=$(lintian -I -E --pedantic "$deb" 2>/dev/null) || true
[ -n "$findings" ] && printf '%s\n' "$findings"
if printf '%s\n' "$findings" | grep -qE '^[EW]: |hardening'; then
    fail "lintian finds fault with $deb"
fi

# Both programs as distributions harden theirs. Debian 12's C start-up
# files carry no control-flow marks, so the linker leaves them off every
# program, ours too, and forcing them would claim them for code that lacks
# them; that the compiler put them into our own code is checked instead.
hardening=$(hardening-check --nocfprotection "$build/kordane" "$build/kordane-check") ||
    fail "hardening-check:
$hardening"
printf '%s\n' "$hardening" | grep ': no' | grep -vq '(ignored)$' && fail "hardening-check:
$hardening"
for program in kordane kordane-check; do
    objdump -d --no-show-raw-insn "$build/$program" | grep -A1 '<main>:$' | grep -q endbr64 ||
        fail "$program was built without -fcf-protection"
done

# The same commit, packaged again later, gives the same bytes.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$deb" "$scratch/first.deb"
sleep 1
touch README.md completion/* man/*
(cd "$build" && cpack -G DEB >/dev/null)
cmp -s "$deb" "$scratch/first.deb" || fail "a second cpack run made another $deb"

dpkg -x "$deb" "$scratch/root"
mkdir "$scratch/run"
printf 'Preamble\n------\n' >"$scratch/run/kordane.txt"
(cd "$scratch/run" && timeout 10 "$scratch/root/usr/bin/kordane" nl </dev/null >"$scratch/out")
printf 'KORDANE V%s\n\n' "$version" >"$scratch/banner"
cmp -n "$(wc -c <"$scratch/banner")" "$scratch/banner" "$scratch/out" ||
    fail "the installed kordane does not begin with the banner"
bash tests/completion/completion_test.sh "$scratch/root/usr/share" || fail "the completion in $deb"
# The installed README begins by saying where the lists lie, and its first
# command runs there as it says.
doc=$scratch/root/usr/share/doc/kordane
gzip -dc "$doc/README.md.gz" | sed -n 3,4p | grep -q 'faulty list `faulty.txt`$' ||
    fail "the installed README does not say where the lists lie"
(cd "$doc" && timeout 10 "$scratch/root/usr/bin/kordane" -slt1000 +2 </dev/null) |
    grep -qx 'Total of 7 matches found' || fail "kordane -slt1000 +2 in $doc"
echo "$(basename "$deb") and $(basename "$tarball"): contents, fields, lintian, hardening, the same bytes twice, a run and completion as expected"
