# Builds the Debian package and the tarball, checks what the package holds and
# says about itself, unpacks it into a scratch root and runs the program from
# there once.
set -eu
missing=""
command -v dpkg-shlibdeps >/dev/null || missing="$missing dpkg-dev"
if [ -n "$missing" ]; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
fi

build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 >/dev/null
rm -f "$build"/kordane_* "$build"/kordane-*
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/kordane_*.deb)
tarball=$(ls "$build"/kordane-*.tar.gz)

fail() {
    echo "FAIL $*"
    exit 1
}

expected_files="./usr/bin/kordane
./usr/share/doc/kordane/README.md
./usr/share/doc/kordane/kordane.txt
./usr/share/man/man1/kordane.1"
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

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
mkdir "$scratch/run"
printf 'Preamble\n------\n' >"$scratch/run/kordane.txt"
(cd "$scratch/run" && timeout 10 "$scratch/root/usr/bin/kordane" nl </dev/null >"$scratch/out")
printf 'KORDANE V%s\n\n' "$version" >"$scratch/banner"
cmp -n "$(wc -c <"$scratch/banner")" "$scratch/banner" "$scratch/out" ||
    fail "the installed kordane does not begin with the banner"
echo "$(basename "$deb") and $(basename "$tarball"): contents, fields and a run as expected"
