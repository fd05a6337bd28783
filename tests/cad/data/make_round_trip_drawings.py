"""Writes drawings that an open and a save must keep, with ezdxf, for the
DXF round-trip tests:

- mtext_rotation.dxf: MTEXT turned 10, 30 and 90 degrees (group 50);
- mtext_columns.dxf (R2018): an MTEXT of three static columns at
  (500, 300), height 5, width 100;
- gradient.dxf: a hatch with a two-colour gradient;
- transparency.dxf: a line with a transparency of its own (group 440);
- rational.dxf: a rational spline (weights, group 41);
- arc_dimension.dxf: an ARC_DIMENSION with its picture block;
- block_polyline.dxf: a 2-D POLYLINE in a block an INSERT places;
- damaged.dxf (R12): a block with a line; the BLOCKS section ends without
  ENDSEC, and an entity whose number is "EOF" follows the file's EOF.

usage: make_round_trip_drawings.py FOLDER
"""
import os
import sys

import ezdxf

folder = sys.argv[1]


def path(name):
    return os.path.join(folder, name)


doc = ezdxf.new("R2000")
msp = doc.modelspace()
for i, angle in enumerate((10, 30, 90)):
    msp.add_mtext("M%d" % angle, dxfattribs={"insert": (i * 50, 0), "char_height": 2.5,
                                            "rotation": angle})
doc.saveas(path("mtext_rotation.dxf"))

doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_mtext_static_columns(["first", "second", "third"], width=50, gutter_width=2, height=100,
                             dxfattribs={"insert": (500, 300), "char_height": 5})
doc.saveas(path("mtext_columns.dxf"))

doc = ezdxf.new("R2018")
msp = doc.modelspace()
hatch = msp.add_hatch()
hatch.set_gradient((255, 0, 0), (0, 0, 255), rotation=30)
hatch.paths.add_polyline_path([(0, 0), (100, 0), (100, 50), (0, 50)], is_closed=True)
doc.saveas(path("gradient.dxf"))

doc = ezdxf.new("R2018")
msp = doc.modelspace()
line = msp.add_line((0, 0), (100, 0))
line.transparency = 0.5
doc.saveas(path("transparency.dxf"))

doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_rational_spline([(0, 0), (10, 20), (30, 20), (40, 0)], weights=[1, 3, 3, 1], degree=3)
doc.saveas(path("rational.dxf"))

doc = ezdxf.new("R2018")
msp = doc.modelspace()
dim = msp.add_arc_dim_3p(base=(0, 30), center=(0, 0), p1=(20, 0), p2=(0, 20), dimstyle="Standard")
dim.render()
doc.saveas(path("arc_dimension.dxf"))

doc = ezdxf.new("R2018")
msp = doc.modelspace()
block = doc.blocks.new("FRAME")
block.add_polyline2d([(0, 0), (10, 0), (10, 5)])
msp.add_blockref("FRAME", (0, 0))
doc.saveas(path("block_polyline.dxf"))

# An unterminated BLOCKS section: the file's EOF comes inside it and groups
# follow (as a cut and glued file has them).
doc = ezdxf.new("R12")
doc.blocks.new("B").add_line((0, 0), (10, 0))
doc.saveas(path("damaged.dxf"))
with open(path("damaged.dxf")) as f:
    text = f.read()
start = text.index("BLOCKS\n")
end = text.index("ENDSEC", start)
text = text[:end] + "EOF\n  0\nJUNK\n 10\nEOF\n  0\nEOF\n"
with open(path("damaged.dxf"), "w") as f:
    f.write(text)
