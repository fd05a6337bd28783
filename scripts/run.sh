#!/usr/bin/env bash
# Sets up the machine, builds the install tree and runs the main job: the host
# program plays a release-16 host on the toolbox; the bridge loads Tessary.so
# (and every other library) by its folder scan, and the script
# host/demo/tessary.scr draws steel details through the plug-in's dialogs,
# its menu-bar commands and quick draw.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" -DQB_TESTS=OFF
cd "$top/build"
# build/install stays exactly as the installer leaves it: the job runs on a
# copy of it (build/run) with a menu provider beside the toolbox libraries
# (the toolbox ships no menu of its own), and with settings and registry
# folders of its own, so every run starts from the modules' defaults.
rm -rf run run-env out/tessary.dxf out/tessary.png out/dialogs
cp -a install run
cp demo-plugins/menu/QbMenuProvider.so run/
cp "$top/host/demo/QbMenuProvider.xml" run/
mkdir -p run-env/config run-env/registry run-env/shell out
export QB_CONFIG_DIR="$PWD/run-env/config" QB_REGISTRY_DIR="$PWD/run-env/registry" \
       QB_SHELL_ROOT="$PWD/run-env/shell"
exec system/qbhost --release 16 --install run --script "$top/host/demo/tessary.scr" \
     --dxf out/tessary.dxf --png out/tessary.png --dialog-png out/dialogs \
     --transcript out/tessary.txt
