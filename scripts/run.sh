#!/usr/bin/env bash
# Sets up the machine, builds the install tree and runs the main job: the host
# program plays a release-16 host on the demo script.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DQB_TESTS=OFF
cd "$top/build"
if [ -x system/qbhost ] && [ -f "$top/host/demo/demo.scr" ]; then
  # build/install stays exactly as the installer leaves it: the demo runs on a
  # copy of it (build/demo) with the demo plug-in beside the toolbox libraries.
  rm -rf demo
  cp -a install demo
  cp demo-plugins/*.so demo/
  exec system/qbhost --release 16 --install demo --script "$top/host/demo/demo.scr" \
       --dxf out/demo.dxf --png out/demo.png
fi
echo "The host program is not built yet. Install tree (build/install):"
find install -type f | sort | sed 's/^/  /'
