#!/usr/bin/env bash
# Configures and builds into build/ (the install tree lands in build/install).
# Extra arguments go to the configure step, e.g. -DQB_BENCH=ON.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build -G Ninja -DQB_ONLY= "$@" >/dev/null
cmake --build build -j"$(nproc)"
