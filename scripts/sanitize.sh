#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang 14, in build-san/) and runs every test there with leak checking on.
# Leak reports are suppressed only for the font and drawing caches of
# fontconfig and cairo (scripts/sanitize.supp).
set -euo pipefail
source "$(dirname "$0")/sanitize-env.sh"
san_configure
cmake --build "$san_dir" -j"$(nproc)"
cd "$san_dir"
ctest --output-on-failure -j"$(nproc)" </dev/null
