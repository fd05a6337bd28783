"""Writes drawings whose texts are in other encodings than the host's, with
ezdxf: an R2000 file in code page ANSI_1252, an R2000 file in ANSI_936 with
a character that code page lacks (ezdxf writes it as \\U+XXXX), and an R2018
file (UTF-8). Each holds a TEXT, an MTEXT and a layer named in that file's
language.

usage: make_coded_drawings.py FOLDER
"""
import os
import sys

import ezdxf

CASES = {
    "ansi_1252.dxf": ("R2000", "ANSI_1252", "Ø20 ±5° Müller", "Stütze", "Größe Ø12"),
    "ansi_936.dxf": ("R2000", "ANSI_936", "钢梁 Ø20 ±5°", "图层一", "柱脚 Ø30"),
    "utf8_2018.dxf": ("R2018", None, "钢梁 Ø20 Müller €", "图层一", "第一行 Ø12"),
}

folder = sys.argv[1]
for name, (version, codepage, text, layer, mtext) in CASES.items():
    doc = ezdxf.new(version)
    if codepage:
        doc.header["$DWGCODEPAGE"] = codepage
    doc.layers.add(layer, color=3)
    msp = doc.modelspace()
    msp.add_text(text, dxfattribs={"layer": layer, "height": 5}).set_placement((0, 0))
    msp.add_mtext(mtext, dxfattribs={"layer": layer, "char_height": 5, "insert": (0, 20)})
    doc.saveas(os.path.join(folder, name))
