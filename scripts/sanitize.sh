#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang 14, in build-san/) and runs every test there with leak checking on.
# No leak report is suppressed (scripts/sanitize.supp): the font caches of
# cairo and fontconfig are released at exit in this build (platform/gfx), and
# tests/gfx checks that a cairo surface a program loses is reported.
set -euo pipefail
source "$(dirname "$0")/sanitize-env.sh"
san_configure
cmake --build "$san_dir" -j"$(nproc)"
cd "$san_dir"
ctest --output-on-failure -j"$(nproc)" </dev/null
