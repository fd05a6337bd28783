#pragma once
// Boost.Geometry models of polygon sets and the conversions to and from
// them; only the polyset sources include this.

// Boost.Geometry's set operations trip g++'s flow analysis with false
// "may be used uninitialized" reports inside the library's own code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "polyset.h"

namespace cad::polyset {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, false>;  // counter-clockwise, open
using BMulti = bg::model::multi_polygon<BPolygon>;

inline BMulti toModel(const Set& s) {
  BMulti m;
  for (const Polygon& rings : s) {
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

inline Set fromModel(const BMulti& m) {
  Set s;
  for (const BPolygon& p : m) {
    Polygon poly;
    Ring outer;
    for (const BPoint& q : p.outer()) outer.push_back({q.x(), q.y()});
    poly.push_back(outer);
    for (const auto& in : p.inners()) {
      Ring r;
      for (const BPoint& q : in) r.push_back({q.x(), q.y()});
      poly.push_back(r);
    }
    s.push_back(poly);
  }
  return s;
}

}  // namespace cad::polyset
