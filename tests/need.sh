# Sourced by the suites. `need CHECK PACKAGE ...` takes pairs: a command, or an
# absolute path, whose absence calls for the Debian package beside it ("-"
# asks dpkg whether the package itself is installed). The missing packages are
# installed with apt-get in one go, so that each suite runs on a fresh
# machine.
need() {
    local missing=()
    while [ $# -ge 2 ]; do
        case $1 in
        -) dpkg -s "$2" >/dev/null 2>&1 || missing+=("$2") ;;
        /*) [ -e "$1" ] || missing+=("$2") ;;
        *) command -v "$1" >/dev/null || missing+=("$2") ;;
        esac
        shift 2
    done
    if [ ${#missing[@]} -gt 0 ]; then
        apt-get update
        apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
    fi
}

# What every build needs, and the tests on top of it.
need_build() {
    need cmake cmake ninja ninja-build g++ g++ "$@"
}
need_tests() {
    need_build /usr/include/gtest/gtest.h libgtest-dev python3 python3 "$@"
}

# Configures, builds and tests a preset; a test that would be left out for
# want of GoogleTest or Python is an error here.
test_preset() {
    cmake --preset "$1" -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON -DCMAKE_REQUIRE_FIND_PACKAGE_Python3=ON
    cmake --build --preset "$1"
    ctest --preset "$1"
}
