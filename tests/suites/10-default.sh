# Unit and end-to-end tests on the release build.
set -eu
cmake --workflow --preset default
