// Circles and arcs.
#include <algorithm>
#include <cmath>

#include "cad/curve.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

// Axes for a circle's plane, rebuilt from the normal alone: n and y have unit length, and angle 0
// lies along x. Because the axes depend only on the normal, every method that rebuilds the frame
// for the same normal measures angles from the same direction. A parameter returned by one call is
// therefore valid in another.
QBCAD_DEFINE_CLASS(Circle, Curve, "CIRCLE")
QBCAD_DEFINE_CLASS(Arc, Curve, "ARC")

namespace {

struct Frame {
  Vec3 x, y, n;
};

Frame frameOf(const Vec3& normal) {
  Frame f;
  f.n = normal.normal();
  f.x = f.n.perpendicular();
  f.y = f.n.cross(f.x).normal();
  return f;
}

// The point at angle a is the centre plus r·cos a along x and r·sin a along y, so a = π/2 gives c
// + r·y.
Point3 onCircle(const Point3& c, const Frame& f, double r, double a) {
  return c + f.x * (r * std::cos(a)) + f.y * (r * std::sin(a));
}

// The angle of v about n is measured from x towards y, using v's components along y and x, then
// folded by normalizeAngle. Neither v's length nor any component along n affects the result.
double angleIn(const Frame& f, const Vec3& v) {
  return normalizeAngle(std::atan2(v.dot(f.y), v.dot(f.x)));
}

// The first (order 1) or second (order 2) derivative at angle a of a circle
// of radius r in frame f.
Vec3 circleDeriv(const Frame& f, double r, double a, int order) {
  // Any order other than 1 yields the second derivative, −r(cos a·x + sin a·y), which points from
  // the curve back towards the centre.
  if (order == 1) return f.x * (-r * std::sin(a)) + f.y * (r * std::cos(a));
  return f.x * (-r * std::cos(a)) + f.y * (-r * std::sin(a));
}

// Validated assignments of a circle's or an arc's radius and normal.
Status assignRadius(double& radius, double r) {
  // Written as !(r > 0) so that NaN is refused along with zero and negative radii. On failure the
  // old radius stays.
  if (!(r > 0)) return Status::InvalidInput;
  radius = r;
  return Status::Ok;
}
Status assignNormal(Vec3& normal, const Vec3& n) {
  // A zero vector has no direction; any other vector is stored at unit length.
  if (n.isZero()) return Status::InvalidInput;
  normal = n.normal();
  return Status::Ok;
}

// Transforms a circle's centre, normal and radius; NotApplicable for a
// matrix that does not keep circles round.
Status transformCircle(const Matrix3d& m, Point3& center, Vec3& normal, double& radius,
                       double* thickness) {
  // Maps the two in-plane axes and requires their images to be equally long (within a relative
  // 1e-9) and perpendicular, so the matrix must act on the plane as a rotation, mirror and uniform
  // scale. Example: scaling x by 2 for a circle with normal +Z gives lx = 2 and ly = 1, so the
  // result is NotApplicable. A uniform scale of 3 multiplies the radius by 3. No output is written
  // unless the check passes.
  Frame f = frameOf(normal);
  Vec3 x = m.applyVector(f.x), y = m.applyVector(f.y);
  double lx = x.length(), ly = y.length();
  if (lx <= kTol || ly <= kTol || std::fabs(lx - ly) > 1e-9 * lx ||
      std::fabs(x.normal().dot(y.normal())) > 1e-9)
    return Status::NotApplicable;
  // Thickness follows the stretch along the normal direction, which can differ from the in-plane
  // scale.
  if (thickness) *thickness *= m.applyVector(f.n).length();
  center = m.apply(center);
  // The normal is taken from the mapped axes, not from mapping the old normal. This keeps x, y and
  // the normal consistent after a mirror.
  normal = x.cross(y).normal();
  radius *= lx;
  return Status::Ok;
}

}  // namespace

// Circle --------------------------------------------------------------------------------

Circle::Circle(const Point3& center, const Vec3& normal, double radius)
    : center_(center), normal_(normal.isZero() ? Vec3(0, 0, 1) : normal.normal()),
      radius_(radius) {}

QBCAD_GETTER(Circle, Point3, center, center_)
QBCAD_SETTER(Circle, const Point3&, setCenter, center_)
QBCAD_GETTER(Circle, double, radius, radius_)
Status Circle::setRadius(double r) {
  // Any failure from assertWrite is passed back unchanged. Otherwise assignRadius refuses radii
  // that are not positive.
  if (Status s = assertWrite(); s != Status::Ok) return s;
  return assignRadius(radius_, r);
}
QBCAD_GETTER(Circle, Vec3, normal, normal_)
Status Circle::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  return assignNormal(normal_, n);
}
QBCAD_GETTER(Circle, double, thickness, thickness_)
QBCAD_SETTER(Circle, double, setThickness, thickness_)

Status Circle::getPlane(Plane& out) const {
  assertRead();
  out.origin = center_;
  out.normal = normal_;
  return Status::Ok;
}
// The parameter is the angle in radians from the frame's x axis, covering one full turn from 0 to
// 2π.
Status Circle::startParam(double& out) const {
  assertRead();
  out = 0;
  return Status::Ok;
}
Status Circle::endParam(double& out) const {
  assertRead();
  out = 2 * kPi;
  return Status::Ok;
}
Status Circle::pointAtParam(double param, Point3& out) const {
  assertRead();
  out = onCircle(center_, frameOf(normal_), radius_, param);
  return Status::Ok;
}
Status Circle::paramAtPoint(const Point3& point, double& out) const {
  assertRead();
  Frame f = frameOf(normal_);
  Vec3 v = point - center_;
  // Points more than kPointTol off the plane or off the radius are refused, not projected. Use
  // closestPointTo first for a point that is only near the circle.
  if (std::fabs(v.dot(f.n)) > kPointTol) return Status::NotOnCurve;
  if (std::fabs(v.length() - radius_) > kPointTol) return Status::NotOnCurve;
  out = angleIn(f, v);
  return Status::Ok;
}
Status Circle::distAtParam(double param, double& out) const {
  assertRead();
  // Since parameters are angles, arc length is radius × angle: radius 2 at parameter π gives 2π.
  // The tolerance is applied to the angle itself.
  if (param < -kPointTol || param > 2 * kPi + kPointTol) return Status::InvalidInput;
  out = radius_ * param;
  return Status::Ok;
}
Status Circle::paramAtDist(double dist, double& out) const {
  assertRead();
  // Inverse of distAtParam: a distance from 0 to 2πr maps to the angle dist / r.
  if (dist < -kPointTol || dist > 2 * kPi * radius_ + kPointTol) return Status::InvalidInput;
  out = dist / radius_;
  return Status::Ok;
}
Status Circle::firstDeriv(double param, Vec3& out) const {
  assertRead();
  out = circleDeriv(frameOf(normal_), radius_, param, 1);
  return Status::Ok;
}
Status Circle::secondDeriv(double param, Vec3& out) const {
  assertRead();
  out = circleDeriv(frameOf(normal_), radius_, param, 2);
  return Status::Ok;
}
Status Circle::closestPointTo(const Point3& given, Point3& out, bool) const {
  assertRead();
  Frame f = frameOf(normal_);
  Vec3 v = given - center_;
  // Removes the component along the normal, then pushes the in-plane direction out to the radius.
  // A point on the axis is equally near every point of the circle, so the point at angle 0 is
  // returned. The extend flag has no effect on a closed circle.
  v = v - f.n * v.dot(f.n);
  out = v.isZero() ? onCircle(center_, f, radius_, 0) : center_ + v.normal() * radius_;
  return Status::Ok;
}
Status Circle::area(double& out) const {
  assertRead();
  out = kPi * radius_ * radius_;
  return Status::Ok;
}
Status Circle::offset(double distance, CurveList& out) const {
  assertRead();
  out.clear();
  // The new radius must stay above kTol: radius 2 with distance −3 gives Degenerate. Positive
  // distances grow the circle, and the clone keeps every other property.
  if (radius_ + distance <= kTol) return Status::Degenerate;
  auto* c = static_cast<Circle*>(clone());
  c->radius_ = radius_ + distance;
  out.emplace_back(c);
  return Status::Ok;
}
Status Circle::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  // Cuts are folded into one turn, sorted, and merged when within 1e-12 of each other. Each pair
  // of consecutive cuts bounds one arc, and the last arc wraps to the first cut one turn later.
  // Example: {π, 0} gives arcs 0..π and π..2π. A single cut yields one full-turn arc starting
  // there, because equal start and end angles count as a whole turn.
  for (double& p : params) p = normalizeAngle(p);
  std::sort(params.begin(), params.end());
  params.erase(std::unique(params.begin(), params.end(),
                           [](double a, double b) { return std::fabs(a - b) <= 1e-12; }),
               params.end());
  if (params.empty()) return Status::InvalidInput;
  Frame f = frameOf(normal_);
  (void)f;
  for (std::size_t i = 0; i < params.size(); ++i) {
    double a = params[i];
    double b = (i + 1 < params.size()) ? params[i + 1] : params[0] + 2 * kPi;
    auto* arc = new Arc(center_, normal_, radius_, a, b);
    arc->setColor(color());
    // Layer and linetype are copied only while the circle belongs to a database. Colour, linetype
    // scale and thickness are always copied.
    if (database()) {
      arc->setLayer(layerId());
      arc->setLinetype(linetypeId());
    }
    arc->setLinetypeScale(linetypeScale());
    arc->setThickness(thickness_);
    out.emplace_back(arc);
  }
  return Status::Ok;
}
Status Circle::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  return transformCircle(m, center_, normal_, radius_, &thickness_);
}
Matrix3d Circle::ecs() const { return Matrix3d::planeToWorld(normal_); }

// One arc piece spanning the full turn, with both end points at angle 0.
void Circle::pieces(std::vector<Piece>& out) const {
  Frame f = frameOf(normal_);
  Piece p;
  p.kind = Piece::Arc;
  p.center = center_;
  p.normal = f.n;
  p.xAxis = f.x;
  p.radius = radius_;
  p.startAngle = 0;
  p.endAngle = 2 * kPi;
  p.a = p.b = onCircle(center_, f, radius_, 0);
  out.push_back(p);
}

// Arc ------------------------------------------------------------------------------------

Arc::Arc(const Point3& center, const Vec3& normal, double radius, double startAngle,
         double endAngle)
    : center_(center), normal_(normal.isZero() ? Vec3(0, 0, 1) : normal.normal()),
      radius_(radius), start_(normalizeAngle(startAngle)), end_(normalizeAngle(endAngle)) {}

// The centre is the circumcentre of s, m and e, lying in the plane whose normal is n =
// (m−s)×(e−s). Collinear or coincident points make n nearly zero and give InvalidInput. With this
// normal, the counterclockwise sweep from s to e passes through m. Example: s = (1,0,0), m =
// (0,1,0), e = (−1,0,0) give n = (0,0,2), centre (0,0,0) and radius 1.
Status Arc::fromThreePoints(const Point3& s, const Point3& m, const Point3& e,
                            std::unique_ptr<Arc>& out) {
  out.reset();
  Vec3 a = m - s, b = e - s;
  Vec3 n = a.cross(b);
  double nn = n.lengthSq();
  if (nn <= kTol * kTol) return Status::InvalidInput;
  Point3 c = s + (n.cross(a) * b.lengthSq() + b.cross(n) * a.lengthSq()) / (2 * nn);
  Frame f = frameOf(n);
  out = std::make_unique<Arc>(c, n, c.distanceTo(s), angleIn(f, s - c), angleIn(f, e - c));
  return Status::Ok;
}

QBCAD_GETTER(Arc, Point3, center, center_)
QBCAD_SETTER(Arc, const Point3&, setCenter, center_)
QBCAD_GETTER(Arc, double, radius, radius_)
Status Arc::setRadius(double r) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  return assignRadius(radius_, r);
}
QBCAD_GETTER(Arc, Vec3, normal, normal_)
Status Arc::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  return assignNormal(normal_, n);
}
QBCAD_GETTER(Arc, double, startAngle, start_)
Status Arc::setStartAngle(double a) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  start_ = normalizeAngle(a);
  return Status::Ok;
}
QBCAD_GETTER(Arc, double, endAngle, end_)
Status Arc::setEndAngle(double a) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  end_ = normalizeAngle(a);
  return Status::Ok;
}
QBCAD_GETTER(Arc, double, thickness, thickness_)
QBCAD_SETTER(Arc, double, setThickness, thickness_)
double Arc::totalAngle() const {
  // The sweep from start to end is folded into one turn. Equal angles mean a full circle, not an
  // empty arc. Example: start 5 and end 1 radian give 1 − 5 = −4, which folds to about 2.28.
  double t = normalizeAngle(end_ - start_);
  return t <= 1e-14 ? 2 * kPi : t;
}

Status Arc::getPlane(Plane& out) const {
  assertRead();
  out.origin = center_;
  out.normal = normal_;
  return Status::Ok;
}
// Parameters are not folded: they run from start_ to start_ + totalAngle(), which may exceed 2π.
// The end parameter can therefore differ from endAngle().
Status Arc::startParam(double& out) const {
  assertRead();
  out = start_;
  return Status::Ok;
}
Status Arc::endParam(double& out) const {
  assertRead();
  out = start_ + totalAngle();
  return Status::Ok;
}
Status Arc::pointAtParam(double param, Point3& out) const {
  assertRead();
  // kPointTol is a distance; dividing it by the radius turns it into an angle, so the allowed
  // slack has the same length on any arc. Flooring the radius at kTol keeps the division finite
  // when the radius is zero. Parameters outside the start-based range are refused, not wrapped.
  double tolA = kPointTol / std::max(radius_, kTol);
  if (param < start_ - tolA || param > start_ + totalAngle() + tolA) return Status::InvalidInput;
  out = onCircle(center_, frameOf(normal_), radius_, param);
  return Status::Ok;
}
Status Arc::paramAtPoint(const Point3& point, double& out) const {
  assertRead();
  Frame f = frameOf(normal_);
  Vec3 v = point - center_;
  if (std::fabs(v.dot(f.n)) > kPointTol || std::fabs(v.length() - radius_) > kPointTol)
    return Status::NotOnCurve;
  // rel is the angle from start_, folded into one turn. A point just short of a full turn is
  // within tolerance before the start, so it is snapped to the start. A point slightly past the
  // end returns the end parameter, while one further past is off the arc.
  double rel = normalizeAngle(angleIn(f, v) - start_);
  double tolA = kPointTol / std::max(radius_, kTol);
  double total = totalAngle();
  if (rel > total + tolA) {
    if (rel >= 2 * kPi - tolA) rel = 0;
    else return Status::NotOnCurve;
  }
  out = start_ + std::min(rel, total);
  return Status::Ok;
}
Status Arc::distAtParam(double param, double& out) const {
  Point3 p;
  // pointAtParam is called only to range-check the parameter. The distance is radius × angle from
  // the start.
  if (Status s = pointAtParam(param, p); s != Status::Ok) return s;
  out = radius_ * (param - start_);
  return Status::Ok;
}
Status Arc::paramAtDist(double dist, double& out) const {
  assertRead();
  // Valid distances run from 0 to the arc length, radius × totalAngle().
  if (dist < -kPointTol || dist > radius_ * totalAngle() + kPointTol) return Status::InvalidInput;
  out = start_ + dist / radius_;
  return Status::Ok;
}
Status Arc::firstDeriv(double param, Vec3& out) const {
  Point3 p;
  // The derivatives are those of the full circle, but they are given only for parameters inside
  // the arc.
  if (Status s = pointAtParam(param, p); s != Status::Ok) return s;
  out = circleDeriv(frameOf(normal_), radius_, param, 1);
  return Status::Ok;
}
Status Arc::secondDeriv(double param, Vec3& out) const {
  Point3 p;
  if (Status s = pointAtParam(param, p); s != Status::Ok) return s;
  out = circleDeriv(frameOf(normal_), radius_, param, 2);
  return Status::Ok;
}
Status Arc::closestPointTo(const Point3& given, Point3& out, bool extend) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  // With extend, the piece is widened to the whole circle, so the nearest point may lie beyond the
  // arc's ends. Without it, points past an end snap to the nearer end point.
  if (extend) {
    ps[0].startAngle = 0;
    ps[0].endAngle = 2 * kPi;
  }
  out = geom::closestOnPiece(ps[0], given);
  return Status::Ok;
}
Status Arc::area(double& out) const {
  assertRead();
  double t = totalAngle();
  // Area of the circular segment between the arc and its chord, r²/2·(t − sin t). A half circle (t
  // = π) gives πr²/2, and a full turn gives πr².
  out = radius_ * radius_ / 2 * (t - std::sin(t));
  return Status::Ok;
}
Status Arc::offset(double distance, CurveList& out) const {
  assertRead();
  out.clear();
  // Same rule as Circle::offset: the new radius must stay above kTol.
  if (radius_ + distance <= kTol) return Status::Degenerate;
  auto* a = static_cast<Arc*>(clone());
  a->radius_ = radius_ + distance;
  out.emplace_back(a);
  return Status::Ok;
}
Status Arc::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  // Cuts are start-based parameters, as in pointAtParam, not folded angles. A cut is kept only if
  // it lies more than the angular tolerance past the previous kept cut and before the end.
  // Duplicates and cuts at either end therefore vanish, and if none remain the result is one copy
  // of the arc. Every piece is a clone, so it carries all properties.
  double total = totalAngle(), end = start_ + total;
  std::sort(params.begin(), params.end());
  std::vector<double> cuts{start_};
  double tolA = kPointTol / std::max(radius_, kTol);
  for (double p : params)
    if (p > cuts.back() + tolA && p < end - tolA) cuts.push_back(p);
  cuts.push_back(end);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    auto* a = static_cast<Arc*>(clone());
    a->start_ = normalizeAngle(cuts[i]);
    a->end_ = normalizeAngle(cuts[i + 1]);
    out.emplace_back(a);
  }
  return Status::Ok;
}
Status Arc::extendToParam(double param) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  double total = totalAngle();
  // Moves the start back, or the end forward, to the parameter, as long as the whole sweep stays
  // within one turn. A parameter already on the arc is refused. Example: start 1 and total 2 with
  // param 0.5 give a sweep of 2.5, so start becomes 0.5. Param 8 would need a sweep of 7 > 2π and
  // is refused.
  if (param < start_) {
    if (start_ + total - param > 2 * kPi) return Status::InvalidInput;
    start_ = normalizeAngle(param);
  } else if (param > start_ + total) {
    if (param - start_ > 2 * kPi) return Status::InvalidInput;
    end_ = normalizeAngle(param);
  } else {
    return Status::InvalidInput;
  }
  return Status::Ok;
}
Status Arc::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // End points are computed before any change, and the circle is transformed on copies, so a
  // refused matrix leaves the arc untouched. The new angles are read from where the old end points
  // land in the new frame. A full-turn arc keeps equal start and end angles, so it stays whole.
  Frame f = frameOf(normal_);
  Point3 s0 = onCircle(center_, f, radius_, start_);
  Point3 e0 = onCircle(center_, f, radius_, start_ + totalAngle());
  bool whole = totalAngle() >= 2 * kPi - 1e-14;
  Point3 c = center_;
  Vec3 n = normal_;
  double r = radius_, t = thickness_;
  if (Status s = transformCircle(m, c, n, r, &t); s != Status::Ok) return s;
  Frame g = frameOf(n);
  center_ = c;
  normal_ = n;
  radius_ = r;
  thickness_ = t;
  start_ = angleIn(g, m.apply(s0) - c);
  end_ = whole ? start_ : angleIn(g, m.apply(e0) - c);
  return Status::Ok;
}
Matrix3d Arc::ecs() const { return Matrix3d::planeToWorld(normal_); }

// Piece angles are start-based, with endAngle ≥ startAngle; pieceLength relies on this.
void Arc::pieces(std::vector<Piece>& out) const {
  Frame f = frameOf(normal_);
  Piece p;
  p.kind = Piece::Arc;
  p.center = center_;
  p.normal = f.n;
  p.xAxis = f.x;
  p.radius = radius_;
  p.startAngle = start_;
  p.endAngle = start_ + totalAngle();
  p.a = onCircle(center_, f, radius_, p.startAngle);
  p.b = onCircle(center_, f, radius_, p.endAngle);
  out.push_back(p);
}

}  // namespace cad
