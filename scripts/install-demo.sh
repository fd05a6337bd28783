#!/usr/bin/env bash
# The road from install to drawing: builds, makes a fake machine under
# build/demo-machine (a registry store naming a release-15 and a release-16
# host, their host folders, settings and shell folders of its own), runs the
# installer Kestrum with a script that installs the toolbox into
# build/demo-machine/toolbox for both hosts, and prints how to start the host
# from its registration (no --install, no --bridge).
# Options: --no-build (use the current build), --draw (also start the host on
# host/demo/tessary.scr, writing build/out/installed.{dxf,png,txt}).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=1
draw=0
for a in "$@"; do
  case "$a" in
    --no-build) build=0 ;;
    --draw) draw=1 ;;
    *) echo "usage: $0 [--no-build] [--draw]" >&2; exit 2 ;;
  esac
done
[ "$build" = 1 ] && "$top/scripts/build.sh" -DQB_TESTS=OFF

machine="$top/build/demo-machine"
rm -rf "$machine"
mkdir -p "$machine/registry" "$machine/config" "$machine/shell" "$machine/hosts/R15" "$machine/hosts/R16"
export QB_REGISTRY_DIR="$machine/registry" QB_CONFIG_DIR="$machine/config" QB_SHELL_ROOT="$machine/shell"

# The registry store (platform/os/README.md): tab-separated, backslashes in
# key paths doubled.
{
  printf 'quorbel-registry 1\n'
  printf 'K\tM\tSOFTWARE\\\\Autodesk\\\\AutoCAD\\\\R15.0\\\\ACAD-1:804\n'
  printf 'S\tProductName\tAutoCAD 2002\n'
  printf 'S\tAcadLocation\t%s\n' "$machine/hosts/R15"
  printf 'K\tM\tSOFTWARE\\\\Autodesk\\\\AutoCAD\\\\R16.2\\\\ACAD-4001:804\n'
  printf 'S\tProductName\tAutoCAD 2006\n'
  printf 'S\tAcadLocation\t%s\n' "$machine/hosts/R16"
} > "$machine/registry/registry.txt"

cat > "$machine/install.scr" <<SCRIPT
; Kestrum's wizard: licence, both hosts, the folder, install, finish.
dialog click 接受
dialog check 1005 AutoCAD 2002
dialog check 1005 AutoCAD 2006
dialog click 下一步
dialog type 1004 $machine/toolbox
dialog click 安装
dialog click 完成
SCRIPT

"$top/build/kestrum/Kestrum" --script "$machine/install.scr" \
    --dialog-png "$machine/pictures" --transcript "$machine/install.txt" >/dev/null

# The toolbox ships no menu of its own: the run puts the demo menu provider
# beside the installed libraries (not part of the payload, so the
# uninstaller leaves it).
cp "$top/build/demo-plugins/menu/QbMenuProvider.so" "$top/host/demo/QbMenuProvider.xml" "$machine/toolbox/"

run="QB_REGISTRY_DIR=$machine/registry QB_CONFIG_DIR=$machine/config QB_SHELL_ROOT=$machine/shell"
run+=" $top/build/system/qbhost --release 16 --script $top/host/demo/tessary.scr"
run+=" --dxf $top/build/out/installed.dxf --png $top/build/out/installed.png"
run+=" --transcript $top/build/out/installed.txt"
echo "Installed into $machine/toolbox (wizard pictures: $machine/pictures)."
echo "Start the host from its registration:"
echo "  $run"
if [ "$draw" = 1 ]; then
  cd "$top/build"
  eval "$run" >/dev/null
  echo "Drawn: $top/build/out/installed.png"
fi
