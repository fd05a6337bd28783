#!/usr/bin/env bash
# Measures what a cold build costs, the way scripts/test.sh builds (tests on,
# warnings as errors, default build type), without ccache: configures a fresh
# folder (default build-cost/), builds it with each compile and link timed by
# this script as the compiler launcher, and prints the CPU seconds of the
# whole build (every process ninja ran), the machine's load before and after,
# and the costliest units. Extra arguments go to the configure step.
#   scripts/build-cost.sh [-j N] [folder] [-D...]
set -euo pipefail

if [[ ${1-} == --unit ]]; then
  # Launcher mode: run one compile or link and log its CPU seconds (user +
  # system of the compiler and everything it started) and its output file.
  shift
  out=?
  args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do
    [[ ${args[i]} == -o ]] && out=${args[i + 1]-?}
  done
  TIMEFORMAT='%3U %3S'
  status=0
  { time "$@" 2>&3 || status=$?; } 3>&2 2>"$out.cpu"
  read -r user sys <"$out.cpu"
  rm -f "$out.cpu"
  echo "$user $sys $out" >>"$QB_COST_LOG"
  exit "$status"
fi

top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
if [[ ${1-} == -j ]]; then jobs=$2; shift 2
elif [[ ${1-} == -j* ]]; then jobs=${1#-j}; shift; fi
dir=$top/build-cost
if [[ $# -gt 0 && $1 != -* ]]; then dir=$(realpath -m "$1"); shift; fi

rm -rf "$dir"
mkdir -p "$dir"
export QB_COST_LOG=$dir/unit-cost.log CCACHE_DISABLE=1
: >"$QB_COST_LOG"
launcher=$top/scripts/build-cost.sh
cmake -S "$top" -B "$dir" -G Ninja -DQB_ONLY= -DQB_TESTS=ON -DQB_WERROR=ON \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher;--unit" \
  "-DCMAKE_C_COMPILER_LAUNCHER=$launcher;--unit" \
  "-DCMAKE_CXX_LINKER_LAUNCHER=$launcher;--unit" "$@" >/dev/null

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
TIMEFORMAT='%3R %3U %3S'
{ time cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; } 2>"$dir/total.cpu"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
read -r wall user sys <"$dir/total.cpu"

{
  awk -v wall="$wall" -v user="$user" -v sys="$sys" -v jobs="$jobs" \
      -v lb="$load_before" -v la="$load_after" '
    { cpu = $1 + $2; if ($3 ~ /\.(o|gch)$/) { comp += cpu; nc++ } else link += cpu }
    END {
      printf "build: %.1f CPU-min (user %.0f s, system %.0f s), %.1f min wall at -j%d\n",
             (user + sys) / 60, user, sys, wall / 60, jobs
      printf "units: %d compiles %.1f CPU-min, links %.1f CPU-min\n", nc, comp / 60, link / 60
      printf "load average (1, 5, 15 min): before %s, after %s\n", lb, la
    }' "$QB_COST_LOG"
  echo "costliest units (CPU-s):"
  awk '{ printf "  %6.1f  %s\n", $1 + $2, $3 }' "$QB_COST_LOG" | sort -rn | awk 'NR <= 20'
  # The parallel build's figures grow with the machine's load; the ten
  # costliest compiles once more, one at a time.
  echo "costliest compiles again, one at a time (CPU-s):"
  awk '$3 ~ /\.o$/ { printf "%s %s\n", $1 + $2, $3 }' "$QB_COST_LOG" | sort -rn | awk 'NR <= 10' |
    while read -r _ unit; do
      command=$(ninja -C "$dir" -t commands "$unit" | tail -n 1 |
        sed -e "s|^$launcher --unit ||" -e 's| -MD -MT [^ ]* -MF [^ ]*||' -e "s| -o [^ ]*| -o $dir/alone.o|")
      TIMEFORMAT='%3U %3S'
      { time (cd "$dir" && eval "$command" 2>/dev/null); } 2>"$dir/alone.cpu"
      read -r user sys <"$dir/alone.cpu"
      awk -v u="$user" -v s="$sys" -v n="$unit" 'BEGIN { printf "  %6.1f  %s\n", u + s, n }'
    done
  rm -f "$dir/alone.o" "$dir/alone.cpu"
} | tee "$dir/summary.txt"
