#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz for the given number of seconds each
# (default 60), as many at once as there are processors. The targets are
# built with clang 14, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-san/ (shared with scripts/sanitize.sh). A corpus per target grows in
# build-san/fuzz/corpus/<target>, seeded from the project's data on its first
# run. A target that finds a fault leaves its input in
# build-san/fuzz/artifacts/; mend the fault and keep the input in
# tests/fuzz/regressions/<target>/, which the regression suite replays.
set -euo pipefail
seconds=${1:-60}
source "$(dirname "$0")/sanitize-env.sh"
san_configure
cmake --build "$san_dir" --target qb_fuzz -j"$(nproc)"

work=$san_dir/fuzz
mkdir -p "$work/corpus" "$work/artifacts" "$work/logs"
targets=$san_dir/tests/fuzz/targets.txt

run_target() {
  local name=$1; shift
  local corpus=$work/corpus/$name
  if [[ ! -d $corpus ]]; then
    mkdir -p "$corpus"
    local seed
    for seed in "$@"; do
      [[ -e $seed ]] || continue
      find "$seed" -type f -size -1024k -print0 |
        while IFS= read -r -d '' f; do cp "$f" "$corpus/$(cksum <"$f" | cut -d' ' -f1)-$(basename "$f")"; done
    done
  fi
  local dict=()
  [[ -f $top/tests/fuzz/dictionaries/$name.dict ]] && dict=(-dict="$top/tests/fuzz/dictionaries/$name.dict")
  if "$san_dir/tests/fuzz/fuzz_$name" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=25 \
      -rss_limit_mb=3072 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$name-" >"$work/logs/$name.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $name: FAILED, see $work/logs/$name.log"
    tail -n 40 "$work/logs/$name.log"
    return 1
  fi
}

rm -f "$work"/logs/*.failed
while read -r name seeds; do
  [[ -n $name ]] || continue
  while (($(jobs -rp | wc -l) >= $(nproc))); do sleep 1; done
  # shellcheck disable=SC2086
  { run_target "$name" $seeds || touch "$work/logs/$name.failed"; } &
done <"$targets"
wait
if compgen -G "$work/logs/*.failed" >/dev/null; then exit 1; fi
