# Every tracked C++ file is laid out as .clang-format says.
set -eu
source tests/need.sh
need clang-format clang-format git git
files=$(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror $files
echo "$(echo "$files" | wc -l) files formatted as .clang-format says"
