"""Writes drawings for the picture tests with ezdxf:

- mtext_codes.dxf (R2018): one MTEXT a layer, each with inline format codes
  as CAD programs write them (font, colour, height, width, stacked
  fraction, underline, overline, paragraph and column breaks, groups).
- nested_empty.dxf (R2000): LEVELS empty nested blocks, each inserting the
  one below twice, the top one inserted into model space; nested_lines.dxf
  the same with a line in the innermost block.

usage: make_picture_drawings.py FOLDER LEVELS
"""
import os
import sys

import ezdxf
from ezdxf.tools.text import MTextEditor

folder, levels = sys.argv[1], int(sys.argv[2])

doc = ezdxf.new("R2018")
msp = doc.modelspace()
fraction = MTextEditor("D=").stack("1", "2", "/").append(" mm")
CASES = {
    "font": "{\\fSimSun|b1|i0|c134|p2;钢梁}GL-1",
    "colour": "\\C1;红\\C256;色\\c16711680;蓝",
    "height": "a\\H2x;b\\H2.5;c",
    "width": "\\W0.5;narrow\\W1;wide",
    "fraction": str(fraction),
    "tolerance": "20{\\H0.7x;\\S+0.1^ -0.2;}",
    "underline": "\\L钢梁\\l GL-1 \\Oover\\o",
    "breaks": "第一行\\P第二行\\N第三列",
    "groups": "{\\C3;{\\H2x;big}mid}end",
    "ignored": "\\A1;\\Q15;\\T1.5;\\pxi-3,l3,t3;x\\~y\\Kstruck\\k",
    "literal": "\\\\ \\{braces\\}",
    "caret": "a^Ib",
}
for i, (name, text) in enumerate(CASES.items()):
    doc.layers.add(name)
    msp.add_mtext(text, dxfattribs={"layer": name, "char_height": 5, "insert": (0, -40 * i)})
doc.saveas(os.path.join(folder, "mtext_codes.dxf"))

for name, line in (("nested_empty.dxf", False), ("nested_lines.dxf", True)):
    doc = ezdxf.new("R2000")
    below = None
    for level in range(levels):
        block = doc.blocks.new("N%d" % level)
        if below:
            block.add_blockref(below, (0, 0))
            block.add_blockref(below, (0, 1))
        elif line:
            block.add_line((0, 0), (1, 0))
        below = block.name
    doc.modelspace().add_blockref(below, (0, 0))
    doc.saveas(os.path.join(folder, name))
