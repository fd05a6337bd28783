"""What ezdxf finds in a save of a drawing of make_carried_drawings.py, one
fact a line: "audit errors E fixes F", each header variable the drawing
set ("$PDMODE 35"; points as "x,y"), each UCS, VIEW and VPORT record
("UCS BEAMS origin 100,200,0 xaxis 0,1,0", "VIEW DETAIL center 50,60
height 120 width 160", "VPORT TWO center 10,20 height 300"), and the
entities of model space by type ("ENTITY LINE").

usage: ezdxf_carried_report.py OUT FILE
"""
import sys

import ezdxf

out, written = sys.argv[1:3]
doc = ezdxf.readfile(written)
audit = doc.audit()
lines = ["audit errors %d fixes %d" % (len(audit.errors), len(audit.fixes))]


def shown(v):
    if isinstance(v, (tuple, list)) or hasattr(v, "x"):
        return ",".join("%g" % c for c in v)
    if isinstance(v, float):
        return "%g" % v
    return str(v)


for name in ("$PDMODE", "$PDSIZE", "$ANGBASE", "$ANGDIR", "$LUNITS", "$LUPREC", "$AUPREC", "$MEASUREMENT",
             "$MIRRTEXT", "$ATTMODE", "$PSLTSCALE", "$LIMMAX", "$PROJECTNAME", "$CELWEIGHT"):
    if name in doc.header:
        lines.append("%s %s" % (name, shown(doc.header[name])))
for u in doc.ucs:
    lines.append("UCS %s origin %s xaxis %s" % (u.dxf.name, shown(u.dxf.origin), shown(u.dxf.xaxis)))
for v in doc.views:
    lines.append("VIEW %s center %s height %s width %s" % (v.dxf.name, shown(v.dxf.center), shown(v.dxf.height),
                                                         shown(v.dxf.width)))
for v in doc.viewports:
    if v.dxf.name.upper() != "*ACTIVE":
        lines.append("VPORT %s center %s height %s" % (v.dxf.name, shown(v.dxf.center), shown(v.dxf.height)))
for e in doc.modelspace():
    lines.append("ENTITY %s" % e.dxftype())
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
