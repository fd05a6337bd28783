#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks with
# their anchors and the run command need; apt-get runs only when something is
# missing, so a second run is quick. With --list it only prints the list
# (scripts/check-deps.sh checks a build against it).
set -euo pipefail
pkgs=(build-essential cmake ninja-build ccache pkg-config
      libboost-dev zlib1g-dev libminizip-dev libblitz0-dev libeigen3-dev
      libxml2-dev libcairo2-dev libdxflib-dev
      libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
      libocct-visualization-dev
      libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev libpugixml-dev
      python3 python3-ezdxf python3-shapely fonts-wqy-zenhei fonts-dejavu-core
      clang-14 libclang-rt-14-dev)
if [[ ${1-} == --list ]]; then
  printf '%s\n' "${pkgs[@]}"
  exit 0
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
