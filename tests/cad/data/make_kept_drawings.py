"""Writes drawings with what a reader easily loses, with ezdxf, for the DXF
keeping tests:

- thickness.dxf: entities with a thickness (group 39) and no line weight,
  and one line with both;
- unmodelled.dxf: SOLID, TRACE, MLINE, WIPEOUT and TOLERANCE in model space,
  a SOLID in a block that an INSERT places;
- linetypes.dxf: a dashed linetype, then a complex one (a text element);
- hatches.dxf: a user-defined hatch whose line offset differs from its
  spacing (group 41), and an 8-line pattern named STEEL;
- bom.dxf: a drawing whose file starts with a UTF-8 byte-order mark;
- long_text.dxf: a TEXT of 2 MiB and an INSERT of a block the file lacks;
- bad_<case>.dxf: a line whose start x is not a finite number (the value
  written by ezdxf, then replaced in the file);
- arrows.dxf (R12): dimension styles naming each built-in arrow (DIMBLK,
  DIMBLK1, DIMBLK2 by name) with no block of that name in the file;
- spaces.dxf: entities in paper space, an anonymous block (*U) inserted in
  model space and in paper space, and a second layout with entities of its
  own.

usage: make_kept_drawings.py FOLDER
"""
import os
import sys

import ezdxf

folder = sys.argv[1]


def path(name):
    return os.path.join(folder, name)


# Thickness without a line weight: the weight stays by layer.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"thickness": 5})
msp.add_circle((20, 0), 5, dxfattribs={"thickness": 50})
msp.add_arc((40, 0), 5, 0, 90, dxfattribs={"thickness": 5})
msp.add_point((50, 0), dxfattribs={"thickness": 5})
msp.add_text("T", dxfattribs={"thickness": 5, "height": 2.5}).set_placement((60, 0))
msp.add_lwpolyline([(70, 0), (80, 0), (80, 10)], dxfattribs={"thickness": 5})
msp.add_solid([(90, 0), (100, 0), (90, 10), (100, 10)], dxfattribs={"thickness": 50})
msp.add_line((0, 20), (10, 20), dxfattribs={"thickness": 5, "lineweight": 50})
doc.saveas(path("thickness.dxf"))

# Kinds the host does not model, and a fill inside a block.
doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)], dxfattribs={"color": 1})
msp.add_trace([(20, 0), (30, 0), (20, 5), (30, 5)], dxfattribs={"color": 2})
msp.add_mline([(0, 30), (40, 30), (40, 50)])
msp.add_wipeout([(50, 0), (60, 0), (60, 10), (50, 10)])
tolerance = msp.new_entity("TOLERANCE", {"dimstyle": "Standard", "insert": (70, 0),
                                         "content": "{\\Fgdt;j}%%v0.5"})
block = doc.blocks.new("PLATE")
block.add_solid([(0, 0), (4, 0), (0, 4), (4, 4)])
msp.add_blockref("PLATE", (100, 0))
doc.saveas(path("unmodelled.dxf"))

# A dashed linetype, then a complex one.
doc = ezdxf.new("R2000")
doc.linetypes.add("DASH2", pattern=[0.75, 0.5, -0.25], description="Dash __ __")
doc.linetypes.add("GASLINE", pattern='A,.5,-.2,["GAS",STANDARD,S=.1,U=0.0,X=-0.1,Y=-.05],-.25',
                  description="Gas ----GAS----", length=0.95)
doc.modelspace().add_line((0, 0), (10, 0), dxfattribs={"linetype": "GASLINE"})
doc.saveas(path("linetypes.dxf"))

# Hatches with pattern lines of their own.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
user = msp.add_hatch()
user.set_pattern_fill("_USER", pattern_type=0, scale=3, definition=[[0, (0, 0), (0, 7), []]])
user.paths.add_polyline_path([(0, 0), (100, 0), (100, 50), (0, 50)])
steel = msp.add_hatch()
steel_lines = [[45, (0, i * 0.5), (-0.5, 0.5 + i), [1.5, -0.25]] for i in range(8)]
steel.set_pattern_fill("STEEL", pattern_type=1, definition=steel_lines)
steel.paths.add_polyline_path([(200, 0), (300, 0), (300, 50), (200, 50)])
doc.saveas(path("hatches.dxf"))

# A byte-order mark before the first group.
doc = ezdxf.new("R2018")
doc.modelspace().add_line((0, 0), (10, 5))
doc.modelspace().add_text("钢梁 Ø20", dxfattribs={"height": 5}).set_placement((0, 10))
doc.saveas(path("plain.dxf"))
with open(path("plain.dxf"), "rb") as f:
    data = f.read()
with open(path("bom.dxf"), "wb") as f:
    f.write(b"\xef\xbb\xbf" + data)
os.remove(path("plain.dxf"))

# A text of 2 MiB, and a reference to a block the file does not have.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_text(("0123456789abcdef" * (1 << 17)), dxfattribs={"height": 2.5}).set_placement((0, 0))
msp.add_blockref("MISSING", (10, 10))
msp.add_line((0, 0), (10, 0))
doc.saveas(path("long_text.dxf"))

# Coordinates that are not finite numbers.
doc = ezdxf.new("R2000")
doc.modelspace().add_line((0, 0), (10, 0))
doc.modelspace().add_line((123.456, 1), (10, 1))
doc.saveas(path("numbers.dxf"))
with open(path("numbers.dxf"), encoding="cp1252") as f:
    lines = f.read().split("\n")
at = lines.index("123.456")
for case, value in (("letters", "abc"), ("trailing", "1.5xyz"), ("nan", "nan"), ("huge", "1e400")):
    bad = list(lines)
    bad[at] = value
    with open(path("bad_%s.dxf" % case), "w", encoding="cp1252") as f:
        f.write("\n".join(bad))
os.remove(path("numbers.dxf"))

# Built-in arrows named by dimension styles, without their blocks (a file
# before R2000 names them; the blocks are the reader's to know).
ARROWS = ["_CLOSEDFILLED", "_CLOSEDBLANK", "_CLOSED", "_DOT", "_DOTSMALL", "_DOTBLANK", "_SMALL",
          "_ORIGIN", "_ORIGIN2", "_OPEN", "_OPEN30", "_OPEN90", "_OBLIQUE", "_ARCHTICK",
          "_BOXFILLED", "_BOXBLANK", "_DATUMFILLED", "_DATUMBLANK", "_INTEGRAL", "_NONE", "_MYARROW"]
doc = ezdxf.new("R12")
for i in range(0, len(ARROWS), 3):
    style = doc.dimstyles.new("ARROWS%d" % (i // 3))
    style.dxf.dimblk, style.dxf.dimblk1, style.dxf.dimblk2 = ARROWS[i:i + 3]
    style.dxf.dimsah = 1
doc.modelspace().add_line((0, 0), (10, 0))
doc.saveas(path("arrows.dxf"))

# Paper space, an anonymous block placed in both spaces, a second layout.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "MODEL"})
anonymous = doc.blocks.new_anonymous_block("U")
anonymous.add_line((0, 0), (10, 10), dxfattribs={"layer": "INBLOCK"})
anonymous.add_circle((5, 5), 2, dxfattribs={"layer": "INBLOCK"})
msp.add_blockref(anonymous.name, (50, 50), dxfattribs={"layer": "MODEL"})
psp = doc.layout()  # the active layout: paper space
psp.add_line((0, 0), (420, 297), dxfattribs={"layer": "PAPER"})
psp.add_text("TITLE", dxfattribs={"layer": "PAPER", "height": 5}).set_placement((10, 10))
psp.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True, dxfattribs={"layer": "PAPER"})
psp.add_blockref(anonymous.name, (200, 100), dxfattribs={"layer": "PAPER"})
second = doc.layouts.new("Second")
second.add_line((0, 0), (1, 1), dxfattribs={"layer": "SECOND"})
second.add_circle((0, 0), 3, dxfattribs={"layer": "SECOND"})
doc.saveas(path("spaces.dxf"))
