/*
 * Gives every curve default behaviour built from two things a subclass supplies. One is its
 * parameter calls, such as startParam, pointAtParam and paramAtDist; the other is pieces(), which
 * describes the curve as straight segments and circular arcs. Points, distances and derivatives
 * are found by first turning the input into a parameter and then asking the subclass. Closest
 * points, extents, tessellation and drawing walk the pieces through the geom helpers. Projection
 * onto a plane moves parallel planar curves, turns circles, arcs and ellipses into ellipses, and
 * maps straight chains point by point.
 */
#include <algorithm>
#include <cmath>

#include "cad/curve.h"
#include "cad/entities.h"
#include "cad/polylines.h"
#include "cad/database.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "geom_internal.h"

namespace cad {

QBCAD_DEFINE_ABSTRACT(Curve, Entity, "")

namespace geom {

// On a segment, the projection ratio is clamped to 0..1, and a zero-length segment returns its
// start.
Point3 closestOnPiece(const Entity::Piece& p, const Point3& q) {
  if (p.kind == Entity::Piece::Segment) {
    Vec3 d = p.b - p.a;
    double l2 = d.lengthSq();
    if (l2 <= kTol * kTol) return p.a;
    double t = std::clamp((q - p.a).dot(d) / l2, 0.0, 1.0);
    return p.a + d * t;
  }
  Vec3 n = p.normal.normal();
  Point3 inPlane = q - n * (q - p.center).dot(n);
  Vec3 r = inPlane - p.center;
  // On an arc, the point is dropped onto the plane and its angle is taken. A point at the centre
  // uses the start angle. If the angle falls outside the arc, the nearer end point is returned.
  double angle = r.isZero() ? p.startAngle : arcAngleOf(p, inPlane);
  if (angleInArc(p, angle, 0)) return arcPointAt(p, angle);
  return q.distanceTo(p.a) <= q.distanceTo(p.b) ? p.a : p.b;
}

double pieceLength(const Entity::Piece& p) {
  if (p.kind == Entity::Piece::Segment) return p.a.distanceTo(p.b);
  // Assumes endAngle ≥ startAngle, as the pieces built by Circle and Arc provide.
  return p.radius * (p.endAngle - p.startAngle);
}

void pieceExtents(const Entity::Piece& p, Extents3d& e) {
  e.add(p.a);
  e.add(p.b);
  if (p.kind != Entity::Piece::Arc) return;
  // Adds the end points, plus each point where the circle reaches a minimum or maximum in one
  // world coordinate, at angle atan2(y_k, x_k) and the opposite angle, if that point lies on the
  // arc. A coordinate that stays constant over the plane is skipped.
  Vec3 x = p.xAxis.normal(), y = p.normal.normal().cross(x).normal();
  double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z};
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(xs[k]) <= kTol && std::fabs(ys[k]) <= kTol) continue;
    double t = std::atan2(ys[k], xs[k]);
    for (double a : {t, t + kPi}) {
      a = normalizeAngle(a);
      if (angleInArc(p, a, 0)) e.add(arcPointAt(p, a));
    }
  }
}

// The layer is looked up in its own database: a copy of a block's entity
// placed for a picture is in none.
Color layerColour(const Entity& e) {
  const ObjectId layer = HostPeek::layer(e);
  // The layer's colour is used only if its database is still live and the record is a layer.
  // Otherwise index 7 is used.
  if (layer.db && host().isLive(layer.db))
    if (auto* rec = dynamic_cast<LayerTableRecord*>(layer.db->peek(layer))) return HostPeek::color(*rec);
  return Color::fromIndex(7);
}

Color shownColor(const Entity& e) {
  Color c = HostPeek::color(e);
  // A by-block colour is shown as index 7. A by-layer colour is taken from the layer, and any
  // other colour is shown as it is.
  if (c.method() == Color::Method::ByBlock) return Color::fromIndex(7);
  if (c.method() != Color::Method::ByLayer) return c;
  return layerColour(e);
}

}  // namespace geom

Status Curve::startPoint(Point3& out) const {
  double p;
  if (Status s = startParam(p); s != Status::Ok) return s;
  return pointAtParam(p, out);
}

Status Curve::endPoint(Point3& out) const {
  double p;
  if (Status s = endParam(p); s != Status::Ok) return s;
  return pointAtParam(p, out);
}

Status Curve::pointAtDist(double dist, Point3& out) const {
  double p;
  if (Status s = paramAtDist(dist, p); s != Status::Ok) return s;
  return pointAtParam(p, out);
}

Status Curve::distAtPoint(const Point3& point, double& out) const {
  double p;
  if (Status s = paramAtPoint(point, p); s != Status::Ok) return s;
  return distAtParam(p, out);
}

Status Curve::firstDeriv(const Point3& point, Vec3& out) const {
  double p;
  if (Status s = paramAtPoint(point, p); s != Status::Ok) return s;
  return firstDeriv(p, out);
}

Status Curve::secondDeriv(const Point3& point, Vec3& out) const {
  double p;
  if (Status s = paramAtPoint(point, p); s != Status::Ok) return s;
  return secondDeriv(p, out);
}

Status Curve::closestPointTo(const Point3& given, Point3& out, bool) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  // With no pieces the result is Degenerate. The extend flag is ignored here.
  if (ps.empty()) return Status::Degenerate;
  double best = 1e300;
  for (const Piece& p : ps) {
    Point3 q = geom::closestOnPiece(p, given);
    double d = q.distanceTo(given);
    if (d < best) {
      best = d;
      out = q;
    }
  }
  return Status::Ok;
}

Status Curve::closestPointTo(const Point3& given, const Vec3& direction, Point3& out,
                             bool extend) const {
  assertRead();
  Vec3 dir = direction.normal();
  if (dir.isZero()) return closestPointTo(given, out, extend);
  // Work on the chain of points projected along the direction; a parallel
  // projection keeps the ratio along each chord, so the nearest point maps
  // back onto the curve's chain.
  std::vector<Point3> pts;
  // Fixed chord tolerance 1e-5. The single-point case below has no chord to test.
  tessellate(pts, 1e-5);
  if (pts.empty()) return Status::Degenerate;
  auto flat = [&](const Point3& p) { return p - dir * p.dot(dir); };
  Point3 g = flat(given);
  double best = 1e300;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Point3 a = flat(pts[i]), b = flat(pts[i + 1]);
    Vec3 d = b - a;
    double l2 = d.lengthSq();
    double t = l2 <= kTol * kTol ? 0 : std::clamp((g - a).dot(d) / l2, 0.0, 1.0);
    double dist = (a + d * t).distanceTo(g);
    if (dist < best) {
      best = dist;
      out = pts[i] + (pts[i + 1] - pts[i]) * t;
    }
  }
  if (pts.size() == 1) out = pts[0];
  // Snap onto the exact curve.
  Point3 exact;
  // The final search is non-extended, so the answer always lies on the curve itself.
  if (closestPointTo(out, exact, false) == Status::Ok) out = exact;
  return Status::Ok;
}

Status Curve::length(double& out) const {
  double e;
  if (Status s = endParam(e); s != Status::Ok) return s;
  // Relies on distAtParam measuring from the start, so the distance at the end parameter is the
  // whole length.
  return distAtParam(e, out);
}

Status Curve::area(double& out) const {
  assertRead();
  out = 0;
  Plane plane;
  // Non-planar curves give NotApplicable. Fewer than three points give an area of 0 with Ok.
  if (getPlane(plane) != Status::Ok) return Status::NotApplicable;
  std::vector<Point3> pts;
  tessellate(pts, 1e-6);
  if (pts.size() < 3) return Status::Ok;
  Matrix3d toPlane = Matrix3d::worldToPlane(plane.normal, plane.origin);
  double a = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Point3 p = toPlane.apply(pts[i]), q = toPlane.apply(pts[(i + 1) % pts.size()]);
    // Shoelace sum in plane coordinates, with the last point closing back to the first. A unit
    // square gives |2|/2 = 1.
    a += p.x * q.y - q.x * p.y;
  }
  out = std::fabs(a) / 2;
  return Status::Ok;
}

Status Curve::splitAt(const std::vector<Point3>& points, CurveList& out) const {
  std::vector<double> params;
  for (const Point3& p : points) {
    double t;
    // Points that are not on the curve are dropped silently.
    if (paramAtPoint(p, t) == Status::Ok) params.push_back(t);
  }
  return splitAt(std::move(params), out);
}

namespace {

// The ellipse that a parallel projection makes of a circle, arc or ellipse:
// the images of two conjugate semi-diameters give the new principal axes.
Status projectConic(const Point3& c, const Vec3& u, const Vec3& v, double t0, double t1,
                    bool whole, const Matrix3d& proj, const Vec3& planeNormal,
                    std::unique_ptr<Curve>& out) {
  // u and v are conjugate semi-diameters. Edge-on views, where a×b nearly vanishes compared with
  // the axes, are Degenerate.
  Point3 pc = proj.apply(c);
  Vec3 a = proj.applyVector(u), b = proj.applyVector(v);
  Vec3 n = a.cross(b);
  if (n.length() <= 1e-12 * std::max(a.lengthSq(), b.lengthSq())) return Status::Degenerate;  // edge-on
  // Orientation kept: the new normal follows a x b (the plane's normal or its opposite).
  Vec3 nn = planeNormal.normal();
  if (n.dot(nn) < 0) nn = -nn;
  // s rotates the pair of projected semi-diameters until they become perpendicular principal axes.
  // If the minor axis turns out longer, the two are swapped and the minor negated, which keeps the
  // sweep direction. Example: a = (2,0,0) and b = (0,1,0) give s = 0 and ratio 0.5.
  double s = std::atan2(2 * a.dot(b), a.lengthSq() - b.lengthSq()) / 2;
  Vec3 major = a * std::cos(s) + b * std::sin(s);
  Vec3 minor = a * -std::sin(s) + b * std::cos(s);
  if (minor.length() > major.length()) {
    s += kPi / 2;
    std::swap(major, minor);
    minor = -minor;
  }
  double ratio = minor.length() / major.length();
  auto* e = new Ellipse(pc, nn, major, std::min(ratio, 1.0));
  if (!whole) {
    // Rotating the axes by s shifts every parameter by −s.
    e->setStartParam(t0 - s);
    e->setEndParam(t1 - s);
  }
  out.reset(e);
  return Status::Ok;
}

}  // namespace

Status Curve::project(const Plane& plane, const Vec3* direction,
                      std::unique_ptr<Curve>& out) const {
  assertRead();
  out.reset();
  Vec3 n = plane.normal.normal();
  if (n.isZero()) return Status::InvalidInput;
  // With no direction given, the projection runs along the plane normal. A direction lying in the
  // plane is refused.
  Vec3 dir = (direction && !direction->isZero()) ? direction->normal() : n;
  if (std::fabs(dir.dot(n)) <= kTol) return Status::InvalidInput;
  Matrix3d proj = Matrix3d::projection(plane.origin, n, dir);

  // A planar curve parallel to the plane moves as a whole.
  Plane own;
  // A curve whose plane is parallel to the target is translated by the displacement of its start
  // point. Lines skip this branch and take the point-by-point mapping below.
  if (getPlane(own) == Status::Ok && own.normal.normal().cross(n).length() <= 1e-9 &&
      !isKindOf(Line::desc())) {
    Point3 s;
    if (startPoint(s) != Status::Ok) return Status::Degenerate;
    std::unique_ptr<Curve> c(static_cast<Curve*>(clone()));
    c->transformBy(Matrix3d::translation(proj.apply(s) - s));
    out = std::move(c);
    return Status::Ok;
  }
  // Circles, arcs and ellipses become ellipses.
  if (auto* ci = dynamic_cast<const Circle*>(this)) {
    // The two semi-diameters are the radius-length vector x and y = normal × x.
    Vec3 x = ci->normal().perpendicular() * ci->radius(), y = ci->normal().cross(x);
    return projectConic(ci->center(), x, y, 0, 2 * kPi, true, proj, n, out);
  }
  if (auto* ar = dynamic_cast<const Arc*>(this)) {
    Vec3 x = ar->normal().perpendicular() * ar->radius(), y = ar->normal().cross(x);
    return projectConic(ar->center(), x, y, ar->startAngle(), ar->startAngle() + ar->totalAngle(),
                        false, proj, n, out);
  }
  if (auto* el = dynamic_cast<const Ellipse*>(this)) {
    double t0, t1;
    el->startParam(t0);
    el->endParam(t1);
    return projectConic(el->center(), el->majorAxis(), el->minorAxis(), t0, t1, el->isClosed(),
                        proj, n, out);
  }
  // Lines, splines and polylines without arcs map point by point.
  bool straightChain = isKindOf(Line::desc()) || isKindOf(Spline::desc()) ||
                       isKindOf(Polyline3d::desc());
  // Other kinds of curve give NotApplicable, as does a clone that refuses the projection matrix.
  if (!straightChain) return Status::NotApplicable;
  std::unique_ptr<Curve> c(static_cast<Curve*>(clone()));
  if (c->transformBy(proj) != Status::Ok) return Status::NotApplicable;
  out = std::move(c);
  return Status::Ok;
}

Status Curve::extendToParam(double) { return Status::NotApplicable; }

Status Curve::extendTo(bool fromStart, const Point3& point) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The point must lie on the curve's extension: find its parameter on the
  // unbounded curve through the closest point with extension.
  Point3 on;
  if (Status s = closestPointTo(point, on, true); s != Status::Ok) return s;
  // The target must lie within 10·kPointTol of the extended curve.
  if (on.distanceTo(point) > kPointTol * 10) return Status::NotOnCurve;
  double sp, ep;
  startParam(sp);
  endParam(ep);
  Point3 a, b;
  startPoint(a);
  endPoint(b);
  // Parameter beyond the chosen end, measured along the extension.
  Vec3 d;
  if (fromStart) {
    firstDeriv(sp, d);
    double dist = (point - a).length();
    // The point must lie behind the start tangent; for the end it must lie ahead. The distance to
    // the point is divided by the derivative's length to become a change in parameter.
    if (d.normal().dot(point - a) > 0) return Status::InvalidInput;
    return extendToParam(sp - dist / std::max(d.length(), kTol));
  }
  firstDeriv(ep, d);
  double dist = (point - b).length();
  if (d.normal().dot(point - b) < 0) return Status::InvalidInput;
  return extendToParam(ep + dist / std::max(d.length(), kTol));
}

void Curve::tessellate(std::vector<Point3>& out, double chordTol) const {
  out.clear();
  std::vector<Piece> ps;
  pieces(ps);
  for (const Piece& p : ps) {
    std::vector<Point3> pts;
    if (p.kind == Piece::Segment) {
      pts = {p.a, p.b};
    } else {
      geom::tessellateArc(p, pts, chordTol);
    }
    // Drops points within 1e-12 of the previous one, so shared piece end points appear once.
    for (const Point3& q : pts)
      if (out.empty() || !out.back().isEqualTo(q, 1e-12)) out.push_back(q);
  }
}

Status Curve::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  std::vector<Piece> ps;
  pieces(ps);
  for (const Piece& p : ps) geom::pieceExtents(p, out);
  // Degenerate when no piece added any point.
  return out.isEmpty() ? Status::Degenerate : Status::Ok;
}

void Curve::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  std::vector<Point3> pts;
  // Drawn with a fixed chord tolerance of 0.01, closing the polyline when the curve is closed.
  tessellate(pts, 0.01);
  if (!pts.empty()) ctx.polyline(pts, isClosed());
}

}  // namespace cad
