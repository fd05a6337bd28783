"""Compares the extended data of a drawing with that of the drawing ezdxf
wrote (tests/cad/data/make_xdata_drawings.py), one fact a line: the audit
of FILE ("audit errors E fixes F"), whether each application has an APPID
record ("appid APP yes|no"), and for each object of the original that
carries data ("<kind> <app> same|missing|differs: ..."). Objects are
matched by kind (the layer by name); handles in 1005 groups are compared
as written.

usage: ezdxf_xdata_report.py OUT ORIGINAL FILE
"""
import sys

import ezdxf

out, original, written = sys.argv[1:4]
APPS = ("STEELTOOL", "REVIEW")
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


def tags(obj, app):
    if not obj.has_xdata(app):
        return None
    return [(t.code, tuple(t.value) if isinstance(t.value, tuple) or hasattr(t.value, "x") else t.value)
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
        got = tags(mine[kind], app) if kind in mine else None
        if got is None:
            state = "missing"
        elif got == want:
            state = "same"
        else:
            state = "differs: %r" % got
        lines.append("%s %s %s" % (kind, app, state))
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
