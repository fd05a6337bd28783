#!/usr/bin/python3
"""Times shapely's polygonize on the segments of a file (one segment a line:
x1 y1 x2 y2) and prints the CPU seconds taken and the number of faces."""
import sys
import time

from shapely.geometry import LineString
from shapely.ops import polygonize


def main():
    with open(sys.argv[1]) as f:
        rows = [tuple(map(float, line.split())) for line in f if line.strip()]
    start = time.process_time()
    lines = [LineString([(r[0], r[1]), (r[2], r[3])]) for r in rows]
    faces = list(polygonize(lines))
    elapsed = time.process_time() - start
    print(f"{elapsed:.9f} {len(faces)}")


if __name__ == "__main__":
    main()
