#!/usr/bin/env bash
# Checks that scripts/deps.sh installs everything a build used: every system
# header the compiler read (ninja's dependency records of the build folder),
# every shared library the built libraries and programs load (ldd), and every
# Python module the project's scripts, tests and benchmarks import. Each is
# mapped to its Debian package (dpkg -S); the check fails, naming the
# package, when one is neither in deps.sh's list nor pulled in by it
# (Depends and Pre-Depends, recursively, as installed here), and names any
# file that no package owns.
#   scripts/check-deps.sh [--without PACKAGE]... [build folder, default build/]
# --without checks against deps.sh's list less that package (to show what the
# package is needed for).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
without=()
while [[ ${1-} == --without ]]; do without+=("$2"); shift 2; done
build=$(realpath "${1:-$top/build}")
[[ -f $build/build.ninja ]] || { echo "check-deps: $build is not a ninja build folder" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The packages deps.sh installs, and every package they pull in.
"$top/scripts/deps.sh" --list | grep -vxF -f <(printf '%s\n' "${without[@]}" '') >"$tmp/list"
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances $(cat "$tmp/list") |
  awk '/^[^ <]/ { sub(/:.*/, ""); print }' | sort -u >"$tmp/closure"

# System headers: every file in the dependency records outside the source and
# build folders, with "dir/../" folded away.
ninja -C "$build" -t deps |
  awk -v src="$top/" -v bld="$build/" '
    /^    \// { f = substr($0, 5)
               if (index(f, src) != 1 && index(f, bld) != 1) print f }' |
  sort -u | xargs -r realpath -s -m -- | sort -u >"$tmp/files"

# Shared libraries the built ELF files load. A library ldd does not find is
# reported unless the build makes one of that name (plug-ins find the bridge
# the host loaded before them).
find "$build" \( -name CMakeFiles -o -name testenv -o -name Testing -o -name demo-machine \) -prune \
  -o -type f \( -name '*.so' -o -perm -u+x \) -print0 >"$tmp/elves"
xargs -0 -r ldd <"$tmp/elves" 2>/dev/null >"$tmp/ldd" || true
awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// && $1 !~ /:$/ { print $1 }' "$tmp/ldd" |
  grep -v "^$build/" | sort -u >>"$tmp/files" || true
tr '\0' '\n' <"$tmp/elves" | sed 's|.*/||' | sort -u >"$tmp/built"
status=0
while read -r lib; do
  echo "check-deps: $lib is loaded but no installed package provides it"
  status=1
done < <(awk '$2 == "=>" && $3 == "not" { print $1 }' "$tmp/ldd" | sort -u | comm -23 - "$tmp/built")

# The project's files of the given name patterns, build folders left out.
sources() {
  local expr=() p
  for p in "$@"; do expr+=(${expr:+-o} -name "$p"); done
  find "$top" \( -path "$top/.git" -o -path "$top/build" -o -path "$top/build-*" \) -prune \
    -o -type f \( "${expr[@]}" \) -print0
}

# Python modules: the imports of the project's Python files and of the
# Python snippets in its other sources (an import at the start of a string
# literal), each found as the Python of the tests finds it.
sources '*.py' '*.cpp' '*.h' '*.sh' '*.cmake' CMakeLists.txt |
  /usr/bin/python3 -c '
import importlib.util, re, sys
names = set()
for path in sys.stdin.buffer.read().split(b"\0"):
    if path.endswith(b".py"):
        for line in open(path, errors="replace"):
            m = re.match(r"\s*(?:import\s+([\w., ]+)|from\s+(\w+)[\w.]*\s+import\b)", line)
            if m:
                names.update(n.strip().split(".")[0] for n in (m.group(1) or m.group(2)).split(","))
    elif path:
        for m in re.finditer(r"[\x22\x27]import ([\w.]+(?:,[\w.]+)*)", open(path, errors="replace").read()):
            names.update(n.split(".")[0] for n in m.group(1).split(","))
for name in sorted(n for n in names if n):
    spec = importlib.util.find_spec(name)
    print(name, "-" if spec is None else (spec.origin or ""), sep="\t")
' >"$tmp/modules"
while IFS=$'\t' read -r module origin; do
  case $origin in
    -) echo "check-deps: the Python module $module is not installed"; status=1 ;;
    /*) realpath -s "$origin" >>"$tmp/files" ;;
  esac
done <"$tmp/modules"

# Owners. dpkg knows a file by the path its package ships, which may differ
# from the one found here by /usr merging or a symbolic link: those not found
# are asked again by their other names.
sort -u -o "$tmp/files" "$tmp/files"
owners() { xargs -r -d '\n' dpkg-query -S -- 2>/dev/null | grep -v '^diversion' || true; }
owners <"$tmp/files" >"$tmp/owned"
awk -F': ' '{ print $2 }' "$tmp/owned" | sort -u | comm -23 "$tmp/files" - >"$tmp/unowned"
# Other names: with /usr added or taken away, and the same for the file the
# name resolves to. One dpkg query for all of them.
while read -r f; do
  real=$(realpath -m "$f")
  for n in "$f" "$real"; do
    [[ $n == /usr/* ]] && printf '%s\t%s\n' "$f" "${n#/usr}" || printf '%s\t%s\n' "$f" "/usr$n"
  done
  [[ $real != "$f" ]] && printf '%s\t%s\n' "$f" "$real"
done <"$tmp/unowned" >"$tmp/aliases"
cut -f2 "$tmp/aliases" | sort -u | owners >"$tmp/alias-owned"
awk -F'\t' -v owned="$tmp/alias-owned" '
  BEGIN { while ((getline line <owned) > 0) { i = index(line, ": "); by[substr(line, i + 2)] = substr(line, 1, i - 1) } }
  { if (!($1 in found) && ($2 in by)) found[$1] = by[$2]; all[$1] = 1 }
  END { for (f in all) if (f in found) print found[f] ": " f; else print "-: " f }' "$tmp/aliases" >"$tmp/resolved"
while IFS= read -r line; do
  if [[ $line == "-: "* ]]; then echo "check-deps: no package owns ${line#-: }"; status=1
  else echo "$line" >>"$tmp/owned"; fi
done <"$tmp/resolved"

# A file is covered when one of its owners is in the closure.
awk -v closure="$tmp/closure" '
  BEGIN { while ((getline p <closure) > 0) ok[p] = 1 }
  { split($0, a, ": "); n = split(a[1], pkgs, ", "); covered = 0
    for (i = 1; i <= n; i++) { sub(/:.*/, "", pkgs[i]); if (pkgs[i] in ok) covered = 1 }
    if (!covered) { sub(/:.*/, "", pkgs[1]); if (!(pkgs[1] in seen)) { seen[pkgs[1]] = a[2] } } }
  END { for (p in seen) print p "\t" seen[p] }' "$tmp/owned" | sort >"$tmp/missing"
while IFS=$'\t' read -r pkg file; do
  echo "check-deps: $pkg is used (e.g. $file) but scripts/deps.sh does not install it"
  status=1
done <"$tmp/missing"
((status == 0)) && echo "check-deps: every header, library and Python module in use comes from scripts/deps.sh's packages"
exit "$status"
