#pragma once
// Boost.Geometry types and conversions behind planar_polygons.h; included only
// by the planar_*.cpp files.

// Boost.Geometry's set operations trip g++'s flow analysis with false
// "may be used uninitialized" reports inside the library's own code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "planar_polygons.h"

namespace cad::detail {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, false>;  // counter-clockwise, open
using BMulti = bg::model::multi_polygon<BPolygon>;

inline BMulti multiOf(const PlanePolygons& polys) {
  BMulti m;
  for (const auto& rings : polys) {
    BPolygon p;
    for (std::size_t k = 0; k < rings.size(); ++k) {
      auto& target = k == 0 ? p.outer() : (p.inners().emplace_back(), p.inners().back());
      for (auto [x, y] : rings[k]) target.push_back(BPoint(x, y));
    }
    bg::correct(p);
    m.push_back(p);
  }
  return m;
}

inline PlanePolygons polygonsOf(const BMulti& multi) {
  PlanePolygons out;
  for (const BPolygon& p : multi) {
    std::vector<PlaneRing> rings;
    PlaneRing outer;
    for (const BPoint& q : p.outer()) outer.push_back({q.x(), q.y()});
    rings.push_back(outer);
    for (const auto& in : p.inners()) {
      PlaneRing r;
      for (const BPoint& q : in) r.push_back({q.x(), q.y()});
      rings.push_back(r);
    }
    out.push_back(rings);
  }
  return out;
}

}  // namespace cad::detail
