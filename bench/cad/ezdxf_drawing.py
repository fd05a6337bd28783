#!/usr/bin/python3
"""Writes a drawing of N entities (N/2 lines and N/2 texts in model space)
with ezdxf: ezdxf_drawing.py VERSION N PATH [gbk]. VERSION is a DXF version
ezdxf writes (R2000, R2018 ...); with "gbk" the texts are Chinese and the
file is written in code page ANSI_936."""
import sys

import ezdxf


def main():
    version, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    gbk = len(sys.argv) > 4 and sys.argv[4] == "gbk"
    doc = ezdxf.new(version)
    if gbk:
        doc.encoding = "gbk"
    msp = doc.modelspace()
    for i in range(count // 2):
        x = i * 1.234567
        msp.add_line((x, i * 0.5, 0), (x + 10.25, i * 0.5 + 3.125, 0))
        text = f"钢梁 {i}" if gbk else f"Text {i}"
        msp.add_text(text, dxfattribs={"insert": (x, i * 0.5 - 1, 0), "height": 2.5})
    doc.saveas(path)


if __name__ == "__main__":
    main()
