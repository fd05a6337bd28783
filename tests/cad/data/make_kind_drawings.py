"""Writes one small drawing for each entity kind and for each thing an open
and a save must keep as read, with ezdxf, for the DXF as-read tests
(tests/cad/dxf_as_read_test.cpp). Each drawing is FOLDER/<case>.dxf:

- line, circle, arc, text, mtext (also with a defined height and background
  fills), lwpolyline, polyline2d, polyline3d,
  ellipse, point, face, solid, trace, xline, ray, insert, minsert, hatch,
  leader, spline_fit: one or a few entities of the kind, with colours,
  line weights, thickness, extrusion where the kind has them;
- mirrored_insert: blocks ARROW (lines) and BOLT (a circle) inserted with
  extrusion (0,0,-1), as a mirrored detail is stored: the arrow at x
  -500..-400, the bolt at (-100,0);
- title_block (R2018): a block with a multi-line attribute definition (an
  embedded MTEXT 60 wide) and a single-line one, inserted with a multi-line
  attribute (80 wide) and a single-line one;
- xrefs: an attached xref (flags 4+16, path ..\\xref\\轴网_GRID.dwg) and an
  overlay (4+8), each inserted;
- colours: a layer of colour 4 with a true colour, a line of colour 5 with a
  true colour and a colour-book name, a line with only a true colour;
- dimension_tolerance: a linear dimension 500 long overriding DIMTOL,
  DIMTP 0.2, DIMTM 0.1, DIMTDEC 2, DIMTZIN 0, DIMTFAC 0.5, DIMPOST "<> mm"
  and DIMDSEP ",";
- dimension_limits: a linear dimension 500 long overriding DIMLIM, DIMTP 0.2,
  DIMTM 0.1, DIMDEC 1;
- mtext_tiny: an MTEXT 1e-300 high;
- appid: an APPID record no object uses;
- block_flags: a block with attribute definitions and flag 2;
- header_nul (R2000): a header variable whose name holds a NUL byte.

usage: make_kind_drawings.py FOLDER
"""
import math
import os
import sys

import ezdxf
from ezdxf.entities import MText

folder = sys.argv[1]


def save(doc, name):
    doc.saveas(os.path.join(folder, name + ".dxf"))


def new(version="R2018"):
    doc = ezdxf.new(version)
    doc.layers.add("STEEL", color=3, lineweight=35)
    return doc, doc.modelspace()


common = {"layer": "STEEL", "color": 1, "lineweight": 25}

doc, msp = new()
msp.add_line((0, 0, 0), (100, 50, 0), dxfattribs=dict(common, thickness=5))
msp.add_line((0, 10), (100, 60), dxfattribs={"linetype": "CONTINUOUS", "ltscale": 2.5})
save(doc, "line")

doc, msp = new()
msp.add_circle((10, 20), 5, dxfattribs=common)
msp.add_circle((30, 20), 7, dxfattribs={"extrusion": (0, 0, -1)})
save(doc, "circle")

doc, msp = new()
msp.add_arc((10, 20), 5, 30, 200, dxfattribs=common)
msp.add_arc((30, 20), 7, 10, 80, dxfattribs={"extrusion": (0, 0, -1)})
save(doc, "arc")

doc, msp = new()
msp.add_text("Steel 钢梁", dxfattribs=dict(common, height=3.5, rotation=30, width=0.8)).set_placement((5, 5))
msp.add_text("centred", dxfattribs={"height": 2.5}).set_placement((50, 5), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
msp.add_text("mirrored", dxfattribs={"height": 2.5, "extrusion": (0, 0, -1)}).set_placement((-80, 30))
save(doc, "text")

doc, msp = new()
msp.add_mtext("first\\Psecond 钢梁", dxfattribs=dict(common, char_height=3.5, insert=(10, 10), width=80,
                                                      rotation=15, attachment_point=5))
# A box of its own height and fills behind the text: a colour number, the
# drawing's background, a true colour.
filled = msp.add_mtext("filled 钢梁\\Psecond", dxfattribs=dict(char_height=3.5, insert=(10, 40), width=80))
filled.dxf.defined_height = 12.5
filled.set_bg_color(2, scale=1.5)
msp.add_mtext("canvas", dxfattribs=dict(char_height=2.5, insert=(10, 60), width=40)).set_bg_color("canvas", scale=1.2)
msp.add_mtext("rgb", dxfattribs=dict(char_height=2.5, insert=(10, 80), width=40)).set_bg_color((200, 100, 50), scale=1.3)
save(doc, "mtext")

doc, msp = new()
msp.add_lwpolyline([(0, 0, 1, 1, 0), (50, 0, 0, 0, 0.5), (50, 30, 0, 0, 0)], format="xyseb", close=True,
                   dxfattribs=common)
msp.add_lwpolyline([(0, 40), (20, 60)], dxfattribs={"const_width": 2})
save(doc, "lwpolyline")

doc, msp = new()
p = msp.add_polyline2d([(0, 0), (30, 0), (30, 20)], dxfattribs=dict(common, default_start_width=1,
                                                                     default_end_width=1))
p.close(True)
save(doc, "polyline2d")

doc, msp = new()
msp.add_polyline3d([(0, 0, 0), (30, 0, 10), (30, 20, 20)], dxfattribs=common)
save(doc, "polyline3d")

doc, msp = new()
msp.add_ellipse((10, 10), major_axis=(20, 5), ratio=0.4, start_param=0.5, end_param=4, dxfattribs=common)
msp.add_ellipse((60, 10), major_axis=(10, 0), ratio=0.5, dxfattribs={"extrusion": (0, 0, -1)})
save(doc, "ellipse")

doc, msp = new()
msp.add_point((5, 6, 7), dxfattribs=dict(common, thickness=2))
save(doc, "point")

doc, msp = new()
face = msp.add_3dface([(0, 0, 0), (10, 0, 0), (10, 10, 5), (0, 10, 5)], dxfattribs=common)
face.dxf.invisible = 2
save(doc, "face")

doc, msp = new()
msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)], dxfattribs=common)
msp.add_solid([(20, 0), (30, 0), (20, 10)], dxfattribs={"extrusion": (0, 0, -1)})
save(doc, "solid")

doc, msp = new()
msp.add_trace([(0, 0), (10, 0), (0, 5), (10, 5)], dxfattribs=common)
save(doc, "trace")

doc, msp = new()
msp.add_xline((0, 0), (1, 1), dxfattribs=common)
save(doc, "xline")

doc, msp = new()
msp.add_ray((5, 5), (0, 1), dxfattribs=common)
save(doc, "ray")

doc, msp = new()
block = doc.blocks.new("PLATE", base_point=(5, 5))
block.add_line((0, 0), (20, 0))
block.add_circle((10, 10), 4)
msp.add_blockref("PLATE", (100, 50), dxfattribs=dict(common, xscale=2, yscale=1.5, rotation=30))
save(doc, "insert")

doc, msp = new()
block = doc.blocks.new("HOLE")
block.add_circle((0, 0), 3)
ref = msp.add_blockref("HOLE", (10, 10), dxfattribs=common)
ref.grid(size=(3, 4), spacing=(20, 15))
save(doc, "minsert")

doc, msp = new()
hatch = msp.add_hatch(color=2, dxfattribs={"layer": "STEEL"})
hatch.paths.add_polyline_path([(0, 0), (40, 0), (40, 20), (0, 20)], is_closed=True)
hatch.set_pattern_fill("ANSI31", scale=0.5, angle=15)
save(doc, "hatch")

doc, msp = new()
msp.add_leader([(0, 0), (20, 20), (40, 20)], dxfattribs=common)
save(doc, "leader")

# Fit points clockwise in the xy plane.
doc, msp = new()
msp.add_spline([(0, 0), (10, 10), (20, 0), (30, -10), (40, 0)], dxfattribs=common)
save(doc, "spline_fit")

# A mirrored detail: extrusion (0,0,-1), insertion points in its OCS.
doc, msp = new()
arrow = doc.blocks.new("ARROW")
arrow.add_line((0, 0), (100, 0), dxfattribs={"layer": "STEEL"})
arrow.add_line((100, 0), (80, 10), dxfattribs={"layer": "STEEL"})
arrow.add_line((100, 0), (80, -10), dxfattribs={"layer": "STEEL"})
bolt = doc.blocks.new("BOLT")
bolt.add_circle((0, 0), 10, dxfattribs={"layer": "STEEL"})
bolt.add_line((-12, 0), (12, 0))
msp.add_blockref("ARROW", (400, 0), dxfattribs={"extrusion": (0, 0, -1)})
msp.add_blockref("BOLT", (100, 0), dxfattribs={"extrusion": (0, 0, -1), "color": 5})
save(doc, "mirrored_insert")

# A title block with multi-line attributes (R2018: embedded MTEXT).
doc, msp = new("R2018")
tb = doc.blocks.new("TITLE")
for a, b in (((0, 0), (180, 0)), ((180, 0), (180, 60)), ((180, 60), (0, 60)), ((0, 60), (0, 0))):
    tb.add_line(a, b)
note = tb.add_attdef("NOTE", (10, 50), text="first line", dxfattribs={"height": 3.5})
mt = MText.new(dxfattribs={"char_height": 3.5, "insert": (10, 50), "width": 60})
mt.text = "first line\\Psecond line\\Pthird line"
note.embed_mtext(mt)
tb.add_attdef("NUMBER", (10, 10), text="0", dxfattribs={"height": 5})
ref = msp.add_blockref("TITLE", (0, 0))
attrib = ref.add_attrib("NOTE", "Zeile eins", (10, 50), dxfattribs={"height": 3.5})
mt = MText.new(dxfattribs={"char_height": 3.5, "insert": (10, 50), "width": 80})
mt.text = "Zeile eins\\PZeile zwei 钢梁"
attrib.embed_mtext(mt)
ref.add_attrib("NUMBER", "A-101", (10, 10), dxfattribs={"height": 5})
save(doc, "title_block")

doc, msp = new()
doc.add_xref_def("..\\xref\\轴网_GRID.dwg", "GRID")
doc.add_xref_def("..\\xref\\COLUMNS.dwg", "COLUMNS", flags=4 | 8)
msp.add_blockref("GRID", (0, 0))
msp.add_blockref("COLUMNS", (10, 0))
save(doc, "xrefs")

doc, msp = new()
layer = doc.layers.add("TC", color=4)
layer.rgb = (10, 120, 200)
line = msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "TC", "color": 5})
line.rgb = (200, 30, 40)
line.dxf.color_name = "RAL CLASSIC$RAL 3020"
msp.add_line((0, 10), (10, 10), dxfattribs={"true_color": 0x102030})
save(doc, "colours")

doc, msp = new()
dim = msp.add_linear_dim(base=(0, 50), p1=(0, 0), p2=(500, 0), dimstyle="Standard",
                         override={"dimtol": 1, "dimtp": 0.2, "dimtm": 0.1, "dimtdec": 2, "dimdec": 0,
                                   "dimpost": "<> mm", "dimdsep": ord(","), "dimtxt": 10, "dimasz": 10,
                                   "dimtfac": 0.5, "dimtzin": 0})
dim.render()
save(doc, "dimension_tolerance")

doc, msp = new()
dim = msp.add_linear_dim(base=(0, 50), p1=(0, 0), p2=(500, 0), dimstyle="Standard",
                         override={"dimlim": 1, "dimtp": 0.2, "dimtm": 0.1, "dimdec": 1, "dimdsep": ord("."),
                                   "dimtxt": 10, "dimasz": 10})
dim.render()
save(doc, "dimension_limits")

doc, msp = new()
msp.add_mtext("tiny", dxfattribs={"char_height": 1e-300, "insert": (0, 0)})
save(doc, "mtext_tiny")

doc, msp = new()
doc.appids.new("UNUSED_APP")
msp.add_line((0, 0), (1, 1))
save(doc, "appid")

doc, msp = new()
block = doc.blocks.new("TAGGED")
block.block.dxf.flags = 2
block.add_attdef("MARK", (0, 0), dxfattribs={"height": 2.5})
block.add_line((0, 0), (10, 0))
msp.add_blockref("TAGGED", (0, 0)).add_auto_attribs({"MARK": "B1"})
save(doc, "block_flags")

# A header variable whose name holds a NUL byte, put into ezdxf's file.
doc, msp = new("R2000")
msp.add_line((0, 0), (1, 1))
save(doc, "header_nul")
name = os.path.join(folder, "header_nul.dxf")
with open(name, "rb") as f:
    data = f.read()
at = data.index(b"$ACADVER")
at = data.index(b"  9\n", at)
data = data[:at] + b"  9\n$QB\x00NOTE\n  1\nhello\n" + data[at:]
with open(name, "wb") as f:
    f.write(data)
