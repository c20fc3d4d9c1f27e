# The hooks of .pre-commit-hooks.yaml as a keeper's repository meets them:
# Debian's pre-commit runs them with `try-repo` in a scratch repository, with
# the programs of the release build first on PATH. A faulty list fails, a
# clean one passes, a list under another name is left alone, and the fix
# hook mends the list and says that it modified files.
set -eu
source tests/need.sh
need_build pre-commit pre-commit git git

cmake --preset default >/dev/null
cmake --build --preset default --target kordane-check >/dev/null
here=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export PATH="$here/build/default:$PATH" PRE_COMMIT_HOME="$scratch/cache"
export GIT_AUTHOR_NAME=suite GIT_AUTHOR_EMAIL=suite@localhost
export GIT_COMMITTER_NAME=suite GIT_COMMITTER_EMAIL=suite@localhost

fail() {
    echo "FAIL $*"
    exit 1
}

# hook STATUS HOOK FILE...: runs the hook on the files in a fresh repository
# that holds them, expects the status, and leaves its output in $output.
hook() {
    local expected=$1 name=$2 status=0
    shift 2
    rm -rf "$scratch/repo"
    mkdir -p "$scratch/repo/lists"
    git -C "$scratch/repo" init -q
    for file in "$@"; do
        cp "$scratch/$file" "$scratch/repo/$file"
    done
    git -C "$scratch/repo" add .
    output=$(cd "$scratch/repo" && pre-commit try-repo "$here" "$name" --all-files 2>&1) ||
        status=$?
    [ "$status" -eq "$expected" ] || fail "$name on $*: status $status, expected $expected:
$output"
}

# expect TEXT: the last hook's output holds the line.
expect() {
    grep -qF -- "$1" <<<"$output" || fail "no '$1' in:
$output"
}

# The manifest, and the configuration the README shows, as pre-commit reads
# them.
pre-commit validate-manifest .pre-commit-hooks.yaml || fail "pre-commit rejects the manifest"
sed -n '/^    repos:$/,/^$/s/^    //p' README.md >"$scratch/readme-config.yaml"
grep -q 'id: kordane-check$' "$scratch/readme-config.yaml" || fail "no configuration in README.md"
pre-commit validate-config "$scratch/readme-config.yaml" ||
    fail "pre-commit rejects the configuration in README.md"

cp examples/faulty.txt "$scratch/kordane.txt"
cp examples/kordane.txt "$scratch/clean.txt"
mkdir -p "$scratch/lists"
cp examples/kordane.txt "$scratch/lists/kordane.txt"
cp examples/faulty.txt "$scratch/faulty.txt"
cp examples/faulty.txt "$scratch/lists/notkordane.txt"

# The hook's findings are kordane-check's own.
checked=$(cd "$scratch" && kordane-check 2>&1) || true
hook 1 kordane-check kordane.txt
expect "$(head -n 1 <<<"$checked")"
expect "$(tail -n 1 <<<"$checked")"
hook 0 kordane-check lists/kordane.txt
expect "Passed"
# Only a file named kordane.txt is checked.
hook 0 kordane-check faulty.txt lists/notkordane.txt lists/kordane.txt
expect "Passed"
hook 0 kordane-check faulty.txt
expect "(no files to check)Skipped"

# The fix hook mends the list as kordane-check --fix does, and fails for the
# change and for the findings left; a second run finds only those.
hook 1 kordane-check-fix kordane.txt
expect "files were modified by this hook"
kordane-check --fix - <examples/faulty.txt >"$scratch/mended.txt" 2>/dev/null || true
cmp -s "$scratch/repo/kordane.txt" "$scratch/mended.txt" || fail "the fix hook mended otherwise"
# The findings left, as kordane-check gives them on the mended list.
cp "$scratch/mended.txt" "$scratch/kordane.txt"
left=$(cd "$scratch" && kordane-check 2>/dev/null) || true
expect "$(head -n 1 <<<"$left")"
expect "$(tail -n 1 <<<"$left")"
hook 1 kordane-check-fix kordane.txt
grep -qF "files were modified" <<<"$output" && fail "a mended list was modified again:
$output"
hook 0 kordane-check-fix lists/kordane.txt
expect "Passed"
echo "pre-commit: both hooks as expected"
