#!/usr/bin/env python3
"""Builds the module archive source data/Modules/通用图例.zip from the module
files in scripts/modules/通用图例/.

The ZIP is what a drafter would drop into the Modules folder: the plug-in turns
every Modules/*.zip into a module archive (*.qbb) when it starts. Entry names
are written in GBK without the UTF-8 flag, as a ZIP tool on a Chinese Windows
system writes them (the interpreter reads entry names in that code page).
The output is reproducible: entries sorted by name, fixed time stamps.

  make_archive.py            write the ZIP
  make_archive.py --check    exit 1 when the ZIP's entries differ from the sources
  make_archive.py --qbb OUT  also write the module archive the plug-in would make
                             from the ZIP (every byte at an even offset complemented)
"""
import argparse
import pathlib
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCES = ROOT / "scripts" / "modules" / "通用图例"
ARCHIVE = ROOT / "data" / "Modules" / "通用图例.zip"
STAMP = (2026, 1, 1, 0, 0, 0)


class GbkZipInfo(zipfile.ZipInfo):
    """An entry whose name is stored in GBK, with the UTF-8 flag clear."""

    def _encodeFilenameFlags(self):  # noqa: N802 (zipfile's own hook)
        return self.filename.encode("gbk"), self.flag_bits & ~0x800


def sources():
    files = sorted(SOURCES.glob("*.xml"), key=lambda p: p.name)
    if not files:
        sys.exit(f"no module files in {SOURCES}")
    return [(p.name, p.read_bytes()) for p in files]


def write(path):
    with zipfile.ZipFile(path, "w") as zf:
        for name, data in sources():
            info = GbkZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0x20  # archive bit, as Windows tools set it
            zf.writestr(info, data)


def entries(path):
    out = []
    with zipfile.ZipFile(path) as zf:
        for info in zf.infolist():
            raw = info.filename if info.flag_bits & 0x800 else info.filename.encode("cp437").decode("gbk")
            out.append((raw, zf.read(info)))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--qbb", metavar="OUT", help="write the converted module archive to OUT")
    args = parser.parse_args()
    if args.check:
        if not ARCHIVE.exists() or entries(ARCHIVE) != sources():
            print(f"{ARCHIVE} is out of date; run {pathlib.Path(__file__).name}", file=sys.stderr)
            return 1
        return 0
    ARCHIVE.parent.mkdir(parents=True, exist_ok=True)
    write(ARCHIVE)
    if args.qbb:
        data = bytearray(ARCHIVE.read_bytes())
        for i in range(0, len(data), 2):
            data[i] ^= 0xFF
        pathlib.Path(args.qbb).write_bytes(bytes(data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
