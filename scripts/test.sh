#!/usr/bin/env bash
# Sets up the machine, builds everything with the tests, checks that every
# header, library and Python module the build and the tests use comes from
# the packages scripts/deps.sh installs (scripts/check-deps.sh), runs every
# test, then runs each fuzz target for a short smoke period
# (QB_FUZZ_SECONDS, default 20; 0 skips it) when clang 14 is there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DQB_TESTS=ON -DQB_WERROR=ON
"$top/scripts/check-deps.sh" "$top/build"
cd "$top/build"
ctest --output-on-failure -j"$(nproc)" </dev/null
seconds=${QB_FUZZ_SECONDS:-20}
if ((seconds > 0)) && command -v clang++-14 >/dev/null; then
  "$top/scripts/fuzz.sh" "$seconds" </dev/null
fi
