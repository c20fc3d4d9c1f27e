# Unit and end-to-end tests on the release build, after the program alone has
# been built as where neither GoogleTest nor Python is installed.
set -eu
source tests/need.sh
# less for the pause behind a pager, zsh and fish for their completion;
# bash and dash are on every Debian.
need_tests less less zsh zsh fish fish
bare=$(mktemp -d)
trap 'rm -rf "$bare"' EXIT
cmake --preset default -B "$bare" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >/dev/null
cmake --build "$bare" --target kordane >/dev/null
echo "the program builds without GoogleTest and Python"
test_preset default
