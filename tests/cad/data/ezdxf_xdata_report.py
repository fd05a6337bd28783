"""Compares the extended data of a drawing with that of the drawing ezdxf
wrote (tests/cad/data/make_xdata_drawings.py), one fact a line: the audit
of FILE ("audit errors E fixes F"), whether each application has an APPID
record ("appid APP yes|no"), and for each object of the original that
carries data ("<kind> <app> same|missing|differs: ..."). Objects are
matched by kind (the layer by name); handles in 1005 groups are compared
by the object they name (a layer by its name, an entity by its type and a
property of its own), "0" and a handle of no object as "none". The
references of the LINE's LINKS data in our file, one a line: "link <i>
<object>" with the object so described, or "0" for a handle written as 0.

usage: ezdxf_xdata_report.py OUT ORIGINAL FILE
"""
import sys

import ezdxf

out, original, written = sys.argv[1:4]
APPS = ("STEELTOOL", "REVIEW", "LINKS")
KINDS = ("LINE", "LWPOLYLINE", "TEXT", "INSERT", "HATCH", "DIMENSION")


def objects(doc):
    found = {}
    for e in doc.modelspace():
        if e.dxftype() in KINDS and e.dxftype() not in found:
            found[e.dxftype()] = e
    layer = doc.layers.get("BEAMS")
    if layer is not None:
        found["LAYER"] = layer
    return found


def described(doc, handle):
    if handle == "0":
        return "0"
    obj = doc.entitydb.get(handle)
    if obj is None:
        return "none"
    kind = obj.dxftype()
    if kind == "LAYER":
        return "LAYER:" + obj.dxf.name
    if kind == "TEXT":
        return "TEXT:" + obj.dxf.text
    if kind == "LINE":
        return "LINE:%g,%g" % (obj.dxf.start.x, obj.dxf.start.y)
    if kind == "LWPOLYLINE":
        return "LWPOLYLINE:%d" % len(obj)
    return kind


def tags(obj, app):
    if not obj.has_xdata(app):
        return None
    doc = obj.doc
    return [(t.code, "none" if t.code == 1005 and described(doc, t.value) == "0" else
             described(doc, t.value) if t.code == 1005 else
             tuple(t.value) if isinstance(t.value, tuple) or hasattr(t.value, "x") else t.value)
            for t in obj.get_xdata(app)]


src = ezdxf.readfile(original)
doc = ezdxf.readfile(written)
auditor = doc.audit()
lines = ["audit errors %d fixes %d" % (len(auditor.errors), len(auditor.fixes))]
for app in APPS:
    lines.append("appid %s %s" % (app, "yes" if app in doc.appids else "no"))
mine = objects(doc)
for kind, obj in objects(src).items():
    for app in APPS:
        want = tags(obj, app)
        if want is None:
            continue
        got = tags(mine[kind], app) if kind in mine else None
        if got is None:
            state = "missing"
        elif got == want:
            state = "same"
        else:
            state = "differs: %r" % got
        lines.append("%s %s %s" % (kind, app, state))
if "LINE" in mine and mine["LINE"].has_xdata("LINKS"):
    for i, t in enumerate(mine["LINE"].get_xdata("LINKS")):
        lines.append("link %d %s" % (i, described(doc, t.value)))
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
