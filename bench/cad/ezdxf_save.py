#!/usr/bin/python3
"""Builds the drawing of bench_dxf (N lines and N texts in model space) with
ezdxf, saves it as an R2000 DXF to the given file and prints the CPU seconds
the save took."""
import sys
import time

import ezdxf


def main():
    count = int(sys.argv[1])
    path = sys.argv[2]
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(count):
        x = i * 1.234567
        msp.add_line((x, i * 0.5, 0), (x + 10.25, i * 0.5 + 3.125, 0))
        msp.add_text(f"Text {i}", dxfattribs={"insert": (x, i * 0.5 - 1, 0), "height": 2.5})
    start = time.process_time()
    doc.saveas(path)
    print(f"{time.process_time() - start:.9f}")


if __name__ == "__main__":
    main()
