# Every tracked C++ file is laid out as .clang-format says.
set -eu
if ! command -v clang-format >/dev/null; then
    apt-get update
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 clang-format
fi
files=$(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror $files
echo "$(echo "$files" | wc -l) files formatted as .clang-format says"
