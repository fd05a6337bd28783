#!/usr/bin/env bash
# Sets up the machine, builds the toolbox and its installer, and runs the main
# job the way a user gets there: the installer Kestrum installs the toolbox
# for a release-15 and a release-16 host of a fake machine under
# build/demo-machine (scripts/install-demo.sh), then the host program starts
# as the registered release-16 host (no --install, no --bridge: the bridge
# comes from the host's registration), the bridge loads Tessary.so (and every
# other library) by its folder scan, and the script host/demo/tessary.scr
# draws steel details through the plug-in's dialogs, its menu-bar commands
# and quick draw.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DQB_TESTS=OFF
"$top/scripts/install-demo.sh" --no-build
cd "$top/build"
machine="$PWD/demo-machine"
rm -rf out/tessary.dxf out/tessary.png out/tessary-white.png out/tessary.txt out/dialogs
mkdir -p out
export QB_REGISTRY_DIR="$machine/registry" QB_CONFIG_DIR="$machine/config" \
       QB_SHELL_ROOT="$machine/shell"
status=0
system/qbhost --release 16 --script "$top/host/demo/tessary.scr" \
     --dxf out/tessary.dxf --png out/tessary.png --dialog-png out/dialogs \
     --transcript out/tessary.txt || status=$?
# The saved drawing opened again and pictured on white paper.
system/qbhost --release 16 --open out/tessary.dxf --png out/tessary-white.png \
     --png-background white >/dev/null || status=$?
exit "$status"
