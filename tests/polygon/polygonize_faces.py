#!/usr/bin/python3
"""Nodes the segments of a file (one a line: x1 y1 x2 y2) with shapely and
prints the noded segments ("S x1 y1 x2 y2") and every face polygonize finds
("F area x y x y ..."): the area inside the face's outer ring, then the ring's
corners without the closing repeat. Numbers are printed so that they read
back exactly."""
import sys

from shapely.geometry import LineString, MultiLineString, Polygon
from shapely.ops import polygonize, unary_union


def main():
    with open(sys.argv[1]) as f:
        rows = [tuple(map(float, line.split())) for line in f if line.strip()]
    noded = unary_union([LineString([(r[0], r[1]), (r[2], r[3])]) for r in rows])
    lines = list(noded.geoms) if isinstance(noded, MultiLineString) else [noded]
    out = []
    pieces = []
    for line in lines:
        coords = list(line.coords)
        for a, b in zip(coords, coords[1:]):
            out.append(f"S {a[0]!r} {a[1]!r} {b[0]!r} {b[1]!r}")
            pieces.append(LineString([a, b]))
    for face in polygonize(pieces):
        ring = list(face.exterior.coords)[:-1]
        area = Polygon(face.exterior).area
        out.append("F " + repr(area) + " " + " ".join(f"{x!r} {y!r}" for x, y in ring))
    print("\n".join(out))


if __name__ == "__main__":
    main()
