// Section properties by two roads: exact boundary integrals for area and
// moments, sampled polygons (Boost.Geometry) for centroid and plastic axes.
#include "SectionProperties.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/centroid.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/strategies/cartesian/centroid_bashein_detmer.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>

namespace quorbel {

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed
using BBox = bg::model::box<BPoint>;

// Pairs a corrected polygon with the sign of its ring as the integrals count it, so a loop running
// the other way from the outer one subtracts its clipped pieces in overPieces.
struct SignedPolygon {
  BPolygon polygon;
  double sign = 1;
};

// Signed area as the integrals count it: positive for a clockwise ring.
double ringArea(const Ring& ring) {
  // A closed ring needs at least three distinct points plus the repeated first one, so fewer than
  // four points give 0.
  if (ring.size() < 4) return 0;
  double sum = 0;
  for (std::size_t j = 0; j + 1 < ring.size(); ++j)
    sum += ring[j + 1].first * ring[j].second - ring[j + 1].second * ring[j].first;
  return sum / 2;
}

// Each ring becomes the outer ring of its own polygon; no inner rings are built, and holes are
// handled by sign instead.
BPolygon toPolygon(const Ring& ring) {
  BPolygon p;
  for (const auto& [x, y] : ring) bg::append(p.outer(), BPoint(x, y));
  return p;
}

// Polygons of the curves with their signs, corrected; the sums of step 2 of
// the calculation when asked.
bool buildPolygons(const CurveList& curves, std::vector<SignedPolygon>& out, double* sumA = nullptr,
                   double* sumAx = nullptr, double* sumAy = nullptr) {
  std::vector<std::vector<const section_curve*>> loops;
  std::vector<Ring> rings;
  if (!curves_to_polygons(curves, loops, rings)) return false;
  for (const Ring& ring : rings) {
    SignedPolygon sp;
    sp.polygon = toPolygon(ring);
    const double a = ringArea(ring);
    // The centroid sums are weighted by the signed ring area and taken before correct(), so a loop
    // of opposite direction takes away from the section's first moments.
    if (sumA) {
      BPoint c(0, 0);
      bg::centroid(sp.polygon, c);
      *sumA += a;
      *sumAx += a * c.x();
      *sumAy += a * c.y();
    }
    // The sign must be read before correct(), which reorients the ring to the polygon type's
    // clockwise order and would lose the original direction.
    sp.sign = a < 0 ? -1 : 1;
    bg::correct(sp.polygon);
    out.push_back(std::move(sp));
  }
  return true;
}

// Clips every polygon to the box and adds f over the pieces with each polygon's sign; the absolute
// value makes the result independent of which way the outer loop runs.
template <class F>
double overPieces(const std::vector<SignedPolygon>& polygons, const BBox& box, F f) {
  double total = 0;
  for (const SignedPolygon& sp : polygons) {
    std::vector<BPolygon> pieces;
    bg::intersection(sp.polygon, box, pieces);
    for (const BPolygon& piece : pieces) total += sp.sign * f(piece);
  }
  return std::abs(total);
}

double clippedArea(const std::vector<SignedPolygon>& polygons, const BBox& box) {
  return overPieces(polygons, box, [](const BPolygon& p) { return std::abs(bg::area(p)); });
}

// First moment about the horizontal line y = axis: each clipped piece counts its area times the
// distance from its centroid to the line.
double halfMomentY(const std::vector<SignedPolygon>& polygons, const BBox& box, double axis) {
  return overPieces(polygons, box, [axis](const BPolygon& p) {
    BPoint c(0, 0);
    bg::centroid(p, c);
    return std::abs(bg::area(p)) * (c.y() - axis);
  });
}

double halfMomentX(const std::vector<SignedPolygon>& polygons, const BBox& box, double axis) {
  return overPieces(polygons, box, [axis](const BPolygon& p) {
    BPoint c(0, 0);
    bg::centroid(p, c);
    return std::abs(bg::area(p)) * (c.x() - axis);
  });
}

// Halves the area by bisection; clip(mid) gives the area on the far side.
template <class Clip>
double bisect(double lo, double hi, double half, Clip clip) {
  // Assumes the far-side area falls as mid rises: a positive f means too much area beyond mid, so
  // lo moves up. Stops within 1e-8 in area or interval, or after 2000 passes, and returns the last
  // mid tried.
  double mid = (lo + hi) / 2;
  for (int i = 0; i < 2000; ++i) {
    mid = (lo + hi) / 2;
    const double f = clip(mid) - half;
    if (std::abs(f) < 1e-8 || std::abs(hi - lo) < 1e-8) break;
    if (f > 0)
      lo = mid;
    else
      hi = mid;
  }
  return mid;
}

// Grows [lo, hi] by the axis extremes of an arc that lie inside its sweep.
void arcExtents(const section_arc& arc, double& xmin, double& xmax, double& ymin, double& ymax) {
  double start = arc.start_angle, end = arc.end_angle;
  normalize_angles(start, end);
  auto grow = [&](const Point3& p) {
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  };
  grow(arc.point_at(start));
  grow(arc.point_at(end));
  const double lo = std::min(start, end), hi = std::max(start, end);
  // x and y reach their extremes at multiples of pi/2; k from -4 to 8 covers -2pi to 4pi, and only
  // angles strictly inside the sweep are added, since the two ends were grown above.
  for (int k = -4; k <= 8; ++k) {
    const double a = k * kPi / 2;
    if (a > lo && a < hi) grow(arc.point_at(a));
  }
}

// Moves the curves back on every way out of a scope.
struct MoveBack {
  // Runs in its destructor, so the curves return by (dx, dy) on normal exit, early return or
  // exception alike; rebox also refreshes the stored bounding box.
  SectionProperties& p;
  double dx, dy;
  bool rebox;
  ~MoveBack() {
    p.translate_curves(dx, dy);
    if (rebox) p.bounding_box();
  }
};

double areaMoment(SectionProperties& p, bool above, double at) {
  // Uses cx and cy left by calculate(), so calculate must have run; the curves are put in
  // centroidal coordinates and the polygons are built from them, making `at` a distance from the
  // centroid.
  p.translate_curves(-p.cx, -p.cy);
  MoveBack back{p, p.cx, p.cy, true};
  p.bounding_box();
  // A margin of 10 beyond the bounding box keeps the clip box wider than the section on its open
  // sides.
  const double x0 = p.xmin - 10, x1 = p.xmax + 10, y0 = p.ymin - 10, y1 = p.ymax + 10;
  std::vector<SignedPolygon> polygons;
  if (!buildPolygons(p.curves, polygons)) return 0;
  // A line beyond the section leaves nothing on its far side.
  if (above ? !(at < y1) : !(at < x1)) return 0;
  // Box from the line up to the top (above) or from the line to the right edge; the moment is
  // taken about the centroidal axis at 0.
  const BBox box = above ? BBox(BPoint(x0, at), BPoint(x1, y1)) : BBox(BPoint(at, y0), BPoint(x1, y1));
  if (above) return halfMomentY(polygons, box, 0);
  return halfMomentX(polygons, box, 0);
}

}  // namespace

void sample_arc(const Point3& center, double radius, double start, double end, int parts, bool forward,
                Ring& out) {
  normalize_angles(start, end);
  // Only interior points are emitted: with parts 4 from 0 to pi, step is pi/4 and i = 1..3 give
  // pi/4, pi/2, 3pi/4; i = 4 gives pi, not below pi - pi/8, so the loop stops with parts - 1
  // points.
  const double step = (end - start) / parts;
  Ring pts;
  for (int i = 1;; ++i) {
    const double a = start + i * step;
    if (!(a < end - step / 2) || i > parts) break;
    pts.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
  }
  // Reversed for a backward curve so the points follow the traversal between that curve's start
  // and the next curve's start.
  if (!forward) std::reverse(pts.begin(), pts.end());
  out.insert(out.end(), pts.begin(), pts.end());
}

bool curves_to_polygons(const CurveList& curves, std::vector<std::vector<const section_curve*>>& loops,
                        std::vector<Ring>& polygons) {
  std::vector<const section_curve*> chain;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    chain.push_back(curves[i].get());
    const Point3 s = chain.front()->start_point();
    const Point3 e = curves[i]->end_point();
    // A loop closes when the current curve's end lies within a squared distance of 1e-8 of the
    // chain's first start point; curves left in an unclosed chain at the end are dropped.
    const bool closes = (s.x - e.x) * (s.x - e.x) + (s.y - e.y) * (s.y - e.y) + (s.z - e.z) * (s.z - e.z) < 1e-8;
    if (closes) {
      loops.push_back(chain);
      chain.clear();
    }
    if (i + 1 == curves.size()) break;
  }
  for (const auto& loop : loops) {
    Ring ring;
    for (const section_curve* c : loop) {
      // Each curve adds its start point, and arcs and circles add their interior samples after it;
      // the end point arrives as the next curve's start.
      const Point3 p = c->start_point();
      ring.emplace_back(p.x, p.y);
      if (is_curve(*c, "section_arc")) {
        const auto& arc = static_cast<const section_arc&>(*c);
        sample_arc(arc.center, arc.radius, arc.start_angle, arc.end_angle, 50, arc.forward, ring);
      } else if (is_curve(*c, "section_circle")) {
        const auto& circle = static_cast<const section_circle&>(*c);
        sample_arc(circle.center, circle.radius, 0, kTwoPi, 200, circle.forward, ring);
      }
    }
    // The ring is closed by repeating its first point, as Ring requires.
    if (!ring.empty()) ring.push_back(ring.front());
    polygons.push_back(std::move(ring));
  }
  return !loops.empty();
}

bool loops_nested(const CurveList& curves) {
  std::vector<std::vector<const section_curve*>> loops;
  std::vector<Ring> rings;
  if (!curves_to_polygons(curves, loops, rings) || rings.size() != 2) return false;
  BPolygon a = toPolygon(rings[0]), b = toPolygon(rings[1]);
  bg::correct(a);
  bg::correct(b);
  // Each ring's first point is tested against the other polygon, so nesting is decided by one
  // vertex per loop.
  if (rings[0].empty() || rings[1].empty()) return false;
  const BPoint pa(rings[0][0].first, rings[0][0].second), pb(rings[1][0].first, rings[1][0].second);
  return bg::within(pb, a) || bg::within(pa, b);
}

void SectionProperties::reset() { *this = SectionProperties(); }

void SectionProperties::translate_curves(double dx, double dy) {
  for (auto& c : curves) c->move(dx, dy);
}

void SectionProperties::bounding_box() {
  bool first = true;
  for (const auto& c : curves) {
    double x0, x1, y0, y1;
    // Kinds other than line, arc and circle are skipped; with none of these, the stored extremes
    // stay as they were.
    if (is_curve(*c, "section_line")) {
      const auto& l = static_cast<const section_line&>(*c);
      x0 = std::min(l.start.x, l.end.x), x1 = std::max(l.start.x, l.end.x);
      y0 = std::min(l.start.y, l.end.y), y1 = std::max(l.start.y, l.end.y);
    } else if (is_curve(*c, "section_arc")) {
      const auto& a = static_cast<const section_arc&>(*c);
      const Point3 s = a.point_at(a.start_angle);
      x0 = x1 = s.x, y0 = y1 = s.y;
      arcExtents(a, x0, x1, y0, y1);
    } else if (is_curve(*c, "section_circle")) {
      const auto& ci = static_cast<const section_circle&>(*c);
      x0 = ci.center.x - ci.radius, x1 = ci.center.x + ci.radius;
      y0 = ci.center.y - ci.radius, y1 = ci.center.y + ci.radius;
    } else {
      continue;
    }
    if (first) {
      xmin = x0, xmax = x1, ymin = y0, ymax = y1;
      first = false;
    } else {
      xmin = std::min(xmin, x0), xmax = std::max(xmax, x1);
      ymin = std::min(ymin, y0), ymax = std::max(ymax, y1);
    }
  }
}

bool SectionProperties::calculate() {
  std::vector<SignedPolygon> polygons;
  double sumA = 0, sumAx = 0, sumAy = 0;
  if (!buildPolygons(curves, polygons, &sumA, &sumAx, &sumAy)) return false;
  // The centroid comes from the sampled polygons, while area and moments below come from the exact
  // boundary integrals.
  cx = sumAx / sumA;
  cy = sumAy / sumA;
  translate_curves(-cx, -cy);
  {
    // The integrals are taken with the centroid at the origin; the block's end moves the curves
    // back without reboxing, because bounding_box runs again after the block.
    MoveBack back{*this, cx, cy, false};
    perimeter = Area = Ix = Iy = Ixy = 0;
    for (const auto& c : curves) {
      perimeter += c->length();
      Area += c->area_integral();
      Ix += c->ix_integral();
      Iy += c->iy_integral();
      Ixy += c->ixy_integral();
    }
    // The sums take the sign of the area sum: a section running clockwise
    // gets the values of its counterclockwise twin, and the product of
    // inertia keeps its sign, so the principal angle does too.
    const double s = Area < 0 ? -1 : 1;
    perimeter = std::abs(perimeter);
    Area *= s, Ix *= s, Iy *= s, Ixy *= s;
    bounding_box();
    // The box here is in centroidal coordinates, so ymax, ymin, xmax and xmin are extreme-fibre
    // distances from the axes.
    Wx1 = Ix / std::abs(ymax);
    Wx2 = Ix / std::abs(ymin);
    Wy1 = Iy / std::abs(xmax);
    Wy2 = Iy / std::abs(xmin);
    const double d = Ix - Iy;
    Alpha = std::abs(d) < 1e-8 ? 0.7853981633974483 : std::atan(-2 * Ixy / d) / 2;
    // Mohr's circle: with Ix 10, Iy 4, Ixy 4, d = 6 and R = sqrt(9 + 16) = 5, so Ix0 = 12 and Iy0
    // = 2. When Ix and Iy agree within 1e-8, Alpha is set to pi/4.
    const double R = std::sqrt(d * d / 4 + Ixy * Ixy);
    Ix0 = (Ix + Iy) / 2 + R;
    Iy0 = (Ix + Iy) / 2 - R;

    // The polygons were built before the move, in the original coordinates, so the box is shifted
    // back by the centroid and widened by 10; CntX and CntY come out in original coordinates.
    xmin += cx - 10, ymin += cy - 10, xmax += cx + 10, ymax += cy + 10;
    const double half = std::abs(Area / 2);
    CntY = bisect(ymin, ymax, half, [&](double mid) {
      return clippedArea(polygons, BBox(BPoint(xmin, mid), BPoint(xmax, ymax)));
    });
    CntX = bisect(xmin, xmax, half, [&](double mid) {
      return clippedArea(polygons, BBox(BPoint(mid, ymin), BPoint(xmax, ymax)));
    });
    // Plastic modulus: the moments of the parts below and above the equal-area axis, each taken as
    // an absolute value by overPieces, add together.
    Wpx = halfMomentY(polygons, BBox(BPoint(xmin, ymin), BPoint(xmax, CntY)), CntY) +
          halfMomentY(polygons, BBox(BPoint(xmin, CntY), BPoint(xmax, ymax)), CntY);
    Wpy = halfMomentX(polygons, BBox(BPoint(xmin, ymin), BPoint(CntX, ymax)), CntX) +
          halfMomentX(polygons, BBox(BPoint(CntX, ymin), BPoint(xmax, ymax)), CntX);
  }
  // Recomputed after the curves are back in place, replacing the widened centroid-relative box.
  bounding_box();
  return true;
}


// y is measured from the centroid, since areaMoment moves the curves there first.
double SectionProperties::area_moment_above(double y) { return areaMoment(*this, true, y); }
double SectionProperties::area_moment_right(double x) { return areaMoment(*this, false, x); }

}  // namespace quorbel
