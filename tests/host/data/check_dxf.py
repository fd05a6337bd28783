"""Prints what an independent DXF reader finds in a drawing, one fact a line:
ENTITY <type> <layer> [text], LAYER <name>, STYLE <name>, CODEPAGE <value>.
Names and texts as a CAD program shows them: \\U+XXXX escapes (which ezdxf's
reader leaves as they are) as their characters."""
import sys

import ezdxf



def shown(text):
    """The text with its escapes decoded; the two escapes of a character
    above U+FFFF (its UTF-16 units) joined into that character."""
    return ezdxf.decode_dxf_unicode(text).encode("utf-16-le", "surrogatepass").decode(
        "utf-16-le", "replace")


doc = ezdxf.readfile(sys.argv[1])
print("CODEPAGE", doc.header.get("$DWGCODEPAGE", ""))
for layer in doc.layers:
    print("LAYER", shown(layer.dxf.name))
for style in doc.styles:
    print("STYLE", style.dxf.name)
for e in doc.modelspace():
    line = ["ENTITY", e.dxftype(), shown(e.dxf.layer)]
    if e.dxftype() == "TEXT":
        line.append(shown(e.dxf.text))
    elif e.dxftype() == "MTEXT":
        line.append(shown(e.text))
    print(" ".join(line))
