#!/usr/bin/env bash
# Sets up the machine, builds everything with the tests and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DQB_TESTS=ON -DQB_WERROR=ON
cd "$top/build"
ctest --output-on-failure -j"$(nproc)" </dev/null
