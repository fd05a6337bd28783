"""Compares a drawing with our save of it, as ezdxf reads both, for the DXF
as-read tests: every DXF attribute ezdxf reports of each entity (in model
space, paper space and each block, in order; an attribute a file leaves out
counts as its default), an INSERT's attributes, the multi-line text
embedded in an attribute, an MTEXT's text, polyline vertices, spline
points, hatch paths and pattern, a dimension's overridden variables, and
each block's flags, base point and xref path, each layer and each APPID
record. One fact a line:

  AUDIT <errors> <fixes>            ezdxf's audit of the save
  DIFF <where> <what>: <a> | <b>    a value of the drawing (a) the save (b)
                                    does not keep
  DIMTEXT <text>                    each text of the save's dimension
                                    pictures (TEXT, or MTEXT as plain text)

Names (layer, linetype, style) compare without case, as DXF's do; reals
within 1e-9 (relative for large values); an MTEXT's angle by what it means
(its direction, 11, else its rotation, 50). A dimension's picture block is the
save's own, and so are handles and owners.

usage: ezdxf_as_read_report.py OUT DRAWING SAVED
"""
import math
import sys

import ezdxf
from ezdxf.entities import DimStyleOverride

out_path, original_path, saved_path = sys.argv[1:4]
original = ezdxf.readfile(original_path)
saved = ezdxf.readfile(saved_path)
lines = []
audit = saved.audit()
lines.append("AUDIT %d %d" % (len(audit.errors), len(audit.fixes)))
for e in audit.errors + audit.fixes:
    lines.append("ISSUE %s" % e.message)

NAMES = {"layer", "linetype", "style", "dimstyle", "name", "text_style"}
SKIP = {"handle", "owner", "geometry"}


def same(a, b):
    if isinstance(a, str) and isinstance(b, str):
        return a == b
    if a is None or b is None:
        return a is b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-9) or (a == b)
    try:
        ta, tb = tuple(a), tuple(b)
    except TypeError:
        return a == b
    return len(ta) == len(tb) and all(same(x, y) for x, y in zip(ta, tb))


def shown(v):
    if isinstance(v, float):
        return repr(v)
    if hasattr(v, "x") and hasattr(v, "y"):
        return "(%s)" % ",".join(repr(c) for c in v)
    if isinstance(v, (list, tuple)):
        return "[%s]" % ",".join(shown(x) for x in v)
    return repr(v)


def diff(where, what, a, b):
    lines.append("DIFF %s %s: %s | %s" % (where, what, shown(a), shown(b)))


def value(dxf, key):
    v = dxf.get(key, None)
    if v is None:
        try:
            v = dxf.dxf_default_value(key)
        except Exception:
            v = None
    if key in NAMES and isinstance(v, str):
        v = v.upper()
    return v


def compare_namespace(where, a, b, skip=(), mtext=False):
    keys = set(a.all_existing_dxf_attribs()) | set(b.all_existing_dxf_attribs())
    for key in sorted(keys):
        if key in SKIP or key in skip or key.endswith("_handle"):
            continue
        if mtext and key in ("rotation", "text_direction"):
            continue
        va, vb = value(a, key), value(b, key)
        if not same(va, vb):
            diff(where, key, va, vb)


def points(entity):
    kind = entity.dxftype()
    if kind == "LWPOLYLINE":
        return {"points": [tuple(p) for p in entity.get_points("xyseb")]}
    if kind == "SPLINE":
        return {"fit_points": list(entity.fit_points), "control_points": list(entity.control_points),
                "knots": list(entity.knots), "weights": list(entity.weights)}
    if kind == "LEADER":
        return {"vertices": list(entity.vertices)}
    if kind == "MTEXT":
        return {"text": entity.text}
    if kind == "HATCH":
        paths = []
        for p in entity.paths:
            if hasattr(p, "vertices"):
                paths.append(("polyline", p.path_type_flags, [tuple(v) for v in p.vertices], p.is_closed))
            else:
                paths.append(("edges", p.path_type_flags, [e.type for e in p.edges]))
        pattern = []
        if entity.pattern is not None:
            pattern = [(l.angle, tuple(l.base_point), tuple(l.offset), list(l.dash_length_items))
                       for l in entity.pattern.lines]
        return {"paths": paths, "pattern": pattern}
    return {}


def rotation(mtext):
    """An MTEXT's angle: its direction (11) where it has one, else its
    rotation (50), as DXF has it."""
    return mtext.get_rotation()


def compare_children(where, kind, xs, ys, skip):
    """An entity's sub-entities (attributes, vertices) compared in order."""
    if len(xs) != len(ys):
        diff(where, kind + " count", len(xs), len(ys))
    for i, (x, y) in enumerate(zip(xs, ys)):
        compare_entity("%s %s %d" % (where, kind, i), x, y, skip)


def compare_entity(where, a, b, skip=()):
    if a.dxftype() != b.dxftype():
        diff(where, "type", a.dxftype(), b.dxftype())
        return
    where = "%s %s" % (where, a.dxftype())
    mtext = a.dxftype() == "MTEXT"
    compare_namespace(where, a.dxf, b.dxf, skip, mtext)
    if mtext and not same(rotation(a), rotation(b)):
        diff(where, "rotation", rotation(a), rotation(b))
    pa, pb = points(a), points(b)
    for key in sorted(set(pa) | set(pb)):
        if key in skip:
            continue
        if not same(pa.get(key), pb.get(key)):
            diff(where, key, pa.get(key), pb.get(key))
    if a.dxftype() in ("ATTRIB", "ATTDEF"):
        ea, eb = a.has_embedded_mtext_entity, b.has_embedded_mtext_entity
        if ea != eb:
            diff(where, "embedded_mtext", ea, eb)
        elif ea:
            ma, mb = a.virtual_mtext_entity(), b.virtual_mtext_entity()
            compare_namespace(where + " embedded MTEXT", ma.dxf, mb.dxf, skip, True)
            if not same(rotation(ma), rotation(mb)):
                diff(where + " embedded MTEXT", "rotation", rotation(ma), rotation(mb))
            if ma.text != mb.text:
                diff(where + " embedded MTEXT", "text", ma.text, mb.text)
    if a.dxftype() == "INSERT":
        compare_children(where, "attrib", list(a.attribs), list(b.attribs), skip)
    if a.dxftype() == "POLYLINE":
        compare_children(where, "vertex", list(a.vertices), list(b.vertices), skip)
    if a.dxftype() == "DIMENSION":
        oa = DimStyleOverride(a).dimstyle_attribs
        ob = DimStyleOverride(b).dimstyle_attribs
        for key in sorted(set(oa) | set(ob)):
            if key.endswith("_handle") or key in ("dimblk", "dimblk1", "dimblk2", "dimldrblk", "dimtxsty"):
                continue
            if not same(oa.get(key), ob.get(key)):
                diff(where, "override " + key, oa.get(key), ob.get(key))


def compare_layout(where, a, b, skip=()):
    ea, eb = list(a), list(b)
    if len(ea) != len(eb):
        diff(where, "entities", [e.dxftype() for e in ea], [e.dxftype() for e in eb])
    for i, (x, y) in enumerate(zip(ea, eb)):
        compare_entity("%s %d" % (where, i), x, y, skip)


def is_dimension_picture(name):
    return name.upper().startswith("*D") and name[2:].isdigit()


skip = set(sys.argv[4].split(",")) if len(sys.argv) > 4 and sys.argv[4] else set()
compare_layout("MODEL", original.modelspace(), saved.modelspace(), skip)
compare_layout("PAPER", original.layouts.active_layout(), saved.layouts.active_layout(), skip)
for block in original.blocks:
    if block.is_any_layout or is_dimension_picture(block.name):
        continue
    where = "BLOCK %s" % block.name
    if block.name not in saved.blocks:
        diff(where, "block", "present", "missing")
        continue
    other = saved.blocks.get(block.name)
    for key in ("flags", "xref_path", "base_point"):
        va, vb = value(block.block.dxf, key), value(other.block.dxf, key)
        if not same(va, vb):
            diff(where, key, va, vb)
    compare_layout(where, block, other, skip)
for layer in original.layers:
    where = "LAYER %s" % layer.dxf.name
    if layer.dxf.name not in saved.layers:
        diff(where, "layer", "present", "missing")
        continue
    compare_namespace(where, layer.dxf, saved.layers.get(layer.dxf.name).dxf)
for app in original.appids:
    if app.dxf.name not in saved.appids:
        diff("APPID %s" % app.dxf.name, "appid", "present", "missing")
for e in saved.modelspace():
    if e.dxftype() != "DIMENSION" or e.dxf.geometry not in saved.blocks:
        continue
    for t in saved.blocks.get(e.dxf.geometry):
        if t.dxftype() == "TEXT":
            lines.append("DIMTEXT %s" % t.dxf.text)
        elif t.dxftype() == "MTEXT":
            lines.append("DIMTEXT %s" % t.plain_text())
with open(out_path, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
