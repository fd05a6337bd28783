// The union of two sets of plane polygons.

// First: it silences a false warning of Boost.Geometry before any of it is read.
#include "planar_bg.h"

#include <boost/geometry/algorithms/union.hpp>

namespace cad::detail {

PlanePolygons planeUnion(const PlanePolygons& a, const PlanePolygons& b) {
  BMulti result;
  bg::union_(multiOf(a), multiOf(b), result);
  return polygonsOf(result);
}

}  // namespace cad::detail
