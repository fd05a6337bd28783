"""What ezdxf finds in DXF files, one fact a line (UTF-8), for the DXF
exchange tests: the audit's counts, the layers' states, entity line weights
and thicknesses, $INSUNITS, texts, linetype dashes, hatch pattern lines, the
block records and the entities of blocks that are no layouts, the entities
of paper space (the first layout) and the blocks each space's INSERTs name.
Texts and names are shown as a CAD program shows them: \\U+XXXX escapes
(which ezdxf's reader leaves as they are) as their characters.

usage: ezdxf_report.py OUT FILE...
"""
import sys

import ezdxf



def shown(text):
    """The text with its escapes decoded; the two escapes of a character
    above U+FFFF (its UTF-16 units) joined into that character."""
    return ezdxf.decode_dxf_unicode(text).encode("utf-16-le", "surrogatepass").decode(
        "utf-16-le", "replace")


with open(sys.argv[1], "w", encoding="utf-8") as out:
    for name in sys.argv[2:]:
        doc = ezdxf.readfile(name)
        auditor = doc.audit()
        out.write("FILE %s\n" % name)
        out.write("AUDIT %d %d\n" % (len(auditor.errors), len(auditor.fixes)))
        for e in auditor.errors + auditor.fixes:
            out.write("ISSUE %s\n" % e.message)
        out.write("INSUNITS %d\n" % doc.header.get("$INSUNITS", -9))
        for layer in doc.layers:
            out.write("LAYER %s on=%d frozen=%d locked=%d plot=%d lw=%d\n" % (
                shown(layer.dxf.name), layer.is_on(), layer.is_frozen(), layer.is_locked(),
                layer.dxf.get("plot", 1), layer.dxf.get("lineweight", -3)))
        for block in doc.blocks:
            out.write("BLOCK %s %d\n" % (block.name, len(block)))
            if not block.is_any_layout:
                for e in block:
                    out.write("BLOCKENTITY %s %s\n" % (block.name, e.dxftype()))
        for lt in doc.linetypes:
            dashes = [t.value for t in lt.pattern_tags.tags if t.code == 49] if lt.pattern_tags else []
            out.write("LTYPE %s %s\n" % (lt.dxf.name, " ".join("%g" % d for d in dashes)))
        for e in doc.layout():
            out.write("PAPERENTITY %s %s\n" % (e.dxftype(), shown(e.dxf.layer)))
        for space, layout in (("model", doc.modelspace()), ("paper", doc.layout())):
            for e in layout.query("INSERT"):
                out.write("REF %s %s %s\n" % (space, shown(e.dxf.layer), e.dxf.name))
        for e in doc.modelspace():
            out.write("ENTITY %s %s lw=%d\n" % (e.dxftype(), shown(e.dxf.layer), e.dxf.get("lineweight", -1)))
            if e.dxf.hasattr("thickness"):
                out.write("THICKNESS %s %g\n" % (e.dxftype(), e.dxf.thickness))
            if e.dxftype() in ("TEXT", "MTEXT"):
                text = shown(e.dxf.text if e.dxftype() == "TEXT" else e.text)
                out.write("TEXT %s\n" % (text if len(text) < 200 else "%d characters" % len(text)))
            if e.dxftype() == "HATCH" and e.pattern:
                out.write("HATCH %s type=%d lines=%d\n" % (e.dxf.pattern_name, e.dxf.pattern_type, len(e.pattern.lines)))
                for line in e.pattern.lines:
                    out.write("PATTERNLINE %g %g,%g %g,%g %s\n" % (
                        line.angle, line.base_point[0], line.base_point[1], line.offset[0], line.offset[1],
                        " ".join("%g" % d for d in line.dash_length_items)))
            if e.dxftype() == "DIMENSION":
                override = e.override()
                out.write("DIMBLK %s\n" % override.get("dimblk", ""))
                out.write("DIMTEXT %s\n" % e.dxf.get("text", ""))
