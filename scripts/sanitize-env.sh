# Shared by scripts/sanitize.sh and scripts/fuzz.sh (sourced): the clang
# build with AddressSanitizer and UndefinedBehaviorSanitizer in its own
# folder (build-san/, or $QB_SANITIZE_DIR), fuzz targets included, and the
# sanitizer options of its runs.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
san_dir=${QB_SANITIZE_DIR:-$top/build-san}

san_configure() {
  CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$san_dir" -G Ninja -DQB_ONLY= \
    -DQB_TESTS=ON -DQB_SANITIZE=ON -DQB_FUZZ=ON >/dev/null
}

export ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=2:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
