// The intersection of two sets of plane polygons.

// First: it silences a false warning of Boost.Geometry before any of it is read.
#include "planar_bg.h"

#include <boost/geometry/algorithms/intersection.hpp>

namespace cad::detail {

PlanePolygons planeIntersection(const PlanePolygons& a, const PlanePolygons& b) {
  BMulti result;
  bg::intersection(multiOf(a), multiOf(b), result);
  return polygonsOf(result);
}

}  // namespace cad::detail
