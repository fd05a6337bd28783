// The difference of two sets of plane polygons.

// First: it silences a false warning of Boost.Geometry before any of it is read.
#include "planar_bg.h"

#include <boost/geometry/algorithms/difference.hpp>

namespace cad::detail {

PlanePolygons planeDifference(const PlanePolygons& a, const PlanePolygons& b) {
  BMulti result;
  bg::difference(multiOf(a), multiOf(b), result);
  return polygonsOf(result);
}

}  // namespace cad::detail
