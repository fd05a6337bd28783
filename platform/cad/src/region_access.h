#pragma once
// Region internals for the host's own sources (solids, DXF): polygons in
// world coordinates (each an outer ring then its holes) and a region built
// from such rings.
#include <vector>

#include "cad/hatch.h"

namespace cad::detail {

struct RegionAccess {
  using Polygon = std::vector<std::vector<Point3>>;
  static std::vector<Polygon> polygons(const Region& r);
  static Matrix3d toWorld(const Region& r) { return r.toWorld_; }
  // Rings (world, all in the plane) sorted into outer rings and holes.
  static void assign(Region& r, const Matrix3d& toWorld, const std::vector<std::vector<Point3>>& rings);
};

}  // namespace cad::detail
