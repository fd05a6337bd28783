#include "Polygon.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace zanthor {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, true, true>;  // clockwise, closed

namespace {

bool hasThreeDistinct(const std::vector<Point2>& ring) {
  std::vector<const Point2*> distinct;
  for (const Point2& p : ring) {
    bool seen = false;
    for (const Point2* q : distinct) seen = seen || (q->x == p.x && q->y == p.y);
    if (!seen) distinct.push_back(&p);
    if (distinct.size() >= 3) return true;
  }
  return false;
}

}  // namespace

bool isPointIn(const std::vector<Point2>& ring, double x, double y) {
  if (!hasThreeDistinct(ring)) return false;
  BgPolygon polygon;
  auto& outer = polygon.outer();
  outer.reserve(ring.size() + 1);
  for (const Point2& p : ring) outer.emplace_back(p.x, p.y);
  bg::correct(polygon);
  return bg::within(BgPoint(x, y), polygon);
}

}  // namespace zanthor
