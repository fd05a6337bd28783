/*
 * Straight line entity treated as a curve whose parameter is the distance from the start point: 0
 * at the start and the line's length at the end. Reads go through assertRead and edits through
 * assertWrite, which returns a failing status when the object is not open for write. Range checks
 * live in pointAtParam, which the derivative methods call first. offset and splitAt make their new
 * lines with clone() and then set the end points. The normal and thickness serve the plane and
 * extrusion, not the path.
 */
#include <algorithm>
#include <cmath>

#include "cad/curve.h"
#include "geom_internal.h"

namespace cad {

QBCAD_DEFINE_CLASS(Line, Curve, "LINE")

Point3 Line::startPointValue() const {
  assertRead();
  return start_;
}
Point3 Line::endPointValue() const {
  assertRead();
  return end_;
}
Status Line::setStartPoint(const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  start_ = p;
  return Status::Ok;
}
Status Line::setEndPoint(const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  end_ = p;
  return Status::Ok;
}
Vec3 Line::normal() const {
  assertRead();
  return normal_;
}
Status Line::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A zero normal is refused; any other normal is stored at unit length.
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}
double Line::thickness() const {
  assertRead();
  return thickness_;
}
Status Line::setThickness(double t) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  thickness_ = t;
  return Status::Ok;
}

Status Line::getPlane(Plane& out) const {
  assertRead();
  Vec3 d = (end_ - start_).normal();
  // The normal's component along the line is removed, leaving a plane normal that contains the
  // line. If the normal is parallel to the line, a perpendicular of the direction is used; a
  // zero-length line uses Z.
  Vec3 n = normal_ - d * normal_.dot(d);
  if (n.isZero(1e-9)) n = d.isZero() ? Vec3(0, 0, 1) : d.perpendicular();
  out.origin = start_;
  out.normal = n.normal();
  return Status::Ok;
}

Status Line::startParam(double& out) const {
  assertRead();
  out = 0;
  return Status::Ok;
}
Status Line::endParam(double& out) const {
  assertRead();
  out = start_.distanceTo(end_);
  return Status::Ok;
}

Status Line::pointAtParam(double param, Point3& out) const {
  assertRead();
  double len = start_.distanceTo(end_);
  // kPointTol lets a parameter slightly past either end through. A zero-length line returns its
  // start for any accepted parameter.
  if (param < -kPointTol || param > len + kPointTol) return Status::InvalidInput;
  out = len <= kTol ? start_ : start_ + (end_ - start_) * (param / len);
  return Status::Ok;
}

Status Line::paramAtPoint(const Point3& point, double& out) const {
  assertRead();
  Vec3 d = end_ - start_;
  double len = d.length();
  if (len <= kTol) {
    if (point.distanceTo(start_) > kPointTol) return Status::NotOnCurve;
    out = 0;
    return Status::Ok;
  }
  // t is the projected distance from the start. For a start at (0,0,0), an end at (4,0,0) and the
  // point (1,0,0), t = 1.
  double t = (point - start_).dot(d) / len;
  if (t < -kPointTol || t > len + kPointTol) return Status::NotOnCurve;
  // Being inside the range is not enough: the point must also lie within kPointTol of the line
  // itself.
  if ((start_ + d * (t / len)).distanceTo(point) > kPointTol) return Status::NotOnCurve;
  // Clamping reports a point just past an end, within tolerance, as exactly 0 or the length.
  out = std::clamp(t, 0.0, len);
  return Status::Ok;
}

Status Line::distAtParam(double param, double& out) const {
  assertRead();
  double len = start_.distanceTo(end_);
  if (param < -kPointTol || param > len + kPointTol) return Status::InvalidInput;
  out = param;
  return Status::Ok;
}

Status Line::paramAtDist(double dist, double& out) const {
  assertRead();
  double len = start_.distanceTo(end_);
  if (dist < -kPointTol || dist > len + kPointTol) return Status::InvalidInput;
  out = dist;
  return Status::Ok;
}

Status Line::firstDeriv(double param, Vec3& out) const {
  Point3 p;
  // The point is computed only for its range check. Because the parameter is arc length, the first
  // derivative is the unit direction wherever it is taken.
  if (Status s = pointAtParam(param, p); s != Status::Ok) return s;
  out = (end_ - start_).normal();
  return Status::Ok;
}

Status Line::secondDeriv(double param, Vec3& out) const {
  Point3 p;
  if (Status s = pointAtParam(param, p); s != Status::Ok) return s;
  out = Vec3();
  return Status::Ok;
}

Status Line::closestPointTo(const Point3& given, Point3& out, bool extend) const {
  assertRead();
  Vec3 d = end_ - start_;
  double l2 = d.lengthSq();
  if (l2 <= kTol * kTol) {
    out = start_;
    return Status::Ok;
  }
  // Unlike the curve parameter, t here is a fraction from 0 to 1. For a start at (0,0,0), an end
  // at (2,0,0) and the given point (3,1,0), t = 1.5, which clamps to 1 and gives (2,0,0) unless
  // extend is set.
  double t = (given - start_).dot(d) / l2;
  if (!extend) t = std::clamp(t, 0.0, 1.0);
  out = start_ + d * t;
  return Status::Ok;
}

Status Line::offset(double distance, CurveList& out) const {
  assertRead();
  out.clear();
  Vec3 d = (end_ - start_).normal();
  // A zero-length line has no direction to offset across.
  if (d.isZero()) return Status::Degenerate;
  Plane pl;
  getPlane(pl);
  // right is the direction crossed with the plane normal. With direction (1,0,0) and normal
  // (0,0,1) it is (0,-1,0), so a positive distance moves the line to the right when viewed down
  // the normal.
  Vec3 right = d.cross(pl.normal).normal();
  auto* l = static_cast<Line*>(clone());
  l->start_ = start_ + right * distance;
  l->end_ = end_ + right * distance;
  out.emplace_back(l);
  return Status::Ok;
}

Status Line::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  double len = start_.distanceTo(end_);
  std::sort(params.begin(), params.end());
  std::vector<double> cuts{0};
  for (double p : params)
    if (p > cuts.back() + kPointTol && p < len - kPointTol) cuts.push_back(p);
  cuts.push_back(len);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    auto* l = static_cast<Line*>(clone());
    pointAtParam(cuts[i], l->start_);
    pointAtParam(cuts[i + 1], l->end_);
    out.emplace_back(l);
  }
  return Status::Ok;
}

Status Line::extendToParam(double param) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 d = (end_ - start_).normal();
  double len = start_.distanceTo(end_);
  if (d.isZero()) return Status::Degenerate;
  // param is a distance along the direction from the start. For a start at (0,0,0) and an end at
  // (10,0,0), param -2 moves the start to (-2,0,0) and param 15 moves the end to (15,0,0). Values
  // inside the line are refused.
  if (param < 0) {
    start_ = start_ + d * param;
  } else if (param > len) {
    end_ = start_ + d * param;
  } else {
    return Status::InvalidInput;
  }
  return Status::Ok;
}

Status Line::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  start_ = m.apply(start_);
  end_ = m.apply(end_);
  Vec3 n = m.applyVector(normal_);
  if (!n.isZero()) {
    // Thickness scales by how much the transform stretches the normal, before the normal is made
    // unit again.
    thickness_ *= n.length();
    normal_ = n.normal();
  }
  return Status::Ok;
}

void Line::pieces(std::vector<Piece>& out) const {
  Piece p;
  p.kind = Piece::Segment;
  p.a = start_;
  p.b = end_;
  out.push_back(p);
}

}  // namespace cad
