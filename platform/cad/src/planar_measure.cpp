// Area and perimeter of plane polygons.

// First: it silences a false warning of Boost.Geometry before any of it is read.
#include "planar_bg.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>

namespace cad::detail {

double planeArea(const PlanePolygons& polys) { return bg::area(multiOf(polys)); }

double planePerimeter(const PlanePolygons& polys) { return bg::perimeter(multiOf(polys)); }

}  // namespace cad::detail
