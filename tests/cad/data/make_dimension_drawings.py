"""Writes a drawing with ezdxf that holds dimensions and leaders as another
program makes them, one case on a layer of the case's name: dimension
styles with their zero suppression (DIMZIN, DIMAZIN), decimal separator
(DIMDSEP), text around the value (DIMPOST), arrow blocks and DIMSCALE, and
the case's own overrides.

usage: make_dimension_drawings.py CASES OUT [VERSION]

VERSION is the file's DXF version (R2010 by default); ezdxf writes a
style's DIMPOST only up to R2000.

CASES has one case a line, tab separated: name, kind (linear, radius,
diameter, angular3, angular2, leader), dimension style, overrides
("name=value,..."; numbers as numbers, the rest as names), origin x, origin
y, and the size the kind takes (the length of a linear dimension, the
radius of the others).
"""
import math
import sys

import ezdxf
from ezdxf.math import Vec2 as V

STYLES = {
    "Z8": {"dimzin": 8, "dimdec": 2, "dimdsep": 46},
    "SEP": {"dimzin": 8, "dimdec": 2, "dimdsep": 44},
    "FULL": {"dimzin": 0, "dimdec": 2, "dimazin": 0, "dimadec": 2, "dimdsep": 46},
    "S20": {"dimzin": 8, "dimdec": 2, "dimscale": 20, "dimdsep": 46},
    "POST": {"dimzin": 8, "dimdec": 2, "dimdsep": 46, "dimpost": "<> mm"},
}


def value(text):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


doc = ezdxf.new(sys.argv[3] if len(sys.argv) > 3 else "R2010")
for name, attribs in STYLES.items():
    style = doc.dimstyles.new(name)
    style.dxf.dimtxt = 2.5
    style.dxf.dimasz = 2.5
    style.dxf.dimexo = 0.625
    style.dxf.dimexe = 1.25
    style.dxf.dimgap = 0.625
    style.dxf.dimscale = 1
    for key, v in attribs.items():
        style.dxf.set(key, v)
msp = doc.modelspace()
with open(sys.argv[1], encoding="utf-8") as cases:
    for line in cases:
        if not line.strip():
            continue
        name, kind, style, overrides, ox, oy, size = line.rstrip("\n").split("\t")
        override = {}
        for pair in filter(None, overrides.split(",")):
            key, v = pair.split("=")
            override[key] = value(v)
        o = ezdxf.math.Vec2(float(ox), float(oy))
        size = float(size)
        attribs = {"layer": name}
        doc.layers.add(name)
        diagonal = ezdxf.math.Vec2.from_deg_angle(45, size)
        if kind == "linear":
            dim = msp.add_linear_dim(base=o + V(0, 100), p1=o, p2=o + V(size, 0), dimstyle=style,
                                     override=override, dxfattribs=attribs)
        elif kind == "radius":
            dim = msp.add_radius_dim(center=o, radius=size, angle=45, dimstyle=style,
                                     override=override, dxfattribs=attribs)
        elif kind == "diameter":
            dim = msp.add_diameter_dim(center=o, radius=size, angle=45, dimstyle=style,
                                       override=override, dxfattribs=attribs)
        elif kind == "angular3":
            dim = msp.add_angular_dim_3p(base=o + diagonal, center=o, p1=o + V(size, 0),
                                         p2=o + V(0, size), dimstyle=style, override=override,
                                         dxfattribs=attribs)
        elif kind == "angular2":
            dim = msp.add_angular_dim_2l(base=o + diagonal, line1=(o, o + V(size * 2, 0)),
                                         line2=(o, o + V(0, size * 2)), dimstyle=style,
                                         override=override, dxfattribs=attribs)
        elif kind == "leader":
            msp.add_leader([o, o + V(100, 100), o + V(200, 100)], dimstyle=style, override=override,
                           dxfattribs=attribs)
            continue
        else:
            raise SystemExit("unknown kind " + kind)
        dim.render()
doc.saveas(sys.argv[2])
