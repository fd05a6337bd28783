#!/usr/bin/python3
"""Times shapely's polygonize on the segments of a file (one segment a line:
x1 y1 x2 y2), as many times as asked (default 1): the LineStrings are made
before the timer, as the benchmark's segments are made before its own. Prints
the CPU seconds of each repetition on a line of its own, then "check <faces>"."""
import sys
import time

from shapely.geometry import LineString
from shapely.ops import polygonize


def main():
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    with open(sys.argv[1]) as f:
        rows = [tuple(map(float, line.split())) for line in f if line.strip()]
    lines = [LineString([(r[0], r[1]), (r[2], r[3])]) for r in rows]
    faces = 0
    for _ in range(repeats):
        start = time.process_time()
        faces = len(list(polygonize(lines)))
        print(f"{time.process_time() - start:.9f}")
    print(f"check {faces}")


if __name__ == "__main__":
    main()
