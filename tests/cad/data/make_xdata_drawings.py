"""Writes drawings whose objects carry other applications' extended data,
with ezdxf, for the extended data tests:

- xdata.dxf (R2018): a LINE, an LWPOLYLINE, a TEXT, an INSERT, a HATCH, a
  DIMENSION and the layer BEAMS, each with the data of two applications
  (STEELTOOL: every kind of group, nested braces, Chinese text, a handle;
  REVIEW: a short note); the dimension also has ACAD's overrides; the
  LINE also has LINKS: handles (1005) of the layer BEAMS, of the TEXT, of
  the LWPOLYLINE and of no object (FFFFF);
- xdata_limits.dxf (R2000): a LINE with 18 KB of one application's data
  and a short part of another, a LINE whose data's braces do not close, a
  LINE with 10 KB of each of two applications, an old-style POLYLINE whose vertex has data, an INSERT whose ATTRIB has data.

usage: make_xdata_drawings.py FOLDER
"""
import os
import sys

import ezdxf

folder = sys.argv[1]

APPS = ("STEELTOOL", "REVIEW", "LINKS")


def steeltool(handle):
    return [(1000, "钢梁 H300×150 Q355"), (1002, "{"), (1070, 7), (1071, 1234567), (1040, 2.5),
            (1002, "{"), (1000, "inner"), (1002, "}"), (1002, "}"), (1003, "BEAMS"),
            (1004, b"\xde\xad\xbe\xef\x00"), (1005, handle), (1010, (1.5, 2.5, 3.5)), (1011, (4, 5, 6)),
            (1041, 12.5), (1042, 0.5)]


REVIEW = [(1000, "checked by 王工"), (1070, 1)]


def tag(entity, handle):
    entity.set_xdata("STEELTOOL", steeltool(handle))
    entity.set_xdata("REVIEW", REVIEW)


doc = ezdxf.new("R2018", setup=True)
for app in APPS:
    doc.appids.new(app)
doc.layers.add("BEAMS", color=3)
msp = doc.modelspace()
line = msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "BEAMS"})
target = line.dxf.handle
tag(line, target)
tag(msp.add_lwpolyline([(0, 10), (50, 10), (50, 40)], dxfattribs={"layer": "BEAMS"}), target)
text = msp.add_text("梁 B1", dxfattribs={"height": 5})
text.set_placement((0, 50))
tag(text, target)
block = doc.blocks.new("BOLT")
block.add_circle((0, 0), 2)
tag(msp.add_blockref("BOLT", (80, 50)), target)
hatch = msp.add_hatch(color=2)
hatch.paths.add_polyline_path([(100, 0), (150, 0), (150, 40), (100, 40)])
tag(hatch, target)
dim = msp.add_linear_dim(base=(0, -20), p1=(0, 0), p2=(100, 0), override={"dimtxt": 4})
dim.render()
tag(dim.dimension, target)
tag(doc.layers.get("BEAMS"), target)
links = [(1005, doc.layers.get("BEAMS").dxf.handle), (1005, text.dxf.handle)]
links += [(1005, e.dxf.handle) for e in msp if e.dxftype() == "LWPOLYLINE"]
line.set_xdata("LINKS", links + [(1005, "FFFFF")])
doc.saveas(os.path.join(folder, "xdata.dxf"))

doc = ezdxf.new("R2000")
for app in ("BIG", "SMALL", "BROKEN", "FIRST", "SECOND", "VERTEXAPP", "ATTRIBAPP"):
    doc.appids.new(app)
msp = doc.modelspace()
big = msp.add_line((0, 0), (10, 0))
big.set_xdata("BIG", [(1000, "x" * 250)] * 72)
big.set_xdata("SMALL", [(1070, 5)])
broken = msp.add_line((0, 10), (10, 10))
broken.set_xdata("BROKEN", [(1002, "{"), (1000, "open")])
broken.set_xdata("SMALL", [(1070, 6)])
halves = msp.add_line((0, 40), (10, 40))
halves.set_xdata("FIRST", [(1000, "f" * 250)] * 40)
halves.set_xdata("SECOND", [(1000, "s" * 250)] * 40)
poly = msp.add_polyline2d([(0, 20), (10, 20), (10, 30)])
poly.vertices[1].set_xdata("VERTEXAPP", [(1000, "v")])
block = doc.blocks.new("TAGGED")
block.add_attdef("MARK", (0, 0))
ref = msp.add_blockref("TAGGED", (20, 20))
attrib = ref.add_attrib("MARK", "B1", (20, 20))
attrib.set_xdata("ATTRIBAPP", [(1000, "a")])
doc.saveas(os.path.join(folder, "xdata_limits.dxf"))
