"""A user's drawing as another program makes it: ezdxf, R2018 (texts in
UTF-8), Chinese and Western texts, a frame on layer 钢梁 with bar numbers on
layers 4 and 钢梁.

usage: make_user_drawing.py FILE.dxf
"""
import sys

import ezdxf

doc = ezdxf.new("R2018")
for name, color in (("钢梁", 1), ("4", 2), ("文字", 7)):
    doc.layers.add(name, color=color)
msp = doc.modelspace()
for start, end in (((0, 0), (100, 0)), ((100, 0), (100, 50)), ((100, 50), (0, 50)), ((0, 50), (0, 0))):
    msp.add_line(start, end, dxfattribs={"layer": "钢梁"})
msp.add_text("12", dxfattribs={"layer": "4", "height": 5}).set_placement((10, 10))
msp.add_text("34", dxfattribs={"layer": "钢梁", "height": 5}).set_placement((30, 10))
msp.add_text("钢梁 Ø20 ±5° Müller", dxfattribs={"layer": "文字", "height": 5}).set_placement((0, 100))
msp.add_text("Träger 第二跨 €", dxfattribs={"layer": "文字", "height": 5}).set_placement((0, 120))
msp.add_mtext("柱脚 Ø30", dxfattribs={"layer": "文字", "char_height": 5, "insert": (0, 140)})
doc.saveas(sys.argv[1])
