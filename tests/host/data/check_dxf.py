"""Prints what an independent DXF reader finds in a drawing, one fact a line:
ENTITY <type> <layer> [text], LAYER <name>, STYLE <name>, CODEPAGE <value>."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
print("CODEPAGE", doc.header.get("$DWGCODEPAGE", ""))
for layer in doc.layers:
    print("LAYER", layer.dxf.name)
for style in doc.styles:
    print("STYLE", style.dxf.name)
for e in doc.modelspace():
    line = ["ENTITY", e.dxftype(), e.dxf.layer]
    if e.dxftype() == "TEXT":
        line.append(e.dxf.text)
    print(" ".join(line))
