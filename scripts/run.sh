#!/usr/bin/env bash
# Sets up the machine, builds the install tree and runs the main job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DQB_TESTS=OFF
cd "$top/build"
if [ -x system/qbhost ] && [ -f "$top/data/demo/demo.scr" ]; then
  exec system/qbhost --release 16 --install install --script "$top/data/demo/demo.scr" \
       --dxf out/demo.dxf --png out/demo.png
fi
echo "The host program is not built yet. Install tree (build/install):"
find install -type f | sort | sed 's/^/  /'
