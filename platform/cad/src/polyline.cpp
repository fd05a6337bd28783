// Lightweight polylines: geometry in the plane of the normal, segment by
// segment (straight or circular by the bulge).
#include <algorithm>
#include <cmath>

#include "cad/curve.h"
#include "geom_internal.h"

namespace cad {

QBCAD_DEFINE_CLASS(Polyline, Curve, "LWPOLYLINE")

namespace {

// A small two-dimensional vector for the polyline's plane coordinates.
struct P2 {
  double x = 0, y = 0;
  P2 operator+(P2 o) const { return {x + o.x, y + o.y}; }
  P2 operator-(P2 o) const { return {x - o.x, y - o.y}; }
  P2 operator*(double s) const { return {x * s, y * s}; }
  double len() const { return std::hypot(x, y); }
};

// A segment in plane coordinates: straight, or an arc (centre, radius,
// start angle, signed sweep: positive counter-clockwise).
struct Seg2 {
  P2 a, b;
  bool arc = false;
  P2 c;
  double r = 0, a0 = 0, sweep = 0;
  // An arc's length is the radius times the absolute sweep.
  double length() const { return arc ? r * std::fabs(sweep) : (b - a).len(); }
  P2 at(double t) const {
    // t runs from 0 to 1 along the segment. On an arc the angle is linear in t, so equal steps of
    // t cover equal lengths.
    if (!arc) return a + (b - a) * t;
    double ang = a0 + sweep * t;
    return {c.x + r * std::cos(ang), c.y + r * std::sin(ang)};
  }
  P2 deriv(double t) const {
    // The derivatives are taken with respect to t, not length, so their size is the chord length
    // or r·|sweep|.
    if (!arc) return b - a;
    double ang = a0 + sweep * t;
    return {-r * sweep * std::sin(ang), r * sweep * std::cos(ang)};
  }
  P2 deriv2(double t) const {
    if (!arc) return {};
    double ang = a0 + sweep * t;
    return {-r * sweep * sweep * std::cos(ang), -r * sweep * sweep * std::sin(ang)};
  }
};

Seg2 makeSeg(P2 a, P2 b, double bulge) {
  Seg2 s;
  s.a = a;
  s.b = b;
  double chord = (b - a).len();
  // A near-zero bulge, or ends closer than kTol, gives a straight segment.
  if (std::fabs(bulge) <= 1e-12 || chord <= kTol) return s;
  s.arc = true;
  // The bulge is the tangent of a quarter of the sweep. Bulge 1 gives a sweep of π, a semicircle;
  // with a chord of 2 the radius is 2 / (2·sin(π/2)) = 1.
  s.sweep = 4 * std::atan(bulge);
  s.r = chord / (2 * std::fabs(std::sin(s.sweep / 2)));
  // Centre: from the chord's midpoint along its left normal (for a
  // counter-clockwise arc) by the sagitta's complement.
  P2 mid = (a + b) * 0.5;
  P2 dir = (b - a) * (1 / chord);
  P2 left{-dir.y, dir.x};
  double h = s.r * std::cos(s.sweep / 2);  // signed: negative for sweeps beyond pi
  double sign = s.sweep > 0 ? 1 : -1;
  // Worked case: a = (0,0), b = (2,0), sweep π/2 gives r = √2 and h = 1. The centre is (1,1), and
  // the arc runs counter-clockwise from (0,0) to (2,0).
  s.c = mid + left * (h * sign);
  // a0 is the start point's angle about the centre; the arc runs from there through the signed
  // sweep.
  s.a0 = std::atan2(a.y - s.c.y, a.x - s.c.x);
  return s;
}

}  // namespace

// Access -----------------------------------------------------------------------------

unsigned Polyline::numVerts() const {
  assertRead();
  return static_cast<unsigned>(vertices_.size());
}

Status Polyline::addVertexAt(unsigned index, double x, double y, double bulge, double sw,
                             double ew) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // An index equal to the vertex count appends at the end.
  if (index > vertices_.size()) return Status::InvalidInput;
  vertices_.insert(vertices_.begin() + index, Vertex{x, y, bulge, sw, ew});
  return Status::Ok;
}

Status Polyline::removeVertexAt(unsigned index) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index >= vertices_.size()) return Status::InvalidInput;
  vertices_.erase(vertices_.begin() + index);
  return Status::Ok;
}

Status Polyline::reset(bool reuse, unsigned count) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // reset(false) clears every vertex. reset(true) keeps only the first count vertices and never
  // adds any.
  if (!reuse) vertices_.clear();
  else if (count < vertices_.size()) vertices_.resize(count);
  return Status::Ok;
}

Point3 Polyline::toWorld(double x, double y) const {
  // Plane coordinates are lifted to the elevation, then taken to world space by the frame of the
  // normal.
  return Matrix3d::planeToWorld(normal_).apply(Point3(x, y, elevation_));
}

Status Polyline::pointAt(unsigned index, Point3& out, bool world) const {
  assertRead();
  if (index >= vertices_.size()) return Status::InvalidInput;
  const Vertex& v = vertices_[index];
  // With world false, the point is in plane coordinates with z = 0; the elevation is not applied.
  out = world ? toWorld(v.x, v.y) : Point3(v.x, v.y, 0);
  return Status::Ok;
}

Status Polyline::setPointAt(unsigned index, double x, double y) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index >= vertices_.size()) return Status::InvalidInput;
  vertices_[index].x = x;
  vertices_[index].y = y;
  return Status::Ok;
}

Status Polyline::bulgeAt(unsigned index, double& out) const {
  assertRead();
  if (index >= vertices_.size()) return Status::InvalidInput;
  out = vertices_[index].bulge;
  return Status::Ok;
}

Status Polyline::setBulgeAt(unsigned index, double bulge) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index >= vertices_.size()) return Status::InvalidInput;
  vertices_[index].bulge = bulge;
  return Status::Ok;
}

Status Polyline::widthsAt(unsigned index, double& start, double& end) const {
  assertRead();
  if (index >= vertices_.size()) return Status::InvalidInput;
  start = vertices_[index].startWidth;
  end = vertices_[index].endWidth;
  return Status::Ok;
}

Status Polyline::setWidthsAt(unsigned index, double start, double end) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Negative widths are refused.
  if (index >= vertices_.size() || start < 0 || end < 0) return Status::InvalidInput;
  vertices_[index].startWidth = start;
  vertices_[index].endWidth = end;
  return Status::Ok;
}

bool Polyline::constantWidth(double& out) const {
  assertRead();
  if (vertices_.empty()) return false;
  double w = vertices_[0].startWidth;
  for (const Vertex& v : vertices_)
    if (std::fabs(v.startWidth - w) > 1e-12 || std::fabs(v.endWidth - w) > 1e-12) return false;
  out = w;
  return true;
}

Status Polyline::setConstantWidth(double width) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (width < 0) return Status::InvalidInput;
  for (Vertex& v : vertices_) v.startWidth = v.endWidth = width;
  return Status::Ok;
}

unsigned Polyline::numSegments() const {
  std::size_t n = vertices_.size();
  if (n < 2) return 0;
  // A closed polyline also has the segment from the last vertex back to vertex 0. Four vertices
  // give 4 segments when closed and 3 when open.
  return static_cast<unsigned>(closed_ ? n : n - 1);
}

Polyline::SegType Polyline::segType(unsigned index) const {
  assertRead();
  std::size_t n = vertices_.size();
  if (n == 0) return SegType::Empty;
  if (n == 1) return SegType::Point;
  if (index >= numSegments()) return SegType::Empty;
  const Vertex& a = vertices_[index];
  const Vertex& b = vertices_[(index + 1) % n];
  // A segment's kind is set by its start vertex's bulge, after ends that coincide within kTol are
  // reported as Coincident.
  if (std::hypot(b.x - a.x, b.y - a.y) <= kTol) return SegType::Coincident;
  return std::fabs(a.bulge) > 1e-12 ? SegType::Arc : SegType::Line;
}

Status Polyline::lineSegAt(unsigned index, Point3& start, Point3& end, bool world) const {
  if (segType(index) != SegType::Line) return Status::InvalidInput;
  const Vertex& a = vertices_[index];
  const Vertex& b = vertices_[(index + 1) % vertices_.size()];
  start = world ? toWorld(a.x, a.y) : Point3(a.x, a.y, 0);
  end = world ? toWorld(b.x, b.y) : Point3(b.x, b.y, 0);
  return Status::Ok;
}

Status Polyline::arcSegAt(unsigned index, Point3& center, Vec3& normal, double& radius,
                          double& startAngle, double& endAngle, bool world) const {
  if (segType(index) != SegType::Arc) return Status::InvalidInput;
  Piece p;
  if (world) {
    segmentPiece(index, p);
    center = p.center;
    normal = p.normal;
    radius = p.radius;
    startAngle = p.startAngle;
    // World angles come from segmentPiece, whose arc normal is flipped for clockwise segments so
    // the arc always runs counter-clockwise about it.
    endAngle = normalizeAngle(p.endAngle);
    return Status::Ok;
  }
  const Vertex& a = vertices_[index];
  const Vertex& b = vertices_[(index + 1) % vertices_.size()];
  Seg2 s = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge);
  center = {s.c.x, s.c.y, 0};
  normal = {0, 0, 1};
  radius = s.r;
  // Counter-clockwise from the start: a clockwise segment runs from b to a.
  double sa = normalizeAngle(s.a0), ea = normalizeAngle(s.a0 + s.sweep);
  // In plane coordinates the normal stays +Z, so a clockwise segment is reported by swapping its
  // end angles to read counter-clockwise.
  if (s.sweep > 0) {
    startAngle = sa;
    endAngle = ea;
  } else {
    startAngle = ea;
    endAngle = sa;
  }
  return Status::Ok;
}

bool Polyline::isOnlyLines() const {
  assertRead();
  // Only segment start vertices are checked, so the last vertex's bulge on an open polyline does
  // not count here. hasBulges checks every vertex.
  for (unsigned i = 0; i < numSegments(); ++i)
    if (std::fabs(vertices_[i].bulge) > 1e-12) return false;
  return true;
}
bool Polyline::hasBulges() const {
  assertRead();
  for (const Vertex& v : vertices_)
    if (std::fabs(v.bulge) > 1e-12) return true;
  return false;
}
bool Polyline::hasWidth() const {
  assertRead();
  for (const Vertex& v : vertices_)
    if (v.startWidth > 0 || v.endWidth > 0) return true;
  return false;
}
bool Polyline::hasPlinegen() const {
  assertRead();
  return plinegen_;
}
Status Polyline::setPlinegen(bool on) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  plinegen_ = on;
  return Status::Ok;
}
Status Polyline::setClosed(bool closed) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  closed_ = closed;
  return Status::Ok;
}
bool Polyline::isClosed() const {
  assertRead();
  return closed_;
}
double Polyline::elevation() const {
  assertRead();
  return elevation_;
}
Status Polyline::setElevation(double e) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  elevation_ = e;
  return Status::Ok;
}
double Polyline::thickness() const {
  assertRead();
  return thickness_;
}
Status Polyline::setThickness(double t) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  thickness_ = t;
  return Status::Ok;
}
Vec3 Polyline::normal() const {
  assertRead();
  return normal_;
}
Status Polyline::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}
const std::vector<Polyline::Vertex>& Polyline::vertices() const {
  assertRead();
  return vertices_;
}

// Geometry --------------------------------------------------------------------------------

bool Polyline::segmentPiece(unsigned i, Piece& out) const {
  // The arc normal follows the sweep's sign, so every arc runs counter-clockwise about its own
  // normal from a. The end angle is the start angle plus the absolute sweep. The result is always
  // true.
  const Vertex& a = vertices_[i];
  const Vertex& b = vertices_[(i + 1) % vertices_.size()];
  Seg2 s = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge);
  Matrix3d m = Matrix3d::planeToWorld(normal_);
  out.a = m.apply({a.x, a.y, elevation_});
  out.b = m.apply({b.x, b.y, elevation_});
  if (!s.arc) {
    out.kind = Piece::Segment;
    return true;
  }
  out.kind = Piece::Arc;
  out.center = m.apply({s.c.x, s.c.y, elevation_});
  out.radius = s.r;
  Vec3 n = normal_.normal();
  out.normal = s.sweep > 0 ? n : -n;
  out.xAxis = out.normal.perpendicular();
  out.startAngle = geom::arcAngleOf(out, out.a);
  out.endAngle = out.startAngle + std::fabs(s.sweep);
  return true;
}

void Polyline::pieces(std::vector<Piece>& out) const {
  for (unsigned i = 0; i < numSegments(); ++i) {
    Piece p;
    if (segmentPiece(i, p)) out.push_back(p);
  }
  // A single vertex becomes one zero-length piece, so extents and nearest-point searches still see
  // it.
  if (numSegments() == 0 && !vertices_.empty()) {
    Piece p;
    p.a = p.b = toWorld(vertices_[0].x, vertices_[0].y);
    out.push_back(p);
  }
}

Matrix3d Polyline::ecs() const { return Matrix3d::planeToWorld(normal_); }

Status Polyline::getPlane(Plane& out) const {
  assertRead();
  out.normal = normal_;
  // The plane's origin is the plane's own origin lifted to the elevation.
  out.origin = toWorld(0, 0);
  return Status::Ok;
}

Status Polyline::startParam(double& out) const {
  assertRead();
  if (vertices_.empty()) return Status::Degenerate;
  out = 0;
  return Status::Ok;
}

Status Polyline::endParam(double& out) const {
  assertRead();
  if (vertices_.empty()) return Status::Degenerate;
  // A parameter's whole part is the segment index and its fraction is the position within that
  // segment, so the end parameter equals the segment count. Three open vertices give 2; a single
  // vertex gives 0.
  out = numSegments();
  return Status::Ok;
}

namespace {
// Splits a parameter into a segment index and the fraction within it.
bool splitParam(double param, unsigned segs, unsigned& i, double& t) {
  // Within 1e-9 of the range counts as inside. With 3 segments, param 1.25 gives segment 1 at
  // 0.25, and param 3 gives segment 2 at t = 1, so the end falls on the last segment.
  if (param < -1e-9 || param > segs + 1e-9) return false;
  param = std::clamp(param, 0.0, static_cast<double>(segs));
  i = static_cast<unsigned>(std::floor(param));
  if (i >= segs) i = segs - 1;
  t = param - i;
  return true;
}
}  // namespace

Status Polyline::pointAtParam(double param, Point3& out) const {
  assertRead();
  unsigned segs = numSegments();
  if (vertices_.empty()) return Status::Degenerate;
  if (segs == 0) {
    // A single vertex has only the parameter 0.
    if (std::fabs(param) > 1e-9) return Status::InvalidInput;
    out = toWorld(vertices_[0].x, vertices_[0].y);
    return Status::Ok;
  }
  unsigned i;
  double t;
  if (!splitParam(param, segs, i, t)) return Status::InvalidInput;
  const Vertex& a = vertices_[i];
  const Vertex& b = vertices_[(i + 1) % vertices_.size()];
  P2 p = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge).at(t);
  out = toWorld(p.x, p.y);
  return Status::Ok;
}

Status Polyline::paramAtPoint(const Point3& point, double& out) const {
  assertRead();
  unsigned segs = numSegments();
  if (segs == 0) return Status::NotOnCurve;
  Matrix3d toPlane = Matrix3d::worldToPlane(normal_);
  Point3 q = toPlane.apply(point);
  // The point must lie in the polyline's plane, at the elevation, within kPointTol.
  if (std::fabs(q.z - elevation_) > kPointTol) return Status::NotOnCurve;
  for (unsigned i = 0; i < segs; ++i) {
    const Vertex& a = vertices_[i];
    const Vertex& b = vertices_[(i + 1) % vertices_.size()];
    Seg2 s = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge);
    double t;
    if (!s.arc) {
      P2 d = s.b - s.a;
      double l2 = d.x * d.x + d.y * d.y;
      t = l2 <= kTol * kTol ? 0 : ((q.x - s.a.x) * d.x + (q.y - s.a.y) * d.y) / l2;
    } else {
      double ang = std::atan2(q.y - s.c.y, q.x - s.c.x);
      double rel = ang - s.a0;
      // Into the sweep's direction and range.
      if (s.sweep > 0) rel = normalizeAngle(rel);
      else rel = -normalizeAngle(-rel);
      if (std::fabs(rel) > std::fabs(s.sweep) + 1e-9 &&
          std::fabs(std::fabs(rel) - 2 * kPi) < 1e-9)
        rel = 0;
      t = rel / s.sweep;
    }
    // The tolerance in t is kPointTol over the segment's length. Segments are tried in order and
    // the first hit wins, so a shared vertex gets the earlier segment's end parameter.
    double tolT = kPointTol / std::max(s.length(), kTol);
    if (t < -tolT || t > 1 + tolT) continue;
    t = std::clamp(t, 0.0, 1.0);
    P2 p = s.at(t);
    if (std::hypot(p.x - q.x, p.y - q.y) <= kPointTol) {
      out = i + t;
      return Status::Ok;
    }
  }
  return Status::NotOnCurve;
}

Status Polyline::distAtParam(double param, double& out) const {
  assertRead();
  unsigned segs = numSegments();
  if (segs == 0) {
    out = 0;
    return std::fabs(param) <= 1e-9 ? Status::Ok : Status::InvalidInput;
  }
  unsigned i;
  double t;
  if (!splitParam(param, segs, i, t)) return Status::InvalidInput;
  double d = 0;
  // Full lengths of the earlier segments are added to fraction t of segment i; this works because
  // arc length is linear in t. For segment lengths 3 and 4, param 1.5 gives 3 + 2 = 5.
  for (unsigned k = 0; k <= i; ++k) {
    const Vertex& a = vertices_[k];
    const Vertex& b = vertices_[(k + 1) % vertices_.size()];
    double l = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge).length();
    d += (k == i) ? l * t : l;
  }
  out = d;
  return Status::Ok;
}

Status Polyline::paramAtDist(double dist, double& out) const {
  assertRead();
  unsigned segs = numSegments();
  if (dist < -kPointTol) return Status::InvalidInput;
  double acc = 0;
  for (unsigned k = 0; k < segs; ++k) {
    const Vertex& a = vertices_[k];
    const Vertex& b = vertices_[(k + 1) % vertices_.size()];
    double l = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge).length();
    // The first segment whose running end reaches the distance holds the result. For lengths 3 and
    // 4, distance 5 gives 1 + (5 − 3)/4 = 1.5. A zero-length segment gives its start parameter.
    if (dist <= acc + l + kPointTol) {
      out = k + (l <= kTol ? 0 : std::clamp((dist - acc) / l, 0.0, 1.0));
      return Status::Ok;
    }
    acc += l;
  }
  if (segs == 0 && std::fabs(dist) <= kPointTol) {
    out = 0;
    return Status::Ok;
  }
  // A distance past the total length, within tolerance, is refused.
  return Status::InvalidInput;
}

Status Polyline::derivAt(double param, int order, Vec3& out) const {
  assertRead();
  unsigned segs = numSegments(), i;
  double t;
  if (segs == 0 || !splitParam(param, segs, i, t)) return Status::InvalidInput;
  const Vertex& a = vertices_[i];
  const Vertex& b = vertices_[(i + 1) % vertices_.size()];
  const Seg2 seg = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge);
  // Any order other than 1 gives the second derivative. Both are taken with respect to the
  // parameter, so a line's first derivative is its chord vector.
  P2 d = order == 1 ? seg.deriv(t) : seg.deriv2(t);
  // applyVector is used so the elevation does not shift a direction.
  out = Matrix3d::planeToWorld(normal_).applyVector({d.x, d.y, 0});
  return Status::Ok;
}

Status Polyline::firstDeriv(double param, Vec3& out) const { return derivAt(param, 1, out); }

Status Polyline::secondDeriv(double param, Vec3& out) const { return derivAt(param, 2, out); }

Status Polyline::closestPointTo(const Point3& given, Point3& out, bool extend) const {
  return Curve::closestPointTo(given, out, extend);
}

Status Polyline::area(double& out) const {
  assertRead();
  out = 0;
  std::size_t n = vertices_.size();
  if (n < 2) return Status::Ok;
  double a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Every polyline is measured as if closed; the closing segment is straight
    // for an open one.
    const Vertex& p = vertices_[i];
    const Vertex& q = vertices_[(i + 1) % n];
    // The shoelace term of each edge, the closing edge included, gives twice the polygon's signed
    // area.
    a += p.x * q.y - q.x * p.y;
    if (i + 1 < n || closed_) {
      Seg2 s = makeSeg({p.x, p.y}, {q.x, q.y}, p.bulge);
      if (s.arc) {
        // Each arc adds its circular segment, r²/2·(θ − sin θ), doubled to match the shoelace sum
        // and signed by its sweep. An open polyline's closing edge stays straight. For closed
        // vertices (0,0) with bulge 1 and (2,0), the total is π, so the area is π/2.
        double seg = s.r * s.r / 2 * (std::fabs(s.sweep) - std::sin(std::fabs(s.sweep)));
        a += 2 * (s.sweep > 0 ? seg : -seg);
      }
    }
  }
  out = std::fabs(a) / 2;
  return Status::Ok;
}

namespace {

// Intersection of two offset elements nearest to a reference point; false
// when they do not meet.
bool meet(const Seg2& s1, const Seg2& s2, P2 ref, P2& out) {
  std::vector<P2> cand;
  auto lineLine = [&](const Seg2& a, const Seg2& b) {
    P2 d1 = a.b - a.a, d2 = b.b - b.a;
    double den = d1.x * d2.y - d1.y * d2.x;
    // Parallel lines, whose cross product is tiny next to their lengths, have no meeting point.
    if (std::fabs(den) <= 1e-12 * d1.len() * d2.len()) return;
    P2 r = b.a - a.a;
    double t = (r.x * d2.y - r.y * d2.x) / den;
    cand.push_back(a.a + d1 * t);
  };
  auto lineCircle = [&](const Seg2& l, const Seg2& c) {
    P2 d = l.b - l.a, f = l.a - c.c;
    double A = d.x * d.x + d.y * d.y, B = 2 * (f.x * d.x + f.y * d.y),
           C = f.x * f.x + f.y * f.y - c.r * c.r;
    double disc = B * B - 4 * A * C;
    // Candidates come from the full lines and circles, not just the segments' extents; a line that
    // misses the circle gives none.
    if (A <= kTol || disc < 0) return;
    double sq = std::sqrt(disc);
    cand.push_back(l.a + d * ((-B - sq) / (2 * A)));
    cand.push_back(l.a + d * ((-B + sq) / (2 * A)));
  };
  auto circleCircle = [&](const Seg2& a, const Seg2& b) {
    P2 dc = b.c - a.c;
    double d = dc.len();
    // Concentric circles, circles too far apart, or one circle inside the other give no
    // candidates.
    if (d <= kTol || d > a.r + b.r || d < std::fabs(a.r - b.r)) return;
    double x = (d * d + a.r * a.r - b.r * b.r) / (2 * d);
    double h = std::sqrt(std::max(0.0, a.r * a.r - x * x));
    P2 u = dc * (1 / d), v{-u.y, u.x};
    P2 base = a.c + u * x;
    cand.push_back(base + v * h);
    cand.push_back(base - v * h);
  };
  if (!s1.arc && !s2.arc) lineLine(s1, s2);
  else if (!s1.arc) lineCircle(s1, s2);
  else if (!s2.arc) lineCircle(s2, s1);
  else circleCircle(s1, s2);
  if (cand.empty()) return false;
  out = cand[0];
  // Of all candidates, the one nearest the reference point is kept.
  for (P2 c : cand)
    if ((c - ref).len() < (out - ref).len()) out = c;
  return true;
}

}  // namespace

Status Polyline::offset(double distance, CurveList& out) const {
  assertRead();
  out.clear();
  unsigned segs = numSegments();
  if (segs == 0) return Status::Degenerate;
  std::size_t n = vertices_.size();
  // Offset each segment in plane coordinates; right of the direction.
  std::vector<Seg2> off;
  std::vector<unsigned> from;
  for (unsigned i = 0; i < segs; ++i) {
    const Vertex& a = vertices_[i];
    const Vertex& b = vertices_[(i + 1) % n];
    Seg2 s = makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge);
    // Zero-length segments are skipped. from records each kept segment's source vertex, so its
    // widths carry over.
    if (s.length() <= kTol) continue;
    Seg2 o = s;
    if (!s.arc) {
      P2 d = (s.b - s.a) * (1 / s.length());
      // The right side of direction (1,0) is (0,-1), so a positive distance offsets to the right.
      P2 right{d.y, -d.x};
      o.a = s.a + right * distance;
      o.b = s.b + right * distance;
    } else {
      // Counter-clockwise arcs have their outside on the right.
      double r = s.sweep > 0 ? s.r + distance : s.r - distance;
      if (r <= kTol) return Status::Degenerate;
      o.r = r;
      o.a = s.c + (s.a - s.c) * (r / s.r);
      o.b = s.c + (s.b - s.c) * (r / s.r);
    }
    off.push_back(o);
    from.push_back(i);
  }
  if (off.empty()) return Status::Degenerate;
  std::size_t m = off.size();
  std::vector<P2> starts(m), ends(m);
  for (std::size_t k = 0; k < m; ++k) {
    starts[k] = off[k].a;
    ends[k] = off[k].b;
  }
  // Join neighbours at their meeting point.
  for (std::size_t k = 0; k + 1 < m || (closed_ && k < m && m > 1); ++k) {
    std::size_t j = (k + 1) % m;
    P2 ref = (off[k].b + off[j].a) * 0.5;
    P2 p;
    // A meeting point is used only within 10·(|distance| + 1) of the gap's midpoint. Otherwise
    // both ends stay where the offset put them.
    if (meet(off[k], off[j], ref, p) && (p - ref).len() < 10 * (std::fabs(distance) + 1)) {
      ends[k] = p;
      starts[j] = p;
    }
    if (!closed_ && k + 1 >= m) break;
  }
  auto* pl = static_cast<Polyline*>(clone());
  pl->vertices_.clear();
  for (std::size_t k = 0; k < m; ++k) {
    Vertex v = vertices_[from[k]];
    v.x = starts[k].x;
    v.y = starts[k].y;
    if (off[k].arc) {
      // The bulge is worked out again from the trimmed ends, wrapped into the original sweep
      // direction. If the ends coincide, the full original sweep is kept.
      double a0 = std::atan2(starts[k].y - off[k].c.y, starts[k].x - off[k].c.x);
      double a1 = std::atan2(ends[k].y - off[k].c.y, ends[k].x - off[k].c.x);
      double sweep = a1 - a0;
      if (off[k].sweep > 0) sweep = normalizeAngle(sweep);
      else sweep = -normalizeAngle(-sweep);
      if (std::fabs(sweep) <= 1e-12) sweep = off[k].sweep;
      v.bulge = std::tan(sweep / 4);
    } else {
      v.bulge = 0;
    }
    pl->vertices_.push_back(v);
  }
  if (!closed_) {
    // An open result ends with an extra vertex at the last element's end, carrying the last source
    // vertex's widths.
    Vertex last = vertices_[n - 1];
    last.x = ends[m - 1].x;
    last.y = ends[m - 1].y;
    last.bulge = 0;
    pl->vertices_.push_back(last);
  }
  out.emplace_back(pl);
  return Status::Ok;
}

Status Polyline::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  unsigned segs = numSegments();
  if (segs == 0) return Status::Degenerate;
  std::sort(params.begin(), params.end());
  std::vector<double> cuts;
  for (double p : params)
    if (p > 1e-9 && p < segs - 1e-9 && (cuts.empty() || p > cuts.back() + 1e-9)) cuts.push_back(p);
  if (closed_) {
    // A closed polyline needs at least one cut to be opened.
    if (cuts.empty()) return Status::InvalidInput;
  }
  std::vector<std::pair<double, double>> ranges;
  if (!closed_) {
    double prev = 0;
    for (double c : cuts) {
      ranges.push_back({prev, c});
      prev = c;
    }
    ranges.push_back({prev, static_cast<double>(segs)});
  } else {
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      double a = cuts[k];
      // A closed polyline's last range runs from the last cut past the end to the first cut plus
      // the segment count. Four segments cut at {1, 2.5} give [1, 2.5] and [2.5, 5]; an open
      // three-segment polyline cut at 1.5 gives [0, 1.5] and [1.5, 3].
      double b = (k + 1 < cuts.size()) ? cuts[k + 1] : cuts[0] + segs;
      ranges.push_back({a, b});
    }
  }
  std::size_t n = vertices_.size();
  auto segOf = [&](unsigned i) {
    // Indices are taken modulo the segment count, so wrapped parameters reach back to the start.
    const Vertex& a = vertices_[i % segs];
    const Vertex& b = vertices_[(i % segs + 1) % n];
    return makeSeg({a.x, a.y}, {b.x, b.y}, a.bulge);
  };
  for (auto [a, b] : ranges) {
    auto* pl = static_cast<Polyline*>(clone());
    pl->vertices_.clear();
    pl->closed_ = false;
    double p = a;
    while (p < b - 1e-12) {
      unsigned i = static_cast<unsigned>(std::floor(p + 1e-12));
      double segEnd = std::min(b, static_cast<double>(i + 1));
      Seg2 s = segOf(i);
      double t0 = p - i, t1 = segEnd - i;
      P2 q = s.at(t0);
      Vertex v = vertices_[i % segs];
      v.x = q.x;
      v.y = q.y;
      // Each part's bulge covers only its share of the sweep. Half a semicircle (sweep π, t from 0
      // to 0.5) gets tan(π/8).
      v.bulge = s.arc ? std::tan(s.sweep * (t1 - t0) / 4) : 0;
      pl->vertices_.push_back(v);
      p = segEnd;
    }
    // The piece's final vertex is the point at b itself, with the following vertex's widths and no
    // bulge.
    unsigned i = static_cast<unsigned>(std::floor(b - 1e-12));
    P2 q = segOf(i).at(b - i);
    Vertex last = vertices_[(i + 1) % n];
    last.x = q.x;
    last.y = q.y;
    last.bulge = 0;
    pl->vertices_.push_back(last);
    out.emplace_back(pl);
  }
  return Status::Ok;
}

Status Polyline::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Matrix3d toWorldM = Matrix3d::planeToWorld(normal_);
  Vec3 x = m.applyVector(toWorldM.applyVector({1, 0, 0}));
  Vec3 y = m.applyVector(toWorldM.applyVector({0, 1, 0}));
  double lx = x.length(), ly = y.length();
  if (lx <= kTol || ly <= kTol) return Status::Degenerate;
  // Arcs survive only if the plane's axes stay equal in length and perpendicular. Without bulges,
  // any shear or uneven scale is accepted.
  bool similar = std::fabs(lx - ly) <= 1e-9 * lx && std::fabs(x.normal().dot(y.normal())) <= 1e-9;
  if (!similar && hasBulges()) return Status::NotApplicable;
  // The new normal comes from the images of the plane axes, so a mirror flips it.
  Vec3 n = x.cross(y).normal();
  Matrix3d back = Matrix3d::worldToPlane(n);
  std::vector<Vertex> vs = vertices_;
  double elev = elevation_;
  for (std::size_t i = 0; i < vs.size(); ++i) {
    Point3 w = m.apply(toWorldM.apply({vs[i].x, vs[i].y, elevation_}));
    Point3 p = back.apply(w);
    vs[i].x = p.x;
    vs[i].y = p.y;
    // The elevation is the first vertex's height in the new plane. Widths scale by the x-axis
    // stretch.
    if (i == 0) elev = p.z;
    vs[i].startWidth *= lx;
    vs[i].endWidth *= lx;
  }
  // With no vertices, the elevation follows the transformed plane origin.
  if (vs.empty()) elev = back.apply(m.apply(toWorldM.apply({0, 0, elevation_}))).z;
  vertices_ = std::move(vs);
  elevation_ = elev;
  normal_ = n;
  // Thickness scales by how much the transform stretches the normal.
  thickness_ *= m.applyVector(toWorldM.applyVector({0, 0, 1})).length();
  return Status::Ok;
}

Status Polyline::explode(std::vector<std::unique_ptr<Entity>>& out) const {
  assertRead();
  out.clear();
  std::vector<Piece> ps;
  pieces(ps);
  for (const Piece& p : ps) {
    Entity* e;
    if (p.kind == Piece::Segment) {
      // Zero-length segments yield no line, and each line takes the polyline's normal.
      if (p.a.isEqualTo(p.b, kTol)) continue;
      e = new Line(p.a, p.b);
      static_cast<Line*>(e)->setNormal(normal_);
    } else {
      // The arc counter-clockwise about the polyline's normal.
      double sa = p.startAngle, ea = p.endAngle;
      Vec3 n = normal_.normal();
      // A clockwise arc, whose piece normal opposes the polyline's, is re-expressed
      // counter-clockwise about the polyline's normal by running from b to a.
      if (p.normal.dot(n) < 0) {
        Piece q = p;
        q.normal = n;
        q.xAxis = n.perpendicular();
        sa = geom::arcAngleOf(q, p.b);
        ea = geom::arcAngleOf(q, p.a);
      } else {
        ea = normalizeAngle(ea);
      }
      e = new Arc(p.center, n, p.radius, sa, ea);
    }
    e->setColor(color());
    // Layer and linetype are copied only when the polyline is in a database. Color, linetype scale
    // and visibility are always copied.
    if (database()) {
      e->setLayer(layerId());
      e->setLinetype(linetypeId());
    }
    e->setLinetypeScale(linetypeScale());
    e->setVisibility(isVisible());
    out.emplace_back(e);
  }
  return Status::Ok;
}

// Drawing ---------------------------------------------------------------------------

void Polyline::draw(DrawContext& ctx) const {
  // Without any width, the ordinary curve drawing is used.
  if (!hasWidth()) {
    Curve::draw(ctx);
    return;
  }
  ctx.setColor(geom::shownColor(*this));
  const Vec3 n = normal_.normal();
  // The ends of the last wide segment drawn (left and right edge) and the
  // vertex they meet, for the joint with the next one.
  bool haveJoint = false;
  Point3 jointAt, jointLeft, jointRight;
  const unsigned count = numSegments();
  for (unsigned i = 0; i < count; ++i) {
    Piece piece;
    if (!segmentPiece(i, piece)) continue;
    const Vertex& v = vertices_[i];
    const double w0 = std::max(0.0, v.startWidth), w1 = std::max(0.0, v.endWidth);
    std::vector<Point3> pts;
    if (piece.kind == Piece::Segment) {
      pts = {piece.a, piece.b};
    } else {
      // An arc is broken into points with tolerance 0.01, and reversed when the points start
      // nearer b, so they always run from a to b.
      geom::tessellateArc(piece, pts, 0.01);
      if (pts.size() >= 2 && pts.front().distanceTo(piece.b) < pts.front().distanceTo(piece.a))
        std::reverse(pts.begin(), pts.end());
    }
    if (pts.size() < 2 || piece.a.isEqualTo(piece.b, kTol)) continue;
    // A segment with no width is drawn as a thin line and breaks the chain of joints.
    if (w0 <= 0 && w1 <= 0) {
      ctx.polyline(pts, false);
      haveJoint = false;
      continue;
    }
    // Running length for the width between the ends.
    std::vector<double> at(pts.size(), 0);
    for (std::size_t k = 1; k < pts.size(); ++k) at[k] = at[k - 1] + pts[k].distanceTo(pts[k - 1]);
    // A total of 0 is replaced by 1 to avoid dividing by zero.
    const double total = at.back() > 0 ? at.back() : 1;
    std::vector<Point3> left, right;
    for (std::size_t k = 0; k < pts.size(); ++k) {
      Vec3 side;
      if (piece.kind == Piece::Arc) {
        side = (pts[k] - piece.center).normal();
      } else {
        // For a line, normal × direction points left. For an arc, the side is the radial direction
        // at each point.
        side = n.cross(piece.b - piece.a).normal();
      }
      // Width changes linearly with running length. With widths 2 and 0, the half-width at the
      // midpoint is (2 + (0 − 2)·0.5)/2 = 0.5.
      const double half = (w0 + (w1 - w0) * at[k] / total) / 2;
      left.push_back(pts[k] + side * half);
      right.push_back(pts[k] - side * half);
    }
    // Two triangles fill the wedges between the previous segment's end edges and this segment's
    // start edges. This happens only when the segments meet at the same vertex and both sides have
    // width.
    if (haveJoint && jointAt.isEqualTo(pts.front(), kTol) && w0 > 0) {
      ctx.polygon({jointAt, jointLeft, left.front()});
      ctx.polygon({jointAt, jointRight, right.front()});
    }
    std::vector<Point3> outline = left;
    outline.insert(outline.end(), right.rbegin(), right.rend());
    ctx.polygon(outline);
    haveJoint = w1 > 0;
    jointAt = pts.back();
    jointLeft = left.back();
    jointRight = right.back();
  }
}

}  // namespace cad
