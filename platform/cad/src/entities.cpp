// Points, ellipses, construction lines, splines and faces.
#include "cad/entities.h"

#include <algorithm>
#include <cmath>

#include "geom_internal.h"
#include "internal.h"

namespace cad {

QBCAD_DEFINE_CLASS(PointEntity, Entity, "POINT")
QBCAD_DEFINE_CLASS(Ellipse, Curve, "ELLIPSE")
QBCAD_DEFINE_CLASS(Xline, Curve, "XLINE")
QBCAD_DEFINE_CLASS(Spline, Curve, "SPLINE")
QBCAD_DEFINE_CLASS(Face, Entity, "3DFACE")

namespace {

// Joins each pair of consecutive points into one piece, so n points give n - 1 pieces and fewer
// than two points add nothing.
void addSegments(const std::vector<Point3>& pts, std::vector<Entity::Piece>& out) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Entity::Piece p;
    p.a = pts[i];
    p.b = pts[i + 1];
    out.push_back(p);
  }
}

// Composite Simpson rule of |f'| over [a, b].
template <class F>
double arcLength(F deriv, double a, double b, int n = 64) {
  // An empty or reversed interval has length zero, so asking for the length from the start to the
  // start itself returns 0.
  if (b <= a) return 0;
  // Simpson's rule needs an even number of intervals, so an odd n is raised by one; for example,
  // 31 becomes 32.
  if (n % 2) ++n;
  // The two end samples weigh 1, odd interior samples weigh 4 and even ones weigh 2. For n = 2
  // over [0, 2], h is 1 and the sum is f(0) + 4 f(1) + f(2), scaled by h / 3.
  double h = (b - a) / n, s = deriv(a).length() + deriv(b).length();
  for (int i = 1; i < n; ++i) s += deriv(a + i * h).length() * (i % 2 ? 4 : 2);
  return s * h / 3;
}

// Parameter at which the length from `a` reaches dist (bisection).
template <class L>
double invertLength(L lengthTo, double a, double b, double dist) {
  // The length function must grow with the parameter over [a, b]. Bisection keeps lo below the
  // target length and hi at or above it.
  double lo = a, hi = b;
  // Sixty halvings narrow the bracket to (b - a) / 2^60, and each halving costs one length
  // evaluation.
  for (int i = 0; i < 60; ++i) {
    double mid = (lo + hi) / 2;
    if (lengthTo(mid) < dist) lo = mid;
    else hi = mid;
  }
  // A target beyond the whole range's length yields a parameter near b, and a negative target
  // yields one near a.
  return (lo + hi) / 2;
}

}  // namespace

// Point -----------------------------------------------------------------------------------------

QBCAD_GETTER(PointEntity, Point3, position, position_)
QBCAD_SETTER(PointEntity, const Point3&, setPosition, position_)
QBCAD_GETTER(PointEntity, double, thickness, thickness_)
QBCAD_SETTER(PointEntity, double, setThickness, thickness_)
QBCAD_GETTER(PointEntity, Vec3, normal, normal_)
QBCAD_GETTER(PointEntity, double, ecsRotation, rotation_)
QBCAD_SETTER(PointEntity, double, setEcsRotation, rotation_)

Status PointEntity::setNormal(const Vec3& n) {
  // Any non-Ok status from the write check is returned before anything changes.
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A zero vector has no direction, so it is refused and the stored normal is kept.
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}

// The position is mapped as a point. The normal is mapped as a vector, so translation does not
// affect it.
Status PointEntity::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  position_ = m.apply(position_);
  Vec3 n = m.applyVector(normal_);
  // If the matrix collapses the normal to zero, the previous normal is kept.
  if (!n.isZero()) normal_ = n.normal();
  return Status::Ok;
}

// The extents hold only the position, which gives a box of zero size.
Status PointEntity::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  out.add(position_);
  return Status::Ok;
}

Matrix3d PointEntity::ecs() const { return Matrix3d::planeToWorld(normal_); }

void PointEntity::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  // A point is drawn as a polyline whose two vertices are equal.
  ctx.polyline({position_, position_}, false);
}

void PointEntity::pieces(std::vector<Piece>& out) const {
  Piece p;
  // A point yields exactly one piece of zero length.
  p.a = p.b = position_;
  out.push_back(p);
}

// Ellipse ---------------------------------------------------------------------------------------

Ellipse::Ellipse(const Point3& center, const Vec3& unitNormal, const Vec3& majorAxis,
                 double radiusRatio, double startAngle, double endAngle) {
  set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle);
}

Status Ellipse::set(const Point3& center, const Vec3& unitNormal, const Vec3& majorAxis,
                    double radiusRatio, double startAngle, double endAngle) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The normal is normalized before any check, so the caller's vector need not be unit length.
  Vec3 n = unitNormal.normal();
  // Refuses a zero normal or axis and a ratio outside (0, 1], allowing 1e-12 above 1; the !(r > 0)
  // form also rejects NaN. It also refuses a major axis whose direction cosine with the normal
  // exceeds 1e-6.
  if (n.isZero() || majorAxis.isZero() || !(radiusRatio > 0) || radiusRatio > 1 + 1e-12 ||
      std::fabs(n.dot(majorAxis.normal())) > 1e-6)
    return Status::InvalidInput;
  center_ = center;
  normal_ = n;
  // Removes the small normal component the check allowed, so the major axis lies exactly in the
  // plane. Its length is the major radius.
  major_ = majorAxis - n * majorAxis.dot(n);
  // Clamps the tolerated overshoot so the stored ratio never exceeds 1.
  ratio_ = std::min(radiusRatio, 1.0);
  // Ends are stored as parameters in [0, 2 pi), converted from the geometric angles given. The
  // ratio must already be stored here because the conversion uses it.
  start_ = normalizeAngle(paramAtAngle(startAngle));
  end_ = normalizeAngle(paramAtAngle(endAngle));
  return Status::Ok;
}

QBCAD_GETTER(Ellipse, Point3, center, center_)
QBCAD_SETTER(Ellipse, const Point3&, setCenter, center_)
QBCAD_GETTER(Ellipse, Vec3, normal, normal_)
QBCAD_GETTER(Ellipse, Vec3, majorAxis, major_)
QBCAD_GETTER(Ellipse, double, radiusRatio, ratio_)

Vec3 Ellipse::minorAxis() const {
  assertRead();
  // The minor axis is perpendicular to both the normal and the major axis, with length major
  // length times ratio; for example, major length 10 and ratio 0.5 give 5.
  return normal_.cross(major_).normal() * (major_.length() * ratio_);
}

Status Ellipse::setRadiusRatio(double r) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Same range as set(), but without the 1e-12 allowance above 1.
  if (!(r > 0) || r > 1) return Status::InvalidInput;
  // Angles stay where they are; parameters follow.
  double sa = angleAtParam(start_), ea = angleAtParam(end_);
  // The angles were read with the old ratio. Parameters are rebuilt from them with the new ratio,
  // so the visible end points stay fixed.
  ratio_ = r;
  start_ = paramAtAngle(sa);
  end_ = paramAtAngle(ea);
  return Status::Ok;
}

double Ellipse::startAngle() const {
  assertRead();
  // Converts the stored parameter to the geometric angle measured from the major axis.
  return angleAtParam(start_);
}
double Ellipse::endAngle() const {
  assertRead();
  // Angles are kept in [0, 2 pi), where a whole ellipse's end equals its
  // start: it ends a full turn after its start instead (2 pi from 0).
  if (span() >= 2 * kPi - 1e-14) return angleAtParam(start_) + 2 * kPi;
  return angleAtParam(end_);
}
// Both angle setters convert through the current ratio and then reuse the parameter setters.
Status Ellipse::setStartAngle(double a) { return setStartParam(paramAtAngle(a)); }
Status Ellipse::setEndAngle(double a) { return setEndParam(paramAtAngle(a)); }
Status Ellipse::setStartParam(double t) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Only the value modulo a full turn is kept. Setting an end equal to the other end makes span()
  // report a full ellipse.
  start_ = normalizeAngle(t);
  return Status::Ok;
}
Status Ellipse::setEndParam(double t) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  end_ = normalizeAngle(t);
  return Status::Ok;
}

bool Ellipse::isNull() const {
  assertRead();
  // True for an ellipse with a zero major axis or a non-positive ratio.
  return major_.isZero() || ratio_ <= 0;
}

// The point at parameter t has local coordinates (a cos t, b sin t), so its angle is atan2(ratio
// sin t, cos t). With ratio 0.5 and t = pi/4, this gives about 0.464.
double Ellipse::angleAtParam(double t) const {
  return normalizeAngle(std::atan2(ratio_ * std::sin(t), std::cos(t)));
}

// Inverse of angleAtParam. With ratio 0.5, an angle of about 0.464 maps back to pi/4.
double Ellipse::paramAtAngle(double a) const {
  return normalizeAngle(std::atan2(std::sin(a), ratio_ * std::cos(a)));
}

// The sweep runs counterclockwise from start to end. A difference under 1e-14 counts as a full
// turn, so the span is never zero; for example, start 3 pi/2 and end pi/2 give a span of pi.
double Ellipse::span() const {
  double s = normalizeAngle(end_ - start_);
  return s <= 1e-14 ? 2 * kPi : s;
}

bool Ellipse::isClosed() const {
  assertRead();
  // Closed exactly when the span is a full turn, which matches the full-turn case of span().
  return span() >= 2 * kPi - 1e-14;
}

Status Ellipse::getPlane(Plane& out) const {
  assertRead();
  // The plane passes through the centre and uses the ellipse normal.
  out.origin = center_;
  out.normal = normal_;
  return Status::Ok;
}
Status Ellipse::startParam(double& out) const {
  assertRead();
  out = start_;
  return Status::Ok;
}
Status Ellipse::endParam(double& out) const {
  assertRead();
  // The end parameter is start plus span, so it can exceed 2 pi; start 3 pi/2 with span pi gives 5
  // pi/2. Parameters along the curve run without a jump from startParam to endParam.
  out = start_ + span();
  return Status::Ok;
}

Status Ellipse::pointAtParam(double t, Point3& out) const {
  assertRead();
  // Accepts t only in [start, start + span] with 1e-9 slack. t is not reduced modulo 2 pi, so the
  // same point given one turn lower is refused.
  if (t < start_ - 1e-9 || t > start_ + span() + 1e-9) return Status::InvalidInput;
  Vec3 mi = normal_.cross(major_).normal() * (major_.length() * ratio_);
  // Evaluates center + major cos t + minor sin t, with the minor axis built as in minorAxis().
  out = center_ + major_ * std::cos(t) + mi * std::sin(t);
  return Status::Ok;
}

Status Ellipse::paramAtPoint(const Point3& p, double& out) const {
  assertRead();
  // b is the minor radius. An ellipse whose major axis is near zero cannot be parameterized.
  double a = major_.length(), b = a * ratio_;
  if (a <= kTol) return Status::Degenerate;
  Vec3 x = major_.normal(), y = normal_.cross(x).normal(), d = p - center_;
  // Points farther than kPointTol from the ellipse plane are rejected before any angle is
  // computed.
  if (std::fabs(d.dot(normal_)) > kPointTol) return Status::NotOnCurve;
  // Dividing the local coordinates by the radii maps the ellipse onto a unit circle, where the
  // polar angle equals the parameter.
  double t = normalizeAngle(std::atan2(d.dot(y) / b, d.dot(x) / a));
  Point3 q = center_ + x * (a * std::cos(t)) + y * (b * std::sin(t));
  // The point rebuilt from t must lie within ten times kPointTol of p. This rejects points inside
  // or outside the ellipse that share its parameter direction.
  if (q.distanceTo(p) > kPointTol * 10) return Status::NotOnCurve;
  // rel is the distance from the start in parameter space, in [0, 2 pi).
  double rel = normalizeAngle(t - start_);
  if (rel > span() + 1e-9) {
    // A rel just short of a full turn is the start point reached from below and counts as zero.
    // Any other rel beyond the span lies on the missing arc.
    if (rel >= 2 * kPi - 1e-9) rel = 0;
    else return Status::NotOnCurve;
  }
  // The result lies in [start, start + span], matching endParam. For start 3 pi/2, span pi and a
  // point at t = pi/4, rel is 3 pi/4 and the result is 9 pi/4.
  out = start_ + std::min(rel, span());
  return Status::Ok;
}

Status Ellipse::firstDeriv(double t, Vec3& out) const {
  assertRead();
  Vec3 mi = normal_.cross(major_).normal() * (major_.length() * ratio_);
  // Derivative of the point formula in t. Unlike pointAtParam, t is not range-checked here.
  out = major_ * -std::sin(t) + mi * std::cos(t);
  return Status::Ok;
}

Status Ellipse::secondDeriv(double t, Vec3& out) const {
  assertRead();
  Vec3 mi = normal_.cross(major_).normal() * (major_.length() * ratio_);
  out = major_ * -std::cos(t) + mi * -std::sin(t);
  return Status::Ok;
}

Status Ellipse::distAtParam(double t, double& out) const {
  assertRead();
  // Same parameter range check as pointAtParam.
  if (t < start_ - 1e-9 || t > start_ + span() + 1e-9) return Status::InvalidInput;
  auto d = [this](double u) {
    Vec3 v;
    firstDeriv(u, v);
    return v;
  };
  // Integrates the speed from the start to t with 512 Simpson intervals.
  out = arcLength(d, start_, t, 512);
  return Status::Ok;
}

Status Ellipse::paramAtDist(double dist, double& out) const {
  double total;
  // The total length is the distance at the end parameter, and any failure from that call is
  // returned.
  if (Status s = distAtParam(start_ + span(), total); s != Status::Ok) return s;
  // Distances up to kPointTol outside [0, total] are accepted, and bisection then returns a
  // parameter near the nearer end.
  if (dist < -kPointTol || dist > total + kPointTol) return Status::InvalidInput;
  // Each bisection step integrates again from the start, so one call costs 60 length evaluations
  // of 512 intervals each.
  out = invertLength(
      [this](double t) {
        double l = 0;
        distAtParam(t, l);
        return l;
      },
      start_, start_ + span(), dist);
  return Status::Ok;
}

Status Ellipse::area(double& out) const {
  assertRead();
  // A full ellipse uses the exact formula pi a b; major length 10 and ratio 0.5 give 50 pi.
  if (isClosed()) {
    double a = major_.length();
    out = kPi * a * a * ratio_;
    return Status::Ok;
  }
  // Arcs fall back to the base class computation.
  return Curve::area(out);
}

Status Ellipse::offset(double, CurveList& out) const {
  out.clear();
  return Status::NotApplicable;  // the offset of an ellipse is no ellipse
}

Status Ellipse::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  std::sort(params.begin(), params.end());
  double end = start_ + span();
  std::vector<double> cuts;
  // Works on a sorted copy. It keeps cuts strictly inside (start, end) by 1e-9 and drops any cut
  // within 1e-9 of the previous kept one.
  for (double p : params)
    if (p > start_ + 1e-9 && p < end - 1e-9 && (cuts.empty() || p > cuts.back() + 1e-9))
      cuts.push_back(p);
  std::vector<std::pair<double, double>> ranges;
  if (isClosed()) {
    // A full ellipse with no usable cut has nothing to split.
    if (cuts.empty()) return Status::InvalidInput;
    // Each closed piece runs from one cut to the next, and the last one wraps to the first cut
    // plus a full turn, so k cuts give k pieces. Cuts 1 and 4 give [1, 4] and [4, 1 + 2 pi].
    for (std::size_t i = 0; i < cuts.size(); ++i)
      ranges.push_back({cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : cuts[0] + 2 * kPi});
  } else {
    // An open arc with k cuts gives k + 1 pieces, running from start to end in order.
    double prev = start_;
    for (double c : cuts) {
      ranges.push_back({prev, c});
      prev = c;
    }
    ranges.push_back({prev, end});
  }
  for (auto [a, b] : ranges) {
    // Each piece is a clone that keeps the centre, axes, ratio and entity properties. Only its
    // ends are replaced, normalized back into [0, 2 pi).
    auto* e = static_cast<Ellipse*>(clone());
    e->start_ = normalizeAngle(a);
    e->end_ = normalizeAngle(b);
    out.emplace_back(e);
  }
  return Status::Ok;
}

Status Ellipse::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 mi = normal_.cross(major_).normal() * (major_.length() * ratio_);
  // Both axes are mapped as vectors, which ignores translation, and the centre is mapped as a
  // point afterwards.
  Vec3 x = m.applyVector(major_), y = m.applyVector(mi);
  double lx = x.length(), ly = y.length();
  if (lx <= kTol || ly <= kTol) return Status::Degenerate;
  // Images of the axes that are no longer perpendicular cannot be stored as axes, so the result is
  // NotApplicable and nothing has changed yet.
  if (std::fabs(x.normal().dot(y.normal())) > 1e-9) return Status::NotApplicable;
  center_ = m.apply(center_);
  // The normal comes from the images of the axes. A mirroring matrix therefore flips the normal,
  // and the sweep stays counterclockwise about the new normal.
  normal_ = x.cross(y).normal();
  if (ly > lx) {
    // The minor axis became the longer one: it is the new major axis.
    major_ = y;
    ratio_ = lx / ly;
    // With y as the major axis, the new minor direction is minus the old major axis, and old
    // parameter t becomes t - pi/2. For example, t = pi/2 (the end of the old minor axis) becomes
    // 0.
    start_ = normalizeAngle(start_ - kPi / 2);
    end_ = normalizeAngle(end_ - kPi / 2);
  } else {
    major_ = x;
    // Keeps the major axis and recomputes the ratio from the mapped lengths. This ratio is at most
    // 1 because ly <= lx.
    ratio_ = ly / lx;
  }
  return Status::Ok;
}

Matrix3d Ellipse::ecs() const { return Matrix3d::planeToWorld(normal_); }

void Ellipse::pieces(std::vector<Piece>& out) const {
  double a = major_.length();
  // The sample count grows with the span: 256 for a full ellipse, never fewer than 8. A quarter
  // arc gives 64.
  int n = std::clamp(static_cast<int>(std::ceil(span() / (2 * kPi) * 256)), 8, 256);
  // A major radius above 1e4 uses 1024 samples, whatever the span.
  if (a > 1e4) n = 1024;
  std::vector<Point3> pts;
  Vec3 mi = normal_.cross(major_).normal() * (a * ratio_);
  for (int i = 0; i <= n; ++i) {
    // n + 1 samples from start to start + span, so both end points are exact.
    double t = start_ + span() * i / n;
    pts.push_back(center_ + major_ * std::cos(t) + mi * std::sin(t));
  }
  addSegments(pts, out);
}

// Construction lines -----------------------------------------------------------------------------

Xline::Xline(const Point3& base, const Vec3& direction, bool ray)
    : base_(base), dir_(direction.isZero() ? Vec3(1, 0, 0) : direction.normal()), ray_(ray) {}

QBCAD_GETTER(Xline, Point3, basePoint, base_)
QBCAD_SETTER(Xline, const Point3&, setBasePoint, base_)
QBCAD_GETTER(Xline, Vec3, unitDir, dir_)

Status Xline::setUnitDir(const Vec3& d) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A zero direction is refused and the stored direction is kept.
  if (d.isZero()) return Status::InvalidInput;
  dir_ = d.normal();
  return Status::Ok;
}

namespace {
constexpr double kFar = 1e7;  // reach of unbounded lines in piece form
}

Status Xline::getPlane(Plane& out) const {
  assertRead();
  out.origin = base_;
  // The returned plane contains the line, with some vector perpendicular to the direction as its
  // normal.
  out.normal = dir_.perpendicular();
  return Status::Ok;
}
Status Xline::startParam(double& out) const {
  assertRead();
  // Parameters are lengths along the unit direction: [-kFar, kFar] for a line and [0, kFar] for a
  // ray.
  out = ray_ ? 0 : -kFar;
  return Status::Ok;
}
Status Xline::endParam(double& out) const {
  assertRead();
  out = kFar;
  return Status::Ok;
}
Status Xline::pointAtParam(double t, Point3& out) const {
  assertRead();
  // A ray refuses parameters more than kPointTol behind its base. A line accepts any t, even
  // beyond kFar.
  if (ray_ && t < -kPointTol) return Status::InvalidInput;
  out = base_ + dir_ * t;
  return Status::Ok;
}
Status Xline::paramAtPoint(const Point3& p, double& out) const {
  assertRead();
  // Because dir_ is unit length, the dot product is the signed distance of p's projection from the
  // base.
  double t = (p - base_).dot(dir_);
  // The projection must be within kPointTol of p, and for a ray it must not lie behind the base.
  if ((base_ + dir_ * t).distanceTo(p) > kPointTol || (ray_ && t < -kPointTol))
    return Status::NotOnCurve;
  out = t;
  return Status::Ok;
}
Status Xline::distAtParam(double t, double& out) const {
  double s;
  startParam(s);
  // Distance is measured from startParam, so on a full line the base at parameter 0 lies at
  // distance kFar. No bounds are checked.
  out = t - s;
  return Status::Ok;
}
Status Xline::paramAtDist(double d, double& out) const {
  double s;
  startParam(s);
  // Inverse of distAtParam, also unchecked.
  out = s + d;
  return Status::Ok;
}
Status Xline::firstDeriv(double, Vec3& out) const {
  assertRead();
  out = dir_;
  return Status::Ok;
}
Status Xline::secondDeriv(double, Vec3& out) const {
  assertRead();
  // A straight line has a zero second derivative.
  out = Vec3();
  return Status::Ok;
}
Status Xline::offset(double distance, CurveList& out) const {
  assertRead();
  out.clear();
  Plane pl;
  getPlane(pl);
  // The offset side is the direction crossed with world Z; direction (1,0,0) gives (0,-1,0), so a
  // positive distance moves the base toward -Y.
  Vec3 right = dir_.cross(Vec3(0, 0, 1));
  // For a line parallel to world Z, the cross product with Z is zero, so the plane normal from
  // getPlane is used instead.
  if (right.isZero()) right = dir_.cross(pl.normal);
  // The clone keeps the direction and the ray flag; only its base moves.
  auto* x = static_cast<Xline*>(clone());
  x->base_ = base_ + right.normal() * distance;
  out.emplace_back(x);
  return Status::Ok;
}
Status Xline::splitAt(std::vector<double>, CurveList& out) const {
  out.clear();
  return Status::NotApplicable;
}
Status Xline::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 d = m.applyVector(dir_);
  // A matrix that collapses the direction is refused before the base is touched.
  if (d.isZero()) return Status::Degenerate;
  base_ = m.apply(base_);
  dir_ = d.normal();
  return Status::Ok;
}
Status Xline::geomExtents(Extents3d& out) const {
  // An unbounded line has no finite box, so the extents are left empty with a Degenerate status.
  out = Extents3d();
  return Status::Degenerate;
}
void Xline::pieces(std::vector<Piece>& out) const {
  Piece p;
  // The piece is clipped at kFar from the base in each direction; a ray starts at its base.
  p.a = ray_ ? base_ : base_ - dir_ * kFar;
  p.b = base_ + dir_ * kFar;
  out.push_back(p);
}
void Xline::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  std::vector<Piece> ps;
  pieces(ps);
  // Draws the single clipped piece that pieces() produces.
  ctx.polyline({ps[0].a, ps[0].b}, false);
}

// Spline --------------------------------------------------------------------------------------------

Spline::Spline(const std::vector<Point3>& fitPoints, int order, double fitTolerance,
               const Vec3* startTangent, const Vec3* endTangent)
    : order_(order), tolerance_(fitTolerance) {
  // Consecutive points within kTol of each other collapse to one, so knot intervals never have
  // zero length. A repeated first point at the end is kept.
  for (const Point3& p : fitPoints)
    if (fit_.empty() || !fit_.back().isEqualTo(p, kTol)) fit_.push_back(p);
  // End tangents are used only when both are given and nonzero. They are stored at unit length;
  // otherwise the ends are natural.
  if (startTangent && endTangent && !startTangent->isZero() && !endTangent->isZero()) {
    hasTangents_ = true;
    startTangent_ = startTangent->normal();
    endTangent_ = endTangent->normal();
  }
  // Knots and tangents are derived from fit_ and the end tangents, so every change to those must
  // be followed by build().
  build();
}

void Spline::build() {
  knots_.clear();
  tangents_.clear();
  std::size_t n = fit_.size();
  // With fewer than two points, knots and tangents stay empty, and the evaluators report
  // Degenerate or InvalidInput.
  if (n < 2) return;
  knots_.push_back(0);
  // Chord-length parameterization: each knot adds the distance to the previous point, so the end
  // parameter is the polygon length. Points (0,0), (3,4), (3,10) give knots 0, 5, 11.
  for (std::size_t i = 1; i < n; ++i) knots_.push_back(knots_.back() + fit_[i].distanceTo(fit_[i - 1]));
  std::vector<double> h(n - 1);
  // Each h[i] is the length of interval i. The system divides by these lengths, so consecutive fit
  // points must differ.
  for (std::size_t i = 0; i + 1 < n; ++i) h[i] = knots_[i + 1] - knots_[i];
  // First derivatives of the C2 cubic through the points (tridiagonal system),
  // natural or clamped ends.
  std::vector<double> a(n), b(n), c(n);
  std::vector<Vec3> r(n);
  // Interior row i makes the second derivative continuous at knot i: h[i] m[i-1] + 2(h[i-1] +
  // h[i]) m[i] + h[i-1] m[i+1] equals the weighted chord term.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    a[i] = h[i];
    b[i] = 2 * (h[i - 1] + h[i]);
    c[i] = h[i - 1];
    r[i] = ((fit_[i] - fit_[i - 1]) * (h[i] / h[i - 1]) + (fit_[i + 1] - fit_[i]) * (h[i - 1] / h[i])) * 3;
  }
  if (hasTangents_) {
    // A clamped end row reduces to m = given tangent. Since the tangent is unit length, the end
    // speed is one per unit of parameter.
    b[0] = 1;
    c[0] = 0;
    r[0] = startTangent_;
    a[n - 1] = 0;
    b[n - 1] = 1;
    r[n - 1] = endTangent_;
  } else {
    // A natural end sets the second derivative to zero there: 2 m0 + m1 = 3 (p1 - p0) / h0, and
    // the mirror row applies at the last point.
    b[0] = 2;
    c[0] = 1;
    r[0] = (fit_[1] - fit_[0]) * (3 / h[0]);
    a[n - 1] = 1;
    b[n - 1] = 2;
    r[n - 1] = (fit_[n - 1] - fit_[n - 2]) * (3 / h[n - 2]);
  }
  // Forward elimination of the Thomas algorithm, without pivoting. Every row is diagonally
  // dominant, since 2(h[i-1] + h[i]) exceeds h[i-1] + h[i], 2 exceeds 1 and 1 exceeds 0.
  for (std::size_t i = 1; i < n; ++i) {
    double w = a[i] / b[i - 1];
    b[i] -= w * c[i - 1];
    r[i] -= r[i - 1] * w;
  }
  tangents_.assign(n, Vec3());
  tangents_[n - 1] = r[n - 1] / b[n - 1];
  // Back substitution. The i-- > 0 form runs i from n - 2 down to 0 without unsigned wraparound.
  for (std::size_t i = n - 1; i-- > 0;) tangents_[i] = (r[i] - tangents_[i + 1] * c[i]) / b[i];
}

std::vector<Point3> Spline::fitPoints() const {
  assertRead();
  return fit_;
}
QBCAD_GETTER(Spline, int, order, order_)
QBCAD_GETTER(Spline, double, fitTolerance, tolerance_)

bool Spline::hasTangents(Vec3& start, Vec3& end) const {
  assertRead();
  // Both outputs are written whatever the result, and they are meaningful only when it returns
  // true.
  start = startTangent_;
  end = endTangent_;
  return hasTangents_;
}

bool Spline::isClosed() const {
  assertRead();
  // Closed means more than two fit points, with the first and last within kPointTol of each other.
  return fit_.size() > 2 && fit_.front().isEqualTo(fit_.back(), kPointTol);
}

Status Spline::getPlane(Plane& out) const {
  assertRead();
  if (fit_.size() < 2) return Status::Degenerate;
  Vec3 n;
  // Takes the first pair of spokes from fit_[0] whose cross product is not near zero. If every
  // point is collinear, a perpendicular to the chord is used, so a straight spline still gets a
  // plane.
  for (std::size_t i = 1; i + 1 < fit_.size() && n.isZero(1e-12); ++i)
    n = (fit_[i] - fit_[0]).cross(fit_[i + 1] - fit_[0]);
  if (n.isZero(1e-12)) n = (fit_.back() - fit_[0]).perpendicular();
  n = n.normal();
  // Every fit point must lie within kPointTol of the plane, and every tangent must be parallel to
  // it within 1e-9; otherwise the spline is NotApplicable.
  for (const Point3& p : fit_)
    if (std::fabs((p - fit_[0]).dot(n)) > kPointTol) return Status::NotApplicable;
  for (const Vec3& t : tangents_)
    if (std::fabs(t.dot(n)) > 1e-9) return Status::NotApplicable;
  out.origin = fit_[0];
  out.normal = n;
  return Status::Ok;
}

Status Spline::startParam(double& out) const {
  assertRead();
  if (knots_.empty()) return Status::Degenerate;
  // Parameters run from 0 to the last knot, which is the chord length.
  out = 0;
  return Status::Ok;
}
Status Spline::endParam(double& out) const {
  assertRead();
  if (knots_.empty()) return Status::Degenerate;
  out = knots_.back();
  return Status::Ok;
}

bool Spline::locate(double param, std::size_t& i, double& u) const {
  // Allows kPointTol beyond either end and then clamps. upper_bound finds the first knot above
  // param, and the interval starts one knot earlier.
  if (knots_.size() < 2 || param < -kPointTol || param > knots_.back() + kPointTol) return false;
  param = std::clamp(param, 0.0, knots_.back());
  i = static_cast<std::size_t>(std::upper_bound(knots_.begin(), knots_.end(), param) - knots_.begin());
  i = i == 0 ? 0 : i - 1;
  // The last knot itself belongs to the last interval. For knots 0, 5, 11: param 7 gives i = 1, u
  // = 2; param 11 gives i = 2, capped to 1, with u = 6.
  if (i >= knots_.size() - 1) i = knots_.size() - 2;
  u = param - knots_[i];
  return true;
}

Status Spline::hermiteAt(double param, int order, Vec3& out) const {
  assertRead();
  std::size_t i;
  double u;
  if (!locate(param, i, u)) return Status::InvalidInput;
  // s is the local parameter in [0, 1] within interval i.
  double h = knots_[i + 1] - knots_[i], s = u / h;
  if (order == 0) {
    double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s,
           h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    // Cubic Hermite basis. Tangents are derivatives per unit of global parameter, so they are
    // scaled by h into local form.
    out = fit_[i] * h00 + tangents_[i] * (h10 * h) + fit_[i + 1] * h01 +
          tangents_[i + 1] * (h11 * h);
  } else if (order == 1) {
    double d00 = 6 * s * s - 6 * s, d10 = 3 * s * s - 4 * s + 1, d01 = -6 * s * s + 6 * s,
           d11 = 3 * s * s - 2 * s;
    // The chain rule divides the s-derivative by h to give the derivative in the global parameter.
    out = (fit_[i] * d00 + fit_[i + 1] * d01) / h + tangents_[i] * d10 + tangents_[i + 1] * d11;
  } else {
    // Any order other than 0 and 1 gives the second derivative, which divides by h squared.
    double d00 = 12 * s - 6, d10 = 6 * s - 4, d01 = -12 * s + 6, d11 = 6 * s - 2;
    out = (fit_[i] * d00 + fit_[i + 1] * d01) / (h * h) +
          (tangents_[i] * d10 + tangents_[i + 1] * d11) / h;
  }
  return Status::Ok;
}

Status Spline::pointAtParam(double param, Point3& out) const { return hermiteAt(param, 0, out); }

Status Spline::firstDeriv(double param, Vec3& out) const { return hermiteAt(param, 1, out); }

Status Spline::secondDeriv(double param, Vec3& out) const { return hermiteAt(param, 2, out); }

Status Spline::distAtParam(double param, double& out) const {
  assertRead();
  std::size_t i;
  double u;
  if (!locate(param, i, u)) return Status::InvalidInput;
  auto d = [this](double t) {
    Vec3 v;
    firstDeriv(t, v);
    return v;
  };
  double sum = 0;
  // Sums the whole intervals before i, 32 Simpson steps each, and then adds the partial interval
  // up to u.
  for (std::size_t k = 0; k < i; ++k) sum += arcLength(d, knots_[k], knots_[k + 1], 32);
  out = sum + arcLength(d, knots_[i], knots_[i] + u, 32);
  return Status::Ok;
}

Status Spline::paramAtDist(double dist, double& out) const {
  double total;
  if (knots_.empty()) return Status::Degenerate;
  // The status is not checked. knots_ holds either zero or at least two knots, and the empty case
  // has already returned.
  distAtParam(knots_.back(), total);
  if (dist < -kPointTol || dist > total + kPointTol) return Status::InvalidInput;
  // Bisection over [0, chord length] re-integrates from zero at each of its 60 steps.
  out = invertLength(
      [this](double t) {
        double l = 0;
        distAtParam(t, l);
        return l;
      },
      0, knots_.back(), dist);
  return Status::Ok;
}

Status Spline::paramAtPoint(const Point3& p, double& out) const {
  assertRead();
  if (knots_.size() < 2) return Status::Degenerate;
  // Nearest sample, then refined by Newton steps on the squared distance.
  double best = 0, bestD = 1e300;
  // The coarse scan takes 32 samples per knot over the whole range and keeps the nearest one as
  // the start for Newton's method.
  int n = static_cast<int>(knots_.size()) * 32;
  for (int k = 0; k <= n; ++k) {
    double t = knots_.back() * k / n;
    Point3 q;
    pointAtParam(t, q);
    double d = q.distanceTo(p);
    if (d < bestD) {
      bestD = d;
      best = t;
    }
  }
  for (int it = 0; it < 50; ++it) {
    Point3 q;
    Vec3 d1, d2;
    pointAtParam(best, q);
    firstDeriv(best, d1);
    secondDeriv(best, d2);
    // Newton's method on half the squared distance: f = (q - p)·q' and f' = |q'|^2 + (q - p)·q''.
    // Each step is clamped into the parameter range.
    double f = (q - p).dot(d1), df = d1.dot(d1) + (q - p).dot(d2);
    // Stops when the curvature term makes f' vanish, since a step would then blow up.
    if (std::fabs(df) < 1e-30) break;
    double next = std::clamp(best - f / df, 0.0, knots_.back());
    if (std::fabs(next - best) < 1e-14) break;
    best = next;
  }
  Point3 q;
  pointAtParam(best, q);
  // The search only finds the nearest curve point. Points farther than ten times kPointTol from it
  // are reported as not on the curve.
  if (q.distanceTo(p) > kPointTol * 10) return Status::NotOnCurve;
  out = best;
  return Status::Ok;
}

Status Spline::offset(double, CurveList& out) const {
  out.clear();
  return Status::NotApplicable;
}

Status Spline::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  if (knots_.size() < 2) return Status::Degenerate;
  std::sort(params.begin(), params.end());
  std::vector<double> cuts{0};
  for (double p : params)
    if (p > cuts.back() + 1e-9 && p < knots_.back() - 1e-9) cuts.push_back(p);
  cuts.push_back(knots_.back());
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    // Through its share of the fit points, with the tangents at the cuts.
    std::vector<Point3> pts;
    Point3 q;
    pointAtParam(cuts[k], q);
    pts.push_back(q);
    // Only fit points strictly inside the cut interval are carried over.
    for (std::size_t i = 0; i < knots_.size(); ++i)
      if (knots_[i] > cuts[k] + 1e-9 && knots_[i] < cuts[k + 1] - 1e-9) pts.push_back(fit_[i]);
    pointAtParam(cuts[k + 1], q);
    pts.push_back(q);
    Vec3 t0, t1;
    firstDeriv(cuts[k], t0);
    firstDeriv(cuts[k + 1], t1);
    auto* s = static_cast<Spline*>(clone());
    s->fit_ = pts;
    // Each piece is rebuilt from these points with the curve's unit directions at the cuts, not
    // cut from the original cubic pieces.
    s->hasTangents_ = !t0.isZero() && !t1.isZero();
    s->startTangent_ = t0.normal();
    s->endTangent_ = t1.normal();
    s->build();
    out.emplace_back(s);
  }
  return Status::Ok;
}

Vec3 Spline::normal() const {
  assertRead();
  return normal_;
}

Status Spline::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return Status::InvalidInput;
  // Non-finite components are refused, and a zero vector is stored as zero.
  normal_ = n.isZero() ? Vec3() : n.normal();
  return Status::Ok;
}

Status Spline::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  for (Point3& p : fit_) p = m.apply(p);
  // A zero normal stays zero, and one that the matrix collapses becomes zero.
  if (!normal_.isZero()) {
    const Vec3 n = m.applyVector(normal_);
    normal_ = n.isZero() ? Vec3() : n.normal();
  }
  if (hasTangents_) {
    // Tangents are re-normalized after mapping, so scaling does not change the end speed.
    startTangent_ = m.applyVector(startTangent_).normal();
    endTangent_ = m.applyVector(endTangent_).normal();
  }
  // Knots are distances, which change under scaling, so tangents are rebuilt too.
  build();
  return Status::Ok;
}

void Spline::pieces(std::vector<Piece>& out) const {
  // Takes 32 samples per interval, each starting at the interval's own knot, and then closes with
  // the last fit point, giving 32 (n - 1) pieces.
  if (knots_.size() < 2) return;
  std::vector<Point3> pts;
  for (std::size_t i = 0; i + 1 < knots_.size(); ++i)
    for (int k = 0; k < 32; ++k) {
      Point3 q;
      pointAtParam(knots_[i] + (knots_[i + 1] - knots_[i]) * k / 32, q);
      pts.push_back(q);
    }
  pts.push_back(fit_.back());
  addSegments(pts, out);
}

// Face -------------------------------------------------------------------------------------------

Face::Face(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, bool e0,
           bool e1, bool e2, bool e3)
    : v_{p0, p1, p2, p3}, visible_{e0, e1, e2, e3} {}

Status Face::vertexAt(int index, Point3& out) const {
  assertRead();
  // Only vertex indices 0 to 3 exist; any other index is InvalidInput.
  if (index < 0 || index > 3) return Status::InvalidInput;
  out = v_[static_cast<std::size_t>(index)];
  return Status::Ok;
}

Status Face::setVertexAt(int index, const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index < 0 || index > 3) return Status::InvalidInput;
  v_[static_cast<std::size_t>(index)] = p;
  return Status::Ok;
}

Status Face::isEdgeVisibleAt(int index, bool& out) const {
  assertRead();
  if (index < 0 || index > 3) return Status::InvalidInput;
  // Edge i runs from vertex i to vertex (i + 1) mod 4.
  out = visible_[static_cast<std::size_t>(index)];
  return Status::Ok;
}

Status Face::makeEdgeVisibleAt(int index, bool visible) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index < 0 || index > 3) return Status::InvalidInput;
  visible_[static_cast<std::size_t>(index)] = visible;
  return Status::Ok;
}

Status Face::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Every vertex is mapped as a point. Edge visibility flags are not affected.
  for (Point3& p : v_) p = m.apply(p);
  return Status::Ok;
}

Status Face::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  for (const Point3& p : v_) out.add(p);
  return Status::Ok;
}

void Face::pieces(std::vector<Piece>& out) const {
  for (int i = 0; i < 4; ++i) {
    Piece p;
    p.a = v_[static_cast<std::size_t>(i)];
    p.b = v_[static_cast<std::size_t>((i + 1) % 4)];
    // Edges with coincident ends are skipped, so a triangle stored with v3 equal to v2 gives three
    // pieces. Visibility plays no part here.
    if (!p.a.isEqualTo(p.b, kTol)) out.push_back(p);
  }
}

void Face::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  // Only edges flagged visible are drawn.
  for (int i = 0; i < 4; ++i)
    if (visible_[static_cast<std::size_t>(i)])
      ctx.polyline({v_[static_cast<std::size_t>(i)], v_[static_cast<std::size_t>((i + 1) % 4)]}, false);
}

}  // namespace cad
