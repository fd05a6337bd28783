// Point-in-polygon through Boost.Geometry.
#include "Polygon.h"

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace zanthor {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, true, true>;  // clockwise, closed

namespace {

// Points count as equal only on exact coordinates; the scan stops at the third distinct point, so
// {(0,0), (0,0), (1,0)} gives false.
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

struct PreparedRing::Impl {
  bool usable = false;
  BgPolygon polygon;
};

// bg::correct closes the ring and makes it clockwise, so open or closed input in either direction
// works. With fewer than three distinct points usable stays false.
PreparedRing::PreparedRing(const std::vector<Point2>& ring) : impl_(std::make_unique<Impl>()) {
  if (!hasThreeDistinct(ring)) return;
  auto& outer = impl_->polygon.outer();
  outer.reserve(ring.size() + 1);
  for (const Point2& p : ring) outer.emplace_back(p.x, p.y);
  bg::correct(impl_->polygon);
  impl_->usable = true;
}

PreparedRing::~PreparedRing() = default;

// bg::within is false for a point on the boundary, so edge points count as outside.
bool PreparedRing::contains(double x, double y) const {
  return impl_->usable && bg::within(BgPoint(x, y), impl_->polygon);
}

// A ring is prepared afresh on every call.
bool isPointIn(const std::vector<Point2>& ring, double x, double y) {
  return PreparedRing(ring).contains(x, y);
}

}  // namespace zanthor
