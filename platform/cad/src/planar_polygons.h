#pragma once
// Area, perimeter and set operations of polygons in a plane, for regions.
// Each operation lives in a translation unit of its own: Boost.Geometry's set
// operations are heavy to compile, and this header keeps them out of hatch.cpp.
#include <utility>
#include <vector>

namespace cad::detail {

// Each polygon is an outer ring then its holes; a ring is open (the first
// point is not repeated). Rings are oriented before use.
using PlaneRing = std::vector<std::pair<double, double>>;
using PlanePolygons = std::vector<std::vector<PlaneRing>>;

double planeArea(const PlanePolygons& polys);       // planar_measure.cpp
double planePerimeter(const PlanePolygons& polys);  // planar_measure.cpp
PlanePolygons planeUnion(const PlanePolygons& a, const PlanePolygons& b);         // planar_union.cpp
PlanePolygons planeIntersection(const PlanePolygons& a, const PlanePolygons& b);  // planar_intersection.cpp
PlanePolygons planeDifference(const PlanePolygons& a, const PlanePolygons& b);    // planar_difference.cpp

}  // namespace cad::detail
