#!/usr/bin/python3
"""Builds the drawing of bench_dxf (N lines and N texts in model space) with
ezdxf and saves it as an R2000 DXF to the given file, as many times as asked
(default 1); prints the CPU seconds of each save on a line of its own (the
drawing is built before the timer, as the benchmark fills its own before)."""
import sys
import time

import ezdxf


def main():
    count = int(sys.argv[1])
    path = sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(count):
        x = i * 1.234567
        msp.add_line((x, i * 0.5, 0), (x + 10.25, i * 0.5 + 3.125, 0))
        msp.add_text(f"Text {i}", dxfattribs={"insert": (x, i * 0.5 - 1, 0), "height": 2.5})
    for _ in range(repeats):
        start = time.process_time()
        doc.saveas(path)
        print(f"{time.process_time() - start:.9f}")


if __name__ == "__main__":
    main()
