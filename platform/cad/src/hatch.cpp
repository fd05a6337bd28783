// Hatches and regions.
#include "cad/hatch.h"

#include <algorithm>
#include <cmath>

#include "cad/database.h"
#include "cad/entities.h"
#include "cad/host.h"
#include "geom_internal.h"
#include "internal.h"
#include "polyset.h"

namespace cad {

QBCAD_DEFINE_CLASS(Hatch, Entity, "HATCH")
QBCAD_DEFINE_CLASS(Region, Entity, "REGION")

namespace {

using Ring = std::vector<Point3>;

double ringArea(const Ring& r) {
  double a = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const Point3& p = r[i];
    const Point3& q = r[(i + 1) % r.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

bool insideRing(const Ring& r, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    if ((r[i].y > y) != (r[j].y > y) &&
        x < (r[j].x - r[i].x) * (y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
      in = !in;
  }
  return in;
}

// Points of an arc from a0 over a signed sweep.
void arcPoints(const Point3& c, double r, double a0, double sweep, Ring& out, bool skipFirst) {
  // Uses steps of at most pi/64 and at least 4 segments. A full circle therefore gives 128
  // segments and 129 points, the last repeating the first.
  int n = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 64))));
  // `skipFirst` leaves out the start point so that a chain of arcs does not repeat the shared
  // point.
  for (int i = skipFirst ? 1 : 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), 0});
  }
}

// Strips trailing copies of the first point, so a closed ring is stored without a repeated closing
// vertex. At least one point always remains.
void dropClosingDuplicate(Ring& r) {
  while (r.size() > 1 && r.front().isEqualTo(r.back(), 1e-9)) r.pop_back();
}

struct Builtin {
  const char* name;
  std::vector<std::pair<double, double>> lines;  // (angle degrees, spacing); base shifted by index
  std::vector<double> shifts;                    // perpendicular shift of each line's base
};

// The table is built once on first use. "SOLID" has no lines because it is filled, not hatched.
const std::vector<Builtin>& builtins() {
  static const std::vector<Builtin> table = {
      {"SOLID", {}, {}},
      {"ANSI31", {{45, 3.175}}, {0}},
      {"ANSI32", {{45, 9.525}, {45, 9.525}}, {0, 3.175}},
      {"STEEL", {{45, 3.175}, {45, 3.175}}, {0, 1.5875}},
      {"AR-CONC", {{50, 4.5}, {355, 4.5}}, {0, 0}},
      {"LINE", {{0, 3.175}}, {0}},
      {"NET", {{0, 3.175}, {90, 3.175}}, {0, 0}},
  };
  return table;
}

// Names are matched without regard to case. The pointer refers into the static table, so it stays
// valid, and it is null for an unknown name.
const Builtin* findBuiltin(const std::string& name) {
  for (const Builtin& b : builtins())
    if (detail::equalNoCase(b.name, name)) return &b;
  return nullptr;
}

}  // namespace

// Hatch ---------------------------------------------------------------------------------------------

Status Hatch::setPattern(int type, const std::string& name) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The range check relies on the pattern types being ordered from `UserDefined` to
  // `CustomDefined`.
  if (type < UserDefined || type > CustomDefined) return Status::InvalidInput;
  if (type == PreDefined) {
    const Builtin* b = findBuiltin(name);
    if (!b) return Status::InvalidInput;
    // The table's spelling is stored, so any casing of a predefined name ends up in one form.
    patternName_ = b->name;
  } else {
    patternName_ = name.empty() ? "_USER" : name;
  }
  patternType_ = type;
  // A new pattern drops the hatch's own line definitions and the computed hatch lines, so
  // `evaluate` has to run again before anything is hatched.
  own_.clear();
  lines_.clear();
  return Status::Ok;
}

Status Hatch::setPatternDefinitions(const std::vector<PatternLine>& lines) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  for (const PatternLine& l : lines) {
    // Summing the values lets one `isfinite` call catch any NaN or infinity among them.
    bool finite = std::isfinite(l.angle + l.base.x + l.base.y + l.offset.x + l.offset.y);
    for (double d : l.dashes) finite = finite && std::isfinite(d);
    // Every line is checked before anything is stored, so one bad value leaves the hatch
    // unchanged.
    if (!finite) return Status::InvalidInput;
  }
  own_ = lines;
  // Angles are normalised and z is cleared because the lines live in the hatch's 2-D plane.
  for (PatternLine& l : own_) {
    l.angle = normalizeAngle(l.angle);
    l.base.z = 0;
    l.offset.z = 0;
  }
  lines_.clear();
  return Status::Ok;
}

// Turns each own line about the pattern origin by `turn` and scales it by `factor`, covering
// bases, offsets and dash lengths. For example, a turn of pi/2 with factor 1 moves a base at
// origin + (1, 0) to origin + (0, 1).
void Hatch::reshapeOwnLines(double turn, double factor) {
  const double c = std::cos(turn), s = std::sin(turn);
  auto turned = [&](const Vec3& v) { return Vec3((v.x * c - v.y * s) * factor, (v.x * s + v.y * c) * factor, 0); };
  for (PatternLine& l : own_) {
    l.angle = normalizeAngle(l.angle + turn);
    l.base = origin_ + turned(l.base - origin_);
    l.offset = turned(l.offset);
    for (double& d : l.dashes) d *= factor;
  }
  lines_.clear();
}

Status Hatch::setPatternAngle(double a) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!std::isfinite(a)) return Status::InvalidInput;
  // Only the change from the old angle is applied, so own lines keep their angles relative to each
  // other.
  reshapeOwnLines(a - angle_, 1);
  angle_ = a;
  return Status::Ok;
}

QBCAD_GETTER(Hatch, int, patternType, patternType_)
QBCAD_GETTER(Hatch, std::string, patternName, patternName_)
QBCAD_GETTER(Hatch, double, patternAngle, angle_)
QBCAD_GETTER(Hatch, double, patternScale, scale_)
QBCAD_GETTER(Hatch, double, patternSpace, space_)
QBCAD_GETTER(Hatch, bool, patternDouble, double_)
QBCAD_SETTER(Hatch, bool, setPatternDouble, double_)
QBCAD_GETTER(Hatch, int, hatchStyle, style_)
QBCAD_GETTER(Hatch, double, elevation, elevation_)
QBCAD_SETTER(Hatch, double, setElevation, elevation_)
QBCAD_GETTER(Hatch, Vec3, normal, normal_)
QBCAD_GETTER(Hatch, bool, associative, associative_)
QBCAD_SETTER(Hatch, bool, setAssociative, associative_)

bool Hatch::isSolidFill() const {
  assertRead();
  return patternType_ == PreDefined && detail::equalNoCase(patternName_, "SOLID");
}

Status Hatch::setPatternScale(double s) {
  if (Status st = assertWrite(); st != Status::Ok) return st;
  if (!(s > 0) || !std::isfinite(s)) return Status::InvalidInput;
  // Predefined and custom patterns size with the scale, user-defined ones with the spacing (see
  // below). Own lines are rescaled by the ratio, so going from scale 1 to 2 doubles their offsets
  // and dashes. The ratio needs the old scale to be positive, which the check above keeps for
  // every value it stores.
  if (patternType_ != UserDefined) reshapeOwnLines(0, s / scale_);
  scale_ = s;
  return Status::Ok;
}

Status Hatch::setPatternSpace(double s) {
  if (Status st = assertWrite(); st != Status::Ok) return st;
  if (!(s > 0) || !std::isfinite(s)) return Status::InvalidInput;
  if (patternType_ == UserDefined) reshapeOwnLines(0, s / space_);
  space_ = s;
  return Status::Ok;
}

Point3 Hatch::patternOrigin() const {
  assertRead();
  return origin_;
}

Status Hatch::setPatternOrigin(const Point3& origin) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return Status::InvalidInput;
  // Own lines move by the same shift, so they keep their position relative to the origin.
  const Vec3 shift(origin.x - origin_.x, origin.y - origin_.y, 0);
  for (PatternLine& l : own_) l.base = l.base + shift;
  origin_ = {origin.x, origin.y, 0};
  lines_.clear();
  return Status::Ok;
}

QBCAD_RANGE_SETTER(Hatch, int, setHatchStyle, style_, Normal, Ignore)

Status Hatch::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The normal is stored unit length. Loops are not remapped, so boundary loops appended later are
  // projected using this new plane.
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}

int Hatch::numPatternDefinitions() const {
  assertRead();
  // Own definitions come first. A predefined pattern counts its table lines, and an unknown name
  // counts 0. A user-defined pattern has one line, or two when doubled.
  if (!own_.empty()) return static_cast<int>(own_.size());
  if (patternType_ == PreDefined) {
    const Builtin* b = findBuiltin(patternName_);
    return b ? static_cast<int>(b->lines.size()) : 0;
  }
  return double_ ? 2 : 1;
}

Status Hatch::patternDefinitionAt(int index, PatternLine& out) const {
  assertRead();
  if (index < 0 || index >= numPatternDefinitions()) return Status::InvalidInput;
  if (!own_.empty()) {
    out = own_[static_cast<std::size_t>(index)];
    return Status::Ok;
  }
  double deg, spacing, shift = 0;
  if (patternType_ == PreDefined) {
    const Builtin* b = findBuiltin(patternName_);
    // `b` cannot be null here: an unknown name gives a count of 0, so the index check above has
    // already failed.
    deg = b->lines[static_cast<std::size_t>(index)].first;
    spacing = b->lines[static_cast<std::size_t>(index)].second * scale_;
    shift = b->shifts[static_cast<std::size_t>(index)] * scale_;
  } else {
    // A user-defined pattern has a line at 0 degrees, plus one at 90 degrees when doubled, both
    // relative to the pattern angle.
    deg = index == 0 ? 0 : 90;
    spacing = space_;
  }
  out.angle = normalizeAngle(deg * kPi / 180 + angle_);
  // The offset and the base shift are both perpendicular to the line. For example, ANSI31 at scale
  // 2 and angle 0 runs at 45 degrees with an offset of length 6.35 along (-sin 45, cos 45). Its
  // dash list is empty, so the line is continuous.
  Vec3 perp(-std::sin(out.angle), std::cos(out.angle), 0);
  out.base = origin_ + perp * shift;
  out.offset = perp * spacing;
  out.dashes.clear();
  return Status::Ok;
}

int Hatch::numLoops() const {
  assertRead();
  return static_cast<int>(loops_.size());
}

Status Hatch::loopAt(int index, HatchLoop& out) const {
  assertRead();
  if (index < 0 || index >= static_cast<int>(loops_.size())) return Status::InvalidInput;
  out = loops_[static_cast<std::size_t>(index)];
  return Status::Ok;
}

int Hatch::loopTypeAt(int index) const {
  assertRead();
  // An index out of range gives 0 rather than an error status.
  if (index < 0 || index >= static_cast<int>(loops_.size())) return 0;
  return loops_[static_cast<std::size_t>(index)].type;
}

Status Hatch::insertLoopAt(int index, const HatchLoop& loop) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // An index equal to the loop count appends.
  if (index < 0 || index > static_cast<int>(loops_.size())) return Status::InvalidInput;
  // A polyline loop needs at least two vertices, and an edge loop needs edges, unless either
  // carries boundary ids. Bulges must be empty or one per vertex.
  if (loop.isPolyline && loop.boundary.empty() && loop.vertices.size() < 2) return Status::InvalidInput;
  if (!loop.isPolyline && loop.edges.empty() && loop.boundary.empty()) return Status::InvalidInput;
  if (!loop.bulges.empty() && loop.bulges.size() != loop.vertices.size()) return Status::InvalidInput;
  loops_.insert(loops_.begin() + index, loop);
  lines_.clear();
  return Status::Ok;
}

Status Hatch::appendLoop(const HatchLoop& loop) { return insertLoopAt(numLoops(), loop); }

Status Hatch::removeLoopAt(int index) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index < 0 || index >= static_cast<int>(loops_.size())) return Status::InvalidInput;
  loops_.erase(loops_.begin() + index);
  lines_.clear();
  return Status::Ok;
}

Status Hatch::appendLoop(int type, const std::vector<Point3>& vertices, const std::vector<double>& bulges) {
  HatchLoop l;
  // Sets the 2 bit on the caller's type. Vertices are flattened to the plane, and non-empty bulges
  // are padded with zeros or cut to one per vertex, so the size check in `insertLoopAt` passes.
  l.type = type | 2;
  l.isPolyline = true;
  for (const Point3& p : vertices) l.vertices.push_back({p.x, p.y, 0});
  l.bulges = bulges;
  if (!l.bulges.empty()) l.bulges.resize(l.vertices.size(), 0.0);
  return appendLoop(l);
}

Status Hatch::appendLoop(int type, const std::vector<ObjectId>& boundary) {
  if (boundary.empty()) return Status::InvalidInput;
  // Every id is checked before any geometry is read: it must be live in its database and its class
  // must derive from `Curve`.
  for (const ObjectId& id : boundary) {
    if (id.isNull() || !host().isLive(id.db)) return Status::InvalidInput;
    const ClassInfo* c = id.db->classOf(id);
    if (!c || !c->isDerivedFrom(Curve::desc())) return Status::InvalidInput;
  }
  HatchLoop l;
  l.type = type;
  l.isPolyline = false;
  l.boundary = boundary;
  // The boundary's geometry, kept as edges of straight pieces in the plane.
  Matrix3d toPlane = Matrix3d::worldToPlane(normal_);
  for (const ObjectId& id : boundary) {
    auto* c = static_cast<Curve*>(id.db->peek(id));
    std::unique_ptr<Curve> copy(static_cast<Curve*>(c->clone()));
    std::vector<Point3> pts;
    copy->tessellate(pts, 1e-4);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      HatchEdge e;
      e.kind = HatchEdge::LineEdge;
      Point3 a = toPlane.apply(pts[i]), b = toPlane.apply(pts[i + 1]);
      e.start = {a.x, a.y, 0};
      e.end = {b.x, b.y, 0};
      l.edges.push_back(e);
    }
  }
  return appendLoop(l);
}

std::vector<ObjectId> Hatch::associatedObjectIds() const {
  assertRead();
  std::vector<ObjectId> r;
  // Boundary ids of every loop, in loop order, with duplicates kept.
  for (const HatchLoop& l : loops_) r.insert(r.end(), l.boundary.begin(), l.boundary.end());
  return r;
}

// Turns each loop into a flat point ring in the hatch plane. Loops that give fewer than 3 points
// are dropped, so ring positions need not match loop indices.
std::vector<std::vector<Point3>> Hatch::loopRings() const {
  std::vector<Ring> rings;
  for (const HatchLoop& l : loops_) {
    Ring r;
    if (l.isPolyline) {
      Polyline p;
      for (std::size_t i = 0; i < l.vertices.size(); ++i)
        p.addVertexAt(static_cast<unsigned>(i), l.vertices[i].x, l.vertices[i].y,
                      l.bulges.empty() ? 0 : l.bulges[i]);
      // Closing the temporary polyline makes its tessellation include the segment from the last
      // vertex back to the first.
      p.setClosed(true);
      p.tessellate(r, 1e-4);
    } else {
      for (const HatchEdge& e : l.edges) {
        switch (e.kind) {
          case HatchEdge::LineEdge:
            // A line's start is skipped when it repeats the previous end, so joined edges do not
            // leave duplicate points.
            if (r.empty() || !r.back().isEqualTo(e.start, 1e-9)) r.push_back(e.start);
            r.push_back(e.end);
            break;
          case HatchEdge::CircularArc: {
            double sweep = normalizeAngle(e.endAngle - e.startAngle);
            // A zero sweep means equal start and end angles, which is taken as a full circle.
            if (sweep <= 1e-12) sweep = 2 * kPi;
            if (!e.counterClockwise) {
              // Clockwise arcs keep their angles counter-clockwise, run backwards.
              arcPoints(e.center, e.radius, 2 * kPi - e.startAngle, -sweep, r, false);
            } else {
              arcPoints(e.center, e.radius, e.startAngle, sweep, r, false);
            }
            break;
          }
          case HatchEdge::EllipticArc: {
            Ellipse el(e.center, {0, 0, 1}, e.majorAxis, e.ratio, e.startAngle, e.endAngle);
            Ring pts;
            el.tessellate(pts, 1e-4);
            // Elliptic arcs are tessellated counter-clockwise and reversed when they run the other
            // way.
            if (!e.counterClockwise) std::reverse(pts.begin(), pts.end());
            r.insert(r.end(), pts.begin(), pts.end());
            break;
          }
          case HatchEdge::SplineEdge: {
            Spline s(e.fitPoints);
            Ring pts;
            s.tessellate(pts, 1e-4);
            r.insert(r.end(), pts.begin(), pts.end());
            break;
          }
        }
      }
    }
    for (Point3& p : r) p.z = 0;
    dropClosingDuplicate(r);
    if (r.size() >= 3) rings.push_back(std::move(r));
  }
  return rings;
}

// Rebuilds the cached hatch line segments from the rings. With no usable ring the result is
// `Degenerate`, and a solid fill ends with no lines at all.
Status Hatch::evaluate(bool) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  lines_.clear();
  auto rings = loopRings();
  if (rings.empty()) return Status::Degenerate;
  if (isSolidFill()) return Status::Ok;
  for (int k = 0; k < numPatternDefinitions(); ++k) {
    PatternLine pl;
    patternDefinitionAt(k, pl);
    Vec3 u(std::cos(pl.angle), std::sin(pl.angle), 0), v(-u.y, u.x, 0);
    // Family lines are spaced by the offset's length, whatever its direction, and dashes are
    // ignored.
    double spacing = pl.offset.length();
    if (spacing <= kTol) continue;
    double lo = 1e300, hi = -1e300;
    for (const Ring& r : rings)
      for (const Point3& p : r) {
        double d = (p - pl.base).dot(v);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    // Only multiples of the spacing whose line crosses the rings' range along v are generated.
    // With lo = -1.2, hi = 7.5 and spacing 3, that is i = 0, 1 and 2, giving three lines.
    long first = static_cast<long>(std::ceil(lo / spacing)), last = static_cast<long>(std::floor(hi / spacing));
    // One family producing more than 100000 lines stops the evaluation. Lines already added stay
    // in the cache.
    if (last - first > 100000) return Status::InvalidInput;  // far too dense
    for (long i = first; i <= last; ++i) {
      Point3 o = pl.base + v * (i * spacing);
      std::vector<double> ts;
      for (const Ring& r : rings)
        for (std::size_t j = 0; j < r.size(); ++j) {
          const Point3& a = r[j];
          const Point3& b = r[(j + 1) % r.size()];
          double da = (a - o).dot(v), db = (b - o).dot(v);
          if ((da > 0) == (db > 0)) continue;  // half-open: a vertex on the line counts once
          double t = da / (da - db);
          ts.push_back((a + (b - a) * t - o).dot(u));
        }
      // Sorted crossing positions pair up even-odd: the spans from the first to the second
      // crossing, the third to the fourth and so on lie inside the rings, so holes are skipped.
      std::sort(ts.begin(), ts.end());
      for (std::size_t j = 0; j + 1 < ts.size(); j += 2)
        lines_.push_back({o + u * ts[j], o + u * ts[j + 1]});
    }
  }
  return Status::Ok;
}

int Hatch::numHatchLines() const {
  assertRead();
  return static_cast<int>(lines_.size());
}

Status Hatch::hatchLineAt(int index, Point3& start, Point3& end) const {
  assertRead();
  if (index < 0 || index >= static_cast<int>(lines_.size())) return Status::InvalidInput;
  start = lines_[static_cast<std::size_t>(index)].first;
  end = lines_[static_cast<std::size_t>(index)].second;
  return Status::Ok;
}

// A ring whose first vertex lies inside an odd number of other rings counts as a hole and is
// subtracted. For example, a square of area 100 containing a square of area 4 gives 96. Loop types
// play no part.
Status Hatch::area(double& out) const {
  assertRead();
  auto rings = loopRings();
  out = 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    int depth = 0;
    for (std::size_t j = 0; j < rings.size(); ++j)
      if (j != i && insideRing(rings[j], rings[i][0].x, rings[i][0].y)) ++depth;
    out += (depth % 2 ? -1 : 1) * std::fabs(ringArea(rings[i]));
  }
  return Status::Ok;
}

Status Hatch::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Matrix3d toWorld = Matrix3d::planeToWorld(normal_);
  // Images of the plane's x and y axes under `m`. Together they decide whether the map is similar
  // (equal lengths and perpendicular, within 1e-9) and what the new normal is.
  Vec3 x = m.applyVector(toWorld.applyVector({1, 0, 0})), y = m.applyVector(toWorld.applyVector({0, 1, 0}));
  if (x.isZero() || y.isZero()) return Status::Degenerate;
  bool similar = std::fabs(x.length() - y.length()) <= 1e-9 * x.length() &&
                 std::fabs(x.normal().dot(y.normal())) <= 1e-9;
  Vec3 n = x.cross(y).normal();
  Matrix3d back = Matrix3d::worldToPlane(n);
  double s = x.length();
  // A plane point is lifted to world at the current elevation, mapped, and taken into the new
  // plane with its height dropped. The height of the mapped plane origin becomes the new
  // elevation.
  auto map = [&](const Point3& p) {
    Point3 q = back.apply(m.apply(toWorld.apply({p.x, p.y, elevation_})));
    return Point3(q.x, q.y, 0);
  };
  double newElevation = back.apply(m.apply(toWorld.apply({0, 0, elevation_}))).z;
  // Every loop is checked before anything changes. Arcs, bulges, ellipses and splines stay true
  // only under a similar map, so any other map leaves the hatch untouched and returns
  // `NotApplicable`.
  for (HatchLoop& l : loops_) {
    bool curved = std::any_of(l.bulges.begin(), l.bulges.end(), [](double b) { return b != 0; }) ||
                  std::any_of(l.edges.begin(), l.edges.end(),
                              [](const HatchEdge& e) { return e.kind != HatchEdge::LineEdge; });
    if (curved && !similar) return Status::NotApplicable;
  }
  for (HatchLoop& l : loops_) {
    for (Point3& p : l.vertices) p = map(p);
    for (HatchEdge& e : l.edges) {
      Point3 sa, ea;
      // The arc's end points are taken before the edge changes, so the new angles can be read back
      // from where those points land.
      if (e.kind == HatchEdge::CircularArc) {
        sa = e.center + Vec3(std::cos(e.startAngle), std::sin(e.startAngle), 0) * e.radius;
        ea = e.center + Vec3(std::cos(e.endAngle), std::sin(e.endAngle), 0) * e.radius;
      }
      e.start = map(e.start);
      e.end = map(e.end);
      if (e.kind == HatchEdge::CircularArc) {
        Point3 c = map(e.center);
        Point3 s2 = map(sa), e2 = map(ea);
        e.center = c;
        // A similar map scales every length by the x axis image's length, so the radius grows by
        // that factor.
        e.radius *= s;
        e.startAngle = normalizeAngle(std::atan2(s2.y - c.y, s2.x - c.x));
        e.endAngle = normalizeAngle(std::atan2(e2.y - c.y, e2.x - c.x));
      } else if (e.kind == HatchEdge::EllipticArc) {
        Point3 c = map(e.center);
        // The centre and the major axis tip are mapped, and the ratio is kept, which holds because
        // the map is similar.
        Point3 tip = map(e.center + e.majorAxis);
        e.center = c;
        e.majorAxis = tip - c;
      }
      for (Point3& p : e.fitPoints) p = map(p);
    }
  }
  // The pattern follows: its lines are mapped as they are (clipping is kept
  // by any affine map), its origin moves, and its angle and scale take the
  // turn and size of the map as seen in the new plane.
  for (auto& [a, b] : lines_) {
    a = map(a);
    b = map(b);
  }
  // The first definition is read before the own lines below are changed and while `origin_` still
  // holds its old value. That is why `origin_`, `normal_` and `elevation_` are only replaced at
  // the end.
  PatternLine first;
  bool hasPattern = numPatternDefinitions() > 0 && patternDefinitionAt(0, first) == Status::Ok;
  Point3 o0 = map(origin_);
  if (hasPattern) {
    Vec3 u(std::cos(first.angle), std::sin(first.angle), 0), v(-u.y, u.x, 0);
    Vec3 u2 = map(origin_ + u) - o0, v2 = map(origin_ + v) - o0;
    double area = std::fabs(u2.x * v2.y - u2.y * v2.x);
    if (!u2.isZero() && area > 0) {
      angle_ = normalizeAngle(angle_ + std::atan2(u2.y, u2.x) - first.angle);
      // The pattern grows by the square root of the mapped unit square's area. A uniform scale of
      // 3 gives an area of 9, so the pattern scale and spacing both grow by 3.
      double grow = std::sqrt(area);
      scale_ *= grow;
      space_ *= grow;
    }
  }
  // The hatch's own lines: base points mapped, directions and offsets as
  // the map carries them, dashes by its size.
  const double grow = std::sqrt(std::fabs(x.cross(y).length()));
  for (PatternLine& l : own_) {
    const Point3 b = map(l.base);
    const Vec3 u = map(l.base + Vec3(std::cos(l.angle), std::sin(l.angle), 0)) - b;
    l.offset = map(l.base + l.offset) - b;
    l.base = b;
    if (!u.isZero()) l.angle = normalizeAngle(std::atan2(u.y, u.x));
    for (double& d : l.dashes) d *= grow;
  }
  origin_ = o0;
  normal_ = n;
  elevation_ = newElevation;
  return Status::Ok;
}

// Appends one straight piece per ring edge, lifted to world at the elevation, with each ring
// closed by wrapping from its last point to its first. `out` is not cleared.
void Hatch::pieces(std::vector<Piece>& out) const {
  Matrix3d toWorld = Matrix3d::planeToWorld(normal_);
  for (const Ring& r : loopRings())
    for (std::size_t i = 0; i < r.size(); ++i) {
      Piece p;
      p.a = toWorld.apply({r[i].x, r[i].y, elevation_});
      p.b = toWorld.apply({r[(i + 1) % r.size()].x, r[(i + 1) % r.size()].y, elevation_});
      out.push_back(p);
    }
}

Status Hatch::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  std::vector<Piece> ps;
  pieces(ps);
  // Start points are enough: every ring is closed, so each piece's end is the next piece's start.
  for (const Piece& p : ps) out.add(p.a);
  return out.isEmpty() ? Status::Degenerate : Status::Ok;
}

Matrix3d Hatch::ecs() const { return Matrix3d::planeToWorld(normal_); }

void Hatch::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  Matrix3d toWorld = Matrix3d::planeToWorld(normal_);
  auto rings = loopRings();
  // A solid fill draws each ring as its own polygon, so a hole ring is filled rather than cut out.
  // Other patterns draw the outlines plus the cached lines, which are present only after
  // `evaluate`.
  if (isSolidFill()) {
    for (const Ring& r : rings) {
      Ring w;
      for (const Point3& p : r) w.push_back(toWorld.apply({p.x, p.y, elevation_}));
      ctx.polygon(w);
    }
    return;
  }
  for (const Ring& r : rings) {
    Ring w;
    for (const Point3& p : r) w.push_back(toWorld.apply({p.x, p.y, elevation_}));
    ctx.polyline(w, true);
  }
  for (const auto& [a, b] : lines_)
    ctx.polyline({toWorld.apply({a.x, a.y, elevation_}), toWorld.apply({b.x, b.y, elevation_})}, false);
}

// Region ------------------------------------------------------------------------------------------------

namespace {

// Newell normal of a closed chain; zero when degenerate.
Vec3 newell(const Ring& r) {
  Vec3 n;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const Point3& a = r[i];
    const Point3& b = r[(i + 1) % r.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

}  // namespace

bool Region::isNull() const {
  assertRead();
  return polys_.empty();
}

// Makes one region per planar closed loop. Null curves and curves with fewer than 2 points are
// skipped. A curve counts as closed when it says so or when its ends meet within 1e-6.
// `InvalidInput` means no region was made.
Status Region::fromCurves(const std::vector<const Curve*>& curves,
                          std::vector<std::unique_ptr<Region>>& out) {
  out.clear();
  std::vector<Ring> loops;
  std::vector<Ring> open;
  for (const Curve* c : curves) {
    if (!c) continue;
    Ring pts;
    c->tessellate(pts, 1e-4);
    if (pts.size() < 2) continue;
    if (c->isClosed() || pts.front().isEqualTo(pts.back(), 1e-6)) {
      dropClosingDuplicate(pts);
      if (pts.size() >= 3) loops.push_back(pts);
    } else {
      open.push_back(pts);
    }
  }
  // Join open curves end to end into closed chains.
  std::vector<bool> used(open.size(), false);
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    Ring chain = open[i];
    bool grew = true;
    // Grows a chain only at its back end. It takes the first unused open curve touching that end,
    // in either direction, and skips the shared first point. It stops once the chain closes or
    // nothing more attaches.
    while (grew && !chain.front().isEqualTo(chain.back(), 1e-6)) {
      grew = false;
      for (std::size_t j = 0; j < open.size(); ++j) {
        if (used[j]) continue;
        if (open[j].front().isEqualTo(chain.back(), 1e-6)) {
          chain.insert(chain.end(), open[j].begin() + 1, open[j].end());
        } else if (open[j].back().isEqualTo(chain.back(), 1e-6)) {
          chain.insert(chain.end(), open[j].rbegin() + 1, open[j].rend());
        } else {
          continue;
        }
        used[j] = true;
        grew = true;
        break;
      }
    }
    // At least 4 points are needed here, that is 3 distinct points plus the closing repeat. Open
    // pieces that never close are dropped without a report.
    if (chain.size() >= 4 && chain.front().isEqualTo(chain.back(), 1e-6)) {
      dropClosingDuplicate(chain);
      loops.push_back(chain);
    }
  }
  for (const Ring& loop : loops) {
    Vec3 n = newell(loop);
    if (n.isZero(1e-12)) continue;
    n = n.normal();
    bool planar = std::all_of(loop.begin(), loop.end(), [&](const Point3& p) {
      return std::fabs((p - loop[0]).dot(n)) <= 1e-6;
    });
    // A loop with any point more than 1e-6 off the plane of its Newell normal is skipped.
    if (!planar) continue;
    auto region = std::make_unique<Region>();
    // The region's frame sits at the loop's first point and uses the loop's normal, so each ring
    // is stored as 2-D coordinates in that frame.
    region->toWorld_ = Matrix3d::planeToWorld(n, loop[0]);
    Matrix3d back = region->toWorld_.inverse();
    Poly poly;
    std::vector<std::pair<double, double>> ring;
    for (const Point3& p : loop) {
      Point3 q = back.apply(p);
      ring.push_back({q.x, q.y});
    }
    // Outer rings counter-clockwise about the region's normal.
    double a = 0;
    for (std::size_t i = 0; i < ring.size(); ++i)
      a += ring[i].first * ring[(i + 1) % ring.size()].second - ring[(i + 1) % ring.size()].first * ring[i].second;
    // A negative shoelace sum means clockwise, so the ring is reversed. Loops are never combined,
    // and a loop inside another does not become a hole.
    if (a < 0) std::reverse(ring.begin(), ring.end());
    poly.rings.push_back(ring);
    region->polys_.push_back(poly);
    out.push_back(std::move(region));
  }
  return out.empty() ? Status::InvalidInput : Status::Ok;
}

Status Region::area(double& out) const {
  assertRead();
  polyset::Set ps;
  for (const Poly& p : polys_) ps.push_back(p.rings);
  out = polyset::area(ps);
  return Status::Ok;
}

Status Region::perimeter(double& out) const {
  assertRead();
  polyset::Set ps;
  for (const Poly& p : polys_) ps.push_back(p.rings);
  out = polyset::perimeter(ps);
  return Status::Ok;
}

Vec3 Region::normal() const {
  assertRead();
  return toWorld_.applyVector({0, 0, 1}).normal();
}

Status Region::getPlane(Plane& out) const {
  assertRead();
  if (polys_.empty()) return Status::Degenerate;
  // The origin is the frame's translation, which for a region from `fromCurves` is its loop's
  // first point.
  out.origin = toWorld_.translationPart();
  out.normal = toWorld_.applyVector({0, 0, 1}).normal();
  return Status::Ok;
}

std::vector<std::vector<Point3>> Region::rings() const {
  std::vector<Ring> r;
  for (const Poly& p : polys_)
    for (const auto& ring : p.rings) {
      Ring w;
      // Rings are returned in world coordinates through the region's frame.
      for (auto [x, y] : ring) w.push_back(toWorld_.apply({x, y, 0}));
      r.push_back(w);
    }
  return r;
}

Status Region::booleanOper(int op, Region& other) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A region cannot combine with itself. The range check relies on the operations being ordered
  // from `Unite` to `Subtract`.
  if (&other == this || op < Unite || op > Subtract) return Status::InvalidInput;
  // Uniting into an empty region simply takes over the other's frame and polygons.
  if (polys_.empty() && op == Unite) {
    toWorld_ = other.toWorld_;
    polys_ = other.polys_;
    other.polys_.clear();
    return Status::Ok;
  }
  Vec3 n = toWorld_.applyVector({0, 0, 1}).normal(), on = other.toWorld_.applyVector({0, 0, 1}).normal();
  // The normals must be parallel (opposite normals pass too) and the origins must lie within 1e-6
  // of the same plane. An empty other region skips this check.
  if (!other.polys_.empty() &&
      (n.cross(on).length() > 1e-9 ||
       std::fabs((other.toWorld_.translationPart() - toWorld_.translationPart()).dot(n)) > 1e-6))
    return Status::NotApplicable;  // not coplanar
  Matrix3d back = toWorld_.inverse();
  polyset::Set mine, theirs;
  for (const Poly& p : polys_) mine.push_back(p.rings);
  for (const Poly& p : other.polys_) {
    polyset::Polygon rs;
    for (const auto& ring : p.rings) {
      polyset::Ring r;
      for (auto [x, y] : ring) {
        // The other region's points go through world into this region's frame, so both sets share
        // one 2-D space.
        Point3 q = back.apply(other.toWorld_.apply({x, y, 0}));
        r.push_back({q.x, q.y});
      }
      rs.push_back(r);
    }
    theirs.push_back(rs);
  }
  polyset::Set result = op == Unite       ? polyset::unite(mine, theirs)
                        : op == Intersect ? polyset::intersect(mine, theirs)
                                          : polyset::subtract(mine, theirs);
  polys_.clear();
  for (polyset::Polygon& p : result) polys_.push_back({std::move(p)});
  // On success the other region is always emptied, whichever operation ran.
  other.polys_.clear();
  return Status::Ok;
}

// Results are measured in the given axes from `origin`. The axes are normalised but not made
// perpendicular, and the centroid and bounds are expressed in those axis coordinates, not world
// ones.
Status Region::areaProperties(const Point3& origin, const Vec3& xAxis, const Vec3& yAxis,
                              double& perim, double& areaOut, Point3& centroid, double moments[2],
                              double& product, Point3& lo, Point3& hi) const {
  assertRead();
  if (polys_.empty()) return Status::Degenerate;
  Vec3 x = xAxis.normal(), y = yAxis.normal();
  if (x.isZero() || y.isZero()) return Status::InvalidInput;
  perimeter(perim);
  double A = 0, Sx = 0, Sy = 0, Ixx = 0, Iyy = 0, Ixy = 0;
  Extents3d e;
  for (const Ring& r : rings()) {
    std::vector<std::pair<double, double>> q;
    for (const Point3& p : r) q.push_back({(p - origin).dot(x), (p - origin).dot(y)});
    for (std::size_t i = 0; i < q.size(); ++i) {
      auto [x0, y0] = q[i];
      auto [x1, y1] = q[(i + 1) % q.size()];
      double c = x0 * y1 - x1 * y0;
      // Green's theorem sums edge by edge. For the unit square at the origin this gives area 1,
      // centroid (0.5, 0.5), Ixx = Iyy = 1/3 and Ixy = 1/4.
      A += c / 2;
      Sx += (x0 + x1) * c / 6;
      Sy += (y0 + y1) * c / 6;
      Iyy += (x0 * x0 + x0 * x1 + x1 * x1) * c / 12;
      Ixx += (y0 * y0 + y0 * y1 + y1 * y1) * c / 12;
      Ixy += (x0 * y1 + 2 * x0 * y0 + 2 * x1 * y1 + x1 * y0) * c / 24;
      e.add({x0, y0, 0});
    }
  }
  // A negative total means the rings run clockwise in these axes, so every sum is flipped to make
  // the area positive.
  double sign = A < 0 ? -1 : 1;
  A *= sign;
  Sx *= sign;
  Sy *= sign;
  Ixx *= sign;
  Iyy *= sign;
  Ixy *= sign;
  areaOut = A;
  centroid = A > 0 ? Point3(Sx / A, Sy / A, 0) : Point3();
  moments[0] = Ixx;
  moments[1] = Iyy;
  product = Ixy;
  lo = e.min;
  hi = e.max;
  return Status::Ok;
}

Status Region::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 x = m.applyVector(toWorld_.applyVector({1, 0, 0})), y = m.applyVector(toWorld_.applyVector({0, 1, 0}));
  Vec3 n = x.cross(y);
  // A map that flattens the plane onto a line has no normal, so the region is left unchanged.
  if (n.isZero(1e-14)) return Status::Degenerate;
  // The new frame sits at the mapped origin with the mapped plane's normal. Every point is mapped
  // into it, so non-uniform maps also work on these straight-edged rings.
  Matrix3d frame = Matrix3d::planeToWorld(n.normal(), m.apply(toWorld_.translationPart()));
  Matrix3d back = frame.inverse();
  for (Poly& p : polys_)
    for (auto& ring : p.rings)
      for (auto& [px, py] : ring) {
        Point3 q = back.apply(m.apply(toWorld_.apply({px, py, 0})));
        px = q.x;
        py = q.y;
      }
  toWorld_ = frame;
  return Status::Ok;
}

Status Region::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  for (const Ring& r : rings())
    for (const Point3& p : r) out.add(p);
  return out.isEmpty() ? Status::Degenerate : Status::Ok;
}

void Region::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  // Draws each ring as a closed outline; regions are never filled here.
  for (const Ring& r : rings()) ctx.polyline(r, true);
}

// One straight piece per ring edge in world coordinates, closing each ring. `out` is not cleared.
void Region::pieces(std::vector<Piece>& out) const {
  for (const Ring& r : rings())
    for (std::size_t i = 0; i < r.size(); ++i) {
      Piece p;
      p.a = r[i];
      p.b = r[(i + 1) % r.size()];
      out.push_back(p);
    }
}

}  // namespace cad
