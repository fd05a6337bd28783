# Writes drawings holding what the host does not model but carries through
# an open and a save: header variables, UCS, VIEW and named VPORT records,
# a group, a dictionary with an extended record, an entity's extension
# dictionary, and an R2018 solid's ACIS data in a drawing whose current
# material is one of its own.
import sys

import ezdxf

out = sys.argv[1]

doc = ezdxf.new("R2018")
h = doc.header
h["$PDMODE"] = 35
h["$PDSIZE"] = 2.5
h["$ANGBASE"] = 90.0
h["$ANGDIR"] = 1
h["$LUNITS"] = 4
h["$LUPREC"] = 3
h["$AUPREC"] = 2
h["$MEASUREMENT"] = 1
h["$MIRRTEXT"] = 1
h["$ATTMODE"] = 2
h["$PSLTSCALE"] = 0
h["$LIMMAX"] = (420.0, 297.0)
h["$PROJECTNAME"] = "Steel Hall 3"
h["$CELWEIGHT"] = 25
doc.ucs.new("BEAMS", dxfattribs={"origin": (100, 200, 0), "xaxis": (0, 1, 0), "yaxis": (-1, 0, 0)})
doc.views.new("DETAIL", dxfattribs={"center": (50, 60), "height": 120.0, "width": 160.0})
doc.viewports.new("TWO", dxfattribs={"center": (10, 20), "height": 300.0})
msp = doc.modelspace()
a = msp.add_line((0, 0), (10, 0))
b = msp.add_circle((5, 5), 3)
doc.groups.new("FRAME", description="main frame").extend([a, b])
d = doc.rootdict.add_new_dict("QB_NOTES")
x = d.add_xrecord("REV")
x.reset([(1, "rev B"), (40, 2.5), (70, 7)])
xd = a.new_extension_dict()
xr = xd.add_xrecord("WELD")
xr.reset([(1, "fillet 6")])
doc.saveas(out + "/carried.dxf")

solid = ezdxf.new("R2018")
solid.header["$CMATERIAL"] = solid.materials.new("STEEL").dxf.handle
s = solid.modelspace().add_3dsolid()
s.sab = b"ACIS BinaryFile" + bytes(range(256)) * 3 + b"End-of-ACIS-data"
solid.saveas(out + "/solid2018.dxf")
