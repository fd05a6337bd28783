// Intersections between entities, computed on their primitive pieces
// (segments and circular arcs).
#include <algorithm>
#include <cmath>

#include "cad/entity.h"
#include "geom_internal.h"

namespace cad {

using Piece = Entity::Piece;

namespace geom {

// The angle is measured in the arc's own frame, from xAxis toward normal × xAxis. arcPointAt
// inverts it for a point on the arc.
double arcAngleOf(const Piece& p, const Point3& q) {
  Vec3 y = p.normal.cross(p.xAxis).normal();
  Vec3 d = q - p.center;
  return normalizeAngle(std::atan2(d.dot(y), d.dot(p.xAxis)));
}

Point3 arcPointAt(const Piece& p, double angle) {
  Vec3 y = p.normal.cross(p.xAxis).normal();
  return p.center + p.xAxis * (p.radius * std::cos(angle)) + y * (p.radius * std::sin(angle));
}

// A span of nearly 2π counts as a full circle. Otherwise rel is the angle past the start. It is
// accepted up to tolAngle beyond the end, or when it wraps to within tolAngle below 2π, that is,
// just before the start.
bool angleInArc(const Piece& p, double angle, double tolAngle) {
  double span = p.endAngle - p.startAngle;
  if (span >= 2 * kPi - 1e-12) return true;
  double rel = normalizeAngle(angle - p.startAngle);
  if (rel <= span + tolAngle) return true;
  return rel >= 2 * kPi - tolAngle;
}

// step is the angle whose chord strays chordTol from the arc, since r(1 − cos(step/2)) = chordTol.
// For r = 1 and a tolerance of 1e-4, step ≈ 0.0283, so a quarter arc gets 56 chords. n is capped
// at 2048, and n + 1 points are appended, ends included.
void tessellateArc(const Piece& p, std::vector<Point3>& out, double chordTol) {
  double span = p.endAngle - p.startAngle;
  int n = 8;
  if (p.radius > chordTol) {
    double step = 2 * std::acos(std::max(-1.0, 1 - chordTol / p.radius));
    if (step > 1e-6) n = std::max(2, static_cast<int>(std::ceil(span / step)));
  }
  n = std::min(n, 2048);
  for (int i = 0; i <= n; ++i) out.push_back(arcPointAt(p, p.startAngle + span * i / n));
}

}  // namespace geom

namespace {

struct Work {
  Piece p;
  bool extStart = false, extEnd = false;  // segments: beyond an end; arcs: whole circle
};

// The point tolerance is turned into a parameter tolerance by dividing by the segment length.
bool segParamOk(const Work& w, double t, double len) {
  double tol = kPointTol / std::max(len, kTol);
  if (t < -tol && !w.extStart) return false;
  if (t > 1 + tol && !w.extEnd) return false;
  return true;
}

bool arcAngleOk(const Work& w, const Point3& q) {
  if (w.extStart || w.extEnd) return true;
  double tolA = kPointTol / std::max(w.p.radius, kTol);
  return geom::angleInArc(w.p, geom::arcAngleOf(w.p, q), tolA);
}

// Points closer than 1e-6 to one already found are dropped.
void addPoint(std::vector<Point3>& out, const Point3& q) {
  for (const Point3& o : out)
    if (o.isEqualTo(q, 1e-6)) return;
  out.push_back(q);
}

// Solves for the closest points of the two infinite lines, at parameters t and s. Lines passing
// farther apart than 10 kPointTol in 3D give nothing. Otherwise the midpoint of the two closest
// points is added.
void segSeg(const Work& a, const Work& b, std::vector<Point3>& out) {
  Vec3 d1 = a.p.b - a.p.a, d2 = b.p.b - b.p.a, r = a.p.a - b.p.a;
  double A = d1.dot(d1), B = d1.dot(d2), C = d2.dot(d2), D = d1.dot(r), E = d2.dot(r);
  double den = A * C - B * B;
  if (A <= kTol || C <= kTol) return;
  if (std::fabs(den) <= 1e-14 * A * C) return;  // parallel (collinear overlaps give nothing)
  double t = (B * E - C * D) / den;
  double s = (A * E - B * D) / den;
  Point3 p1 = a.p.a + d1 * t, p2 = b.p.a + d2 * s;
  if (p1.distanceTo(p2) > kPointTol * 10) return;
  if (!segParamOk(a, t, std::sqrt(A)) || !segParamOk(b, s, std::sqrt(C))) return;
  addPoint(out, (p1 + p2) * 0.5);
}

// When the segment lies in the circle's plane, a quadratic is solved. Otherwise its single
// crossing of the plane is kept only if that point lies on the circle.
void segArc(const Work& s, const Work& c, std::vector<Point3>& out) {
  Vec3 n = c.p.normal.normal();
  Vec3 d = s.p.b - s.p.a;
  double len = d.length();
  if (len <= kTol) return;
  double da = (s.p.a - c.p.center).dot(n), db = (s.p.b - c.p.center).dot(n);
  std::vector<double> ts;
  if (std::fabs(da) <= kPointTol && std::fabs(db) <= kPointTol) {
    // In the circle's plane: |a + t d - C|^2 = r^2.
    Vec3 f = s.p.a - c.p.center;
    double A = d.dot(d), B = 2 * f.dot(d), C = f.dot(f) - c.p.radius * c.p.radius;
    double disc = B * B - 4 * A * C;
    // disc equals 4A(r² − h²), where h is the line's distance from the center. Because r² − h² ≈
    // 2r(r − h), this bound treats a line within kPointTol of tangent as touching at one point.
    double tolDisc = 4 * A * 2 * c.p.radius * kPointTol;
    if (disc < -tolDisc) return;
    if (disc <= tolDisc) {
      ts.push_back(-B / (2 * A));
    } else {
      double sq = std::sqrt(disc);
      ts.push_back((-B - sq) / (2 * A));
      ts.push_back((-B + sq) / (2 * A));
    }
  } else {
    double dn = d.dot(n);
    if (std::fabs(dn) <= kTol) return;
    double t = -da / dn;
    Point3 q = s.p.a + d * t;
    if (std::fabs(q.distanceTo(c.p.center) - c.p.radius) > kPointTol * 10) return;
    ts.push_back(t);
  }
  for (double t : ts) {
    Point3 q = s.p.a + d * t;
    if (segParamOk(s, t, len) && arcAngleOk(c, q)) addPoint(out, q);
  }
}

// For coplanar circles with radii 5 and 5 and centers 6 apart, x = 3 and h = 4, giving two points
// 4 either side of the center line.
void arcArc(const Work& a, const Work& b, std::vector<Point3>& out) {
  Vec3 n1 = a.p.normal.normal(), n2 = b.p.normal.normal();
  bool parallel = n1.cross(n2).length() <= 1e-9;
  std::vector<Point3> cand;
  if (parallel) {
    if (std::fabs((b.p.center - a.p.center).dot(n1)) > kPointTol) return;
    Vec3 dc = b.p.center - a.p.center;
    double d = dc.length(), r1 = a.p.radius, r2 = b.p.radius;
    if (d <= kTol) return;  // concentric
    if (d > r1 + r2 + kPointTol || d < std::fabs(r1 - r2) - kPointTol) return;
    double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    double h2 = r1 * r1 - x * x;
    Vec3 u = dc / d, v = n1.cross(u).normal();
    Point3 base = a.p.center + u * x;
    if (h2 <= kPointTol * kPointTol * 100) {
      cand.push_back(base);
    } else {
      double h = std::sqrt(h2);
      cand.push_back(base + v * h);
      cand.push_back(base - v * h);
    }
  } else {
    // Line common to both planes, then its points on the first circle.
    Vec3 dir = n1.cross(n2);
    double d1 = n1.dot(a.p.center), d2 = n2.dot(b.p.center);
    double nn = dir.lengthSq();
    // With unit normals, this is the point on both planes that lies nearest the origin.
    Point3 p0 = (n2.cross(dir) * d1 + dir.cross(n1) * d2) / nn;
    Work line;
    line.p.a = p0;
    line.p.b = p0 + dir.normal();
    line.extStart = line.extEnd = true;
    // Flagging extStart lets arcAngleOk accept any angle on the first circle. Both arcs' limits
    // are applied afterwards to the candidates.
    Work full = a;
    full.extStart = true;
    std::vector<Point3> tmp;
    segArc(line, full, tmp);
    for (const Point3& q : tmp)
      if (std::fabs(q.distanceTo(b.p.center) - b.p.radius) <= kPointTol * 10) cand.push_back(q);
  }
  for (const Point3& q : cand)
    if (arcAngleOk(a, q) && arcAngleOk(b, q)) addPoint(out, q);
}

// Extension applies only to the start of the first piece and the end of the last, and only for
// extendable entities. An arc that is not parallel to the projection plane becomes chords of
// 0.0001 tolerance, and these chords never extend.
void collect(const Entity& e, bool extend, const Plane* plane, std::vector<Work>& out) {
  std::vector<Piece> ps;
  e.pieces(ps);
  bool ext = extend && e.extendable();
  std::vector<Work> ws;
  for (std::size_t i = 0; i < ps.size(); ++i) {
    Work w;
    w.p = ps[i];
    if (ext && i == 0) w.extStart = true;
    if (ext && i + 1 == ps.size()) w.extEnd = true;
    if (plane) {
      Vec3 n = plane->normal.normal();
      if (w.p.kind == Piece::Segment) {
        w.p.a = plane->project(w.p.a);
        w.p.b = plane->project(w.p.b);
      } else if (w.p.normal.normal().cross(n).length() <= 1e-9) {
        w.p.center = plane->project(w.p.center);
        w.p.a = plane->project(w.p.a);
        w.p.b = plane->project(w.p.b);
      } else {
        // An arc seen edge-on or obliquely: its projection is an ellipse,
        // taken as a fine chain of segments.
        std::vector<Point3> pts;
        geom::tessellateArc(w.p, pts, 1e-4);
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
          Work s;
          s.p.kind = Piece::Segment;
          s.p.a = plane->project(pts[k]);
          s.p.b = plane->project(pts[k + 1]);
          ws.push_back(s);
        }
        continue;
      }
    }
    ws.push_back(w);
  }
  out.insert(out.end(), ws.begin(), ws.end());
}

}  // namespace

// Every piece of this entity is tested against every piece of the other. Mixed pairs always pass
// the segment first to segArc.
Status Entity::intersectWith(const Entity& other, Extend extend, std::vector<Point3>& out,
                             const Plane* projectOnto) const {
  out.clear();
  assertRead();
  std::vector<Work> a, b;
  collect(*this, extend == Extend::This || extend == Extend::Both, projectOnto, a);
  collect(other, extend == Extend::Other || extend == Extend::Both, projectOnto, b);
  for (const Work& x : a)
    for (const Work& y : b) {
      bool xs = x.p.kind == Piece::Segment, ys = y.p.kind == Piece::Segment;
      if (xs && ys) segSeg(x, y, out);
      else if (xs) segArc(x, y, out);
      else if (ys) segArc(y, x, out);
      else arcArc(x, y, out);
    }
  return Status::Ok;
}

}  // namespace cad
