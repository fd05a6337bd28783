"""What ezdxf finds in a saved DXF file, one fact a line, for the DXF
round-trip tests: the audit's counts and what it fixed, each MTEXT's insert,
height, width and rotation, each entity's own transparency, each
dimension's block and whether the file has it, and the entities of each
block that is no layout, with their owners' block names.

usage: ezdxf_round_trip_report.py OUT FILE
"""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[2])
auditor = doc.audit()
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write("AUDIT %d %d\n" % (len(auditor.errors), len(auditor.fixes)))
    for e in auditor.errors + auditor.fixes:
        out.write("ISSUE %s\n" % e.message)
    for e in doc.modelspace():
        if e.dxftype() == "MTEXT":
            p = e.dxf.insert
            out.write("MTEXT %g,%g h=%g w=%g rot=%g\n" % (p.x, p.y, e.dxf.char_height, e.dxf.get("width", 0),
                                                         e.get_rotation()))
        if e.dxf.hasattr("transparency"):
            out.write("TRANSPARENCY %s %#x\n" % (e.dxftype(), e.dxf.transparency))
        if e.dxftype() in ("DIMENSION", "ARC_DIMENSION"):
            name = e.dxf.get("geometry", "")
            out.write("DIMBLOCK %s %s %s\n" % (e.dxftype(), name, "found" if name in doc.blocks else "missing"))
    for block in doc.blocks:
        if block.is_any_layout:
            continue
        for e in block:
            owner = doc.entitydb.get(e.dxf.owner) if e.dxf.hasattr("owner") else None
            out.write("BLOCKENTITY %s %s owner=%s\n" % (block.name, e.dxftype(),
                                                       owner.dxf.name if owner is not None else "none"))
            if e.dxftype() == "POLYLINE":
                out.write("VERTICES %d seqend=%s\n" % (len(e.vertices), "yes" if e.seqend else "no"))
