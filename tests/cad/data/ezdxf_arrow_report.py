"""What ezdxf reads of the arrow blocks in a DXF file, one fact a line, for
the arrow block tests: the audit's counts; for each block that is no
layout its entities (kinds in order; a polyline as LWPOLYLINE with
":closed" when closed and ":wide" when it has a width), whether any of
them fills an area (a SOLID or a polyline with a width) and the extents of
what is drawn (a polyline's width included; "none" when nothing is); for
each dimension style the blocks its arrows (DIMBLK, DIMBLK1, DIMBLK2) name
by handle.

usage: ezdxf_arrow_report.py OUT FILE
"""
import math
import sys

import ezdxf


def arc_points(cx, cy, r, a0, a1):
    """Points of an arc (degrees, counter-clockwise), ends included."""
    sweep = (a1 - a0) % 360 or 360
    n = 720
    return [(cx + r * math.cos(math.radians(a0 + sweep * i / n)),
             cy + r * math.sin(math.radians(a0 + sweep * i / n))) for i in range(n + 1)]


def outline(e):
    """The points that bound what the entity draws."""
    kind = e.dxftype()
    if kind == "LINE":
        return [e.dxf.start, e.dxf.end]
    if kind in ("SOLID", "TRACE"):
        return [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.get("vtx3", e.dxf.vtx2)]
    if kind == "CIRCLE":
        return arc_points(e.dxf.center[0], e.dxf.center[1], e.dxf.radius, 0, 360)
    if kind == "ARC":
        return arc_points(e.dxf.center[0], e.dxf.center[1], e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
    if kind == "LWPOLYLINE":
        half = width(e) / 2
        pts = []
        for seg in e.virtual_entities():
            if seg.dxftype() == "LINE":
                x0, y0, x1, y1 = seg.dxf.start.x, seg.dxf.start.y, seg.dxf.end.x, seg.dxf.end.y
                length = math.hypot(x1 - x0, y1 - y0) or 1
                nx, ny = -(y1 - y0) / length * half, (x1 - x0) / length * half
                pts += [(x0 + nx, y0 + ny), (x0 - nx, y0 - ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny)]
            else:
                c, r = seg.dxf.center, seg.dxf.radius
                for radius in (r + half, max(r - half, 0)):
                    pts += arc_points(c[0], c[1], radius, seg.dxf.start_angle, seg.dxf.end_angle)
        return pts
    raise SystemExit("no outline for " + kind)


def width(e):
    """A polyline's width (its own, or the widest of its vertices'); 0 for others."""
    if e.dxftype() != "LWPOLYLINE":
        return 0
    return max([e.dxf.get("const_width", 0)] + [max(p[2], p[3]) for p in e.get_points("xyse")])


def name(e):
    kind = e.dxftype()
    if kind == "LWPOLYLINE":
        if e.closed:
            kind += ":closed"
        if width(e) > 0:
            kind += ":wide"
    return kind


doc = ezdxf.readfile(sys.argv[2])
auditor = doc.audit()
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write("AUDIT %d %d\n" % (len(auditor.errors), len(auditor.fixes)))
    for block in doc.blocks:
        if block.is_any_layout:
            continue
        entities = list(block)
        filled = any(e.dxftype() == "SOLID" or width(e) > 0 for e in entities)
        pts = [p for e in entities for p in outline(e)]
        extents = "%.6f %.6f %.6f %.6f" % (min(p[0] for p in pts), min(p[1] for p in pts),
                                           max(p[0] for p in pts), max(p[1] for p in pts)) if pts else "none"
        out.write("BLOCK %s kinds=%s filled=%d extents=%s\n" % (
            block.name, ",".join(name(e) for e in entities), filled, extents))
    for style in doc.dimstyles:
        # ezdxf names the blocks by the records the handles give, built-in
        # arrows without their underscore.
        for slot in ("dimblk", "dimblk1", "dimblk2"):
            out.write("DIMSTYLE %s %s %s\n" % (style.dxf.name, slot, style.dxf.get(slot, "")))
