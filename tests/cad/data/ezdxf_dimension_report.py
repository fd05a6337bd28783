"""What ezdxf reads of the dimensions and leaders in a DXF file, one fact a
line, for the dimension exchange tests: the audit's counts; for each
dimension (by its layer) the TEXT, SOLID and LINE entities of its block;
for each leader its arrow size, scale and block.

usage: ezdxf_dimension_report.py OUT FILE
"""
import sys

import ezdxf


def xy(points):
    return " ".join("%.6f %.6f" % (p[0], p[1]) for p in points)


doc = ezdxf.readfile(sys.argv[2])
auditor = doc.audit()
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write("AUDIT %d %d\n" % (len(auditor.errors), len(auditor.fixes)))
    for e in doc.modelspace():
        layer = e.dxf.layer
        if e.dxftype() == "DIMENSION":
            block = doc.blocks.get(e.dxf.geometry)
            out.write("DIM %s %s\n" % (layer, e.dxf.geometry))
            for b in block or []:
                if b.dxftype() == "TEXT":
                    out.write("TEXT %s %s\n" % (layer, b.dxf.text))
                elif b.dxftype() == "SOLID":
                    out.write("SOLID %s %s\n" % (layer, xy([b.dxf.vtx0, b.dxf.vtx1, b.dxf.vtx2, b.dxf.vtx3])))
                elif b.dxftype() == "LINE":
                    out.write("LINE %s %s\n" % (layer, xy([b.dxf.start, b.dxf.end])))
        elif e.dxftype() == "LEADER":
            # The leader's own values (ACAD's DSTYLE data) over its style's.
            style = doc.dimstyles.get(e.dxf.dimstyle)
            own = e.get_acad_dstyle(style)

            def get(key, default):
                return own.get(key, style.dxf.get(key, default))

            out.write("LEADER %s dimasz=%g dimscale=%g dimldrblk=%s\n" % (
                layer, get("dimasz", 0), get("dimscale", 1), get("dimldrblk", "")))
