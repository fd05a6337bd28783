// Two- and three-dimensional polylines and their vertex objects.
#include "cad/polylines.h"

#include <algorithm>
#include <cmath>

#include "cad/database.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

// Polyline2d, Polyline3d and their abstract base are all registered under the same "POLYLINE"
// name, so that name alone does not tell the concrete class apart; vertices register separately as
// "VERTEX".
QBCAD_DEFINE_CLASS(PolylineVertex, Entity, "VERTEX")
QBCAD_DEFINE_ABSTRACT(PolylineChain, Curve, "POLYLINE")
QBCAD_DEFINE_CLASS(Polyline2d, PolylineChain, "POLYLINE")
QBCAD_DEFINE_CLASS(Polyline3d, PolylineChain, "POLYLINE")

// Vertices -------------------------------------------------------------------------------------

QBCAD_GETTER(PolylineVertex, Point3, position, position_)
QBCAD_GETTER(PolylineVertex, double, bulge, bulge_)

void PolylineVertex::widths(double& start, double& end) const {
  assertRead();
  start = startWidth_;
  end = endWidth_;
}

// Only the position moves here; the bulge and widths stored on the vertex object are not scaled,
// and the owning chain writes its transformed positions into these objects itself.
Status PolylineVertex::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  position_ = m.apply(position_);
  return Status::Ok;
}

// The extents are reset before adding the single position, so stale contents of out never widen
// the result.
Status PolylineVertex::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  out.add(position_);
  return Status::Ok;
}

// A vertex contributes one zero-length piece with both ends at its position, keeping the default
// kind, which segmentPiece also leaves in place for straight spans.
void PolylineVertex::pieces(std::vector<Piece>& out) const {
  Piece p;
  p.a = p.b = position_;
  out.push_back(p);
}

// Chains ------------------------------------------------------------------------------------------

namespace {

using Piece = Entity::Piece;

Piece segmentPiece(const Point3& a, const Point3& b, double bulge, const Vec3& normal) {
  Piece p;
  p.a = a;
  p.b = b;
  double chord = a.distanceTo(b);
  if (std::fabs(bulge) <= 1e-12 || chord <= kTol) return p;
  Vec3 n = normal.normal();
  double sweep = 4 * std::atan(bulge);
  double r = chord / (2 * std::fabs(std::sin(sweep / 2)));
  Vec3 dir = (b - a) / chord;
  Vec3 left = n.cross(dir).normal();
  double h = r * std::cos(sweep / 2);
  p.kind = Piece::Arc;
  p.center = (a + b) * 0.5 + left * (h * (sweep > 0 ? 1 : -1));
  p.radius = r;
  p.normal = sweep > 0 ? n : -n;
  p.xAxis = p.normal.perpendicular();
  p.startAngle = geom::arcAngleOf(p, a);
  p.endAngle = p.startAngle + std::fabs(sweep);
  return p;
}

// t runs from 0 to 1 and is linear in length for segments and linear in angle for arcs.
Point3 pieceAt(const Piece& p, double t) {
  if (p.kind == Piece::Segment) return p.a + (p.b - p.a) * t;
  return geom::arcPointAt(p, p.startAngle + (p.endAngle - p.startAngle) * t);
}

// Derivatives are taken with respect to t, not arc length, so arc results carry span (first) or
// span² (second). Any order other than 1 is treated as the second derivative, which is zero on a
// segment.
Vec3 pieceDeriv(const Piece& p, double t, int order) {
  if (p.kind == Piece::Segment) return order == 1 ? p.b - p.a : Vec3();
  double span = p.endAngle - p.startAngle, ang = p.startAngle + span * t;
  Vec3 x = p.xAxis.normal(), y = p.normal.normal().cross(x).normal();
  if (order == 1) return (x * -std::sin(ang) + y * std::cos(ang)) * (p.radius * span);
  return (x * -std::cos(ang) + y * -std::sin(ang)) * (p.radius * span * span);
}

// Maps a chain parameter to a piece index and local t, accepting values up to 1e-9 outside [0,
// segs]. Example: segs=3 and param 1.25 give i=1, t=0.25; param 3 gives i=2, t=1, so the end
// parameter lands on the end of the last piece instead of a piece that does not exist.
bool split(double param, std::size_t segs, std::size_t& i, double& t) {
  if (segs == 0 || param < -1e-9 || param > segs + 1e-9) return false;
  param = std::clamp(param, 0.0, static_cast<double>(segs));
  i = std::min(static_cast<std::size_t>(std::floor(param)), segs - 1);
  t = param - i;
  return true;
}

}  // namespace

PolylineChain::PolylineChain(const PolylineChain& o) : Curve(o), v_(o.v_), closed_(o.closed_), type_(o.type_) {
  for (V& v : v_) v.handle = 0;  // a copy has vertex objects of its own later
}

unsigned PolylineChain::numVerts() const {
  assertRead();
  return static_cast<unsigned>(v_.size());
}

Status PolylineChain::vertexAt(unsigned index, Point3& out) const {
  assertRead();
  if (index >= v_.size()) return Status::InvalidInput;
  out = v_[index].p;
  return Status::Ok;
}

// Creation is lazy and runs at most once per vertex: later calls reuse the stored handle. A
// created object is a snapshot of the vertex; afterwards only setWidthsAt and transformBy write
// changes into it. Without a database, or when addObject fails, the entry is a null ObjectId.
std::vector<ObjectId> PolylineChain::vertexIds() const {
  assertRead();
  std::vector<ObjectId> r;
  Database* db = database();
  for (const V& v : v_) {
    if (db && !v.handle) {
      // Vertex objects are made once the polyline is in a database.
      auto* vo = new PolylineVertex(v.p, v.bulge, v.startWidth, v.endWidth);
      ObjectId vid;
      if (db->addObject(vo, id(), &vid) == Status::Ok) {
        vo->close();
        // The handle is cached through const_cast, so even this const call changes the vertex
        // list's state.
        const_cast<V&>(v).handle = vid.handle;
      }
    }
    r.push_back(v.handle && db ? ObjectId{db, v.handle} : ObjectId{});
  }
  return r;
}

Status PolylineChain::makeClosed() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  closed_ = true;
  return Status::Ok;
}

Status PolylineChain::makeOpen() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  closed_ = false;
  return Status::Ok;
}

// out is cleared first so callers see a null id on every failure path.
Status PolylineChain::appendVertex(const Point3& p, ObjectId* out, double bulge, double sw,
                                   double ew) {
  if (out) *out = {};
  if (Status s = assertWrite(); s != Status::Ok) return s;
  V v;
  Vec3 n = chainNormal();
  if (isKindOf(Polyline2d::desc()) && !v_.empty()) {
    // A 2-D polyline's vertices stay in its plane.
    Point3 o = v_[0].p;
    // Projects p onto the plane through the first vertex along chainNormal. Example with a z
    // normal and first vertex at z=5: (1,2,9) is stored as (1,2,5). The first vertex itself is
    // kept as given.
    v.p = p - n.normal() * (p - o).dot(n.normal());
  } else {
    v.p = p;
  }
  v.bulge = bulge;
  v.startWidth = sw;
  v.endWidth = ew;
  v_.push_back(v);
  if (database()) {
    // vertexIds creates the new vertex's object, plus any still missing, and the last id belongs
    // to the vertex just appended.
    auto ids = vertexIds();
    if (out) *out = ids.back();
  }
  return Status::Ok;
}

Status PolylineChain::widthsAt(unsigned index, double& sw, double& ew) const {
  assertRead();
  if (index >= v_.size()) return Status::InvalidInput;
  sw = v_[index].startWidth;
  ew = v_[index].endWidth;
  return Status::Ok;
}

Status PolylineChain::setWidthsAt(unsigned index, double sw, double ew) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // !(x >= 0) rejects NaN as well as negatives; isfinite rejects infinities.
  if (index >= v_.size() || !(sw >= 0) || !(ew >= 0) || !std::isfinite(sw) || !std::isfinite(ew))
    return Status::InvalidInput;
  v_[index].startWidth = sw;
  v_[index].endWidth = ew;
  // Widths are copied into an existing vertex object so both stay in step; a vertex without an
  // object only changes here.
  if (Database* db = database(); db && v_[index].handle)
    if (auto* vo = dynamic_cast<PolylineVertex*>(db->peek(v_[index].handle))) {
      vo->startWidth_ = sw;
      vo->endWidth_ = ew;
    }
  return Status::Ok;
}

Status PolylineChain::straighten() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Only the type code changes; vertex positions and bulges stay as they are.
  type_ = 0;
  return Status::Ok;
}

bool PolylineChain::isClosed() const {
  assertRead();
  return closed_;
}

// An open chain of n vertices gives n-1 pieces and a closed one gives n, with the closing piece
// using the last vertex's bulge and wrapping to v_[0]. A lone vertex yields one point piece and an
// empty chain yields none. Pieces are appended, so callers pass an empty vector.
void PolylineChain::pieces(std::vector<Piece>& out) const {
  std::size_t n = v_.size();
  std::size_t segs = n < 2 ? 0 : (closed_ ? n : n - 1);
  Vec3 normal = chainNormal();
  for (std::size_t i = 0; i < segs; ++i)
    out.push_back(segmentPiece(v_[i].p, v_[(i + 1) % n].p, v_[i].bulge, normal));
  if (segs == 0 && n == 1) {
    Piece p;
    p.a = p.b = v_[0].p;
    out.push_back(p);
  }
}

// Every vertex must lie within kPointTol of the plane through the first vertex along chainNormal;
// one stray vertex returns NotApplicable.
Status PolylineChain::getPlane(Plane& out) const {
  assertRead();
  if (v_.empty()) return Status::Degenerate;
  Vec3 n = chainNormal();
  for (const V& v : v_)
    if (std::fabs((v.p - v_[0].p).dot(n.normal())) > kPointTol) return Status::NotApplicable;
  out.origin = v_[0].p;
  out.normal = n;
  return Status::Ok;
}

Status PolylineChain::startParam(double& out) const {
  assertRead();
  if (v_.empty()) return Status::Degenerate;
  out = 0;
  return Status::Ok;
}

Status PolylineChain::endParam(double& out) const {
  assertRead();
  if (v_.empty()) return Status::Degenerate;
  std::vector<Piece> ps;
  pieces(ps);
  // The end parameter is the piece count, e.g. 3 for four open vertices and 4 when closed; a
  // single vertex reports 0 even though pieces gives it a point piece.
  out = v_.size() < 2 ? 0 : static_cast<double>(ps.size());
  return Status::Ok;
}

Status PolylineChain::pointAtParam(double param, Point3& out) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  // A one-vertex chain answers only parameter 0; any other value fails below.
  if (v_.size() == 1 && std::fabs(param) <= 1e-9) {
    out = v_[0].p;
    return Status::Ok;
  }
  std::size_t i;
  double t;
  if (v_.size() < 2 || !split(param, ps.size(), i, t)) return Status::InvalidInput;
  out = pieceAt(ps[i], t);
  return Status::Ok;
}

Status PolylineChain::paramAtPoint(const Point3& point, double& out) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  if (v_.size() < 2) return Status::NotOnCurve;
  // The first piece within kPointTol wins, so a point on a shared vertex returns the earlier
  // piece's end. Example: vertex 1 of an open chain gives piece 0 with t=1, so the result is 1.0.
  // Zero-length pieces map to their start.
  for (std::size_t i = 0; i < ps.size(); ++i) {
    Point3 q = geom::closestOnPiece(ps[i], point);
    if (q.distanceTo(point) > kPointTol) continue;
    double len = geom::pieceLength(ps[i]), t;
    if (len <= kTol) t = 0;
    else if (ps[i].kind == Piece::Segment) t = (q - ps[i].a).dot(ps[i].b - ps[i].a) / (len * len);
    else t = normalizeAngle(geom::arcAngleOf(ps[i], q) - ps[i].startAngle) / (ps[i].endAngle - ps[i].startAngle);
    out = i + std::clamp(t, 0.0, 1.0);
    return Status::Ok;
  }
  return Status::NotOnCurve;
}

Status PolylineChain::distAtParam(double param, double& out) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  std::size_t i;
  double t;
  if (v_.size() < 2 || !split(param, ps.size(), i, t)) return Status::InvalidInput;
  // Full lengths of earlier pieces plus the fraction t of the current one, which is exact because
  // length is linear in t for both kinds. Example: lengths 3 and 4 with param 1.5 give 3 + 4·0.5 =
  // 5.
  double d = 0;
  for (std::size_t k = 0; k < i; ++k) d += geom::pieceLength(ps[k]);
  out = d + geom::pieceLength(ps[i]) * t;
  return Status::Ok;
}

Status PolylineChain::paramAtDist(double dist, double& out) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  // Negative distances within kPointTol are allowed and clamp to parameter 0.
  if (dist < -kPointTol || v_.size() < 2) return Status::InvalidInput;
  double acc = 0;
  for (std::size_t k = 0; k < ps.size(); ++k) {
    double l = geom::pieceLength(ps[k]);
    // The inverse of distAtParam: lengths 3 and 4 with dist 5 stop at k=1 and return 1 + (5-3)/4 =
    // 1.5. A distance past the total plus kPointTol falls through to InvalidInput.
    if (dist <= acc + l + kPointTol) {
      out = k + (l <= kTol ? 0 : std::clamp((dist - acc) / l, 0.0, 1.0));
      return Status::Ok;
    }
    acc += l;
  }
  return Status::InvalidInput;
}

Status PolylineChain::derivAt(double param, int order, Vec3& out) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  std::size_t i;
  double t;
  if (v_.size() < 2 || !split(param, ps.size(), i, t)) return Status::InvalidInput;
  out = pieceDeriv(ps[i], t, order);
  return Status::Ok;
}

Status PolylineChain::firstDeriv(double param, Vec3& out) const { return derivAt(param, 1, out); }

Status PolylineChain::secondDeriv(double param, Vec3& out) const { return derivAt(param, 2, out); }

// Expresses the vertices in plane coordinates of the planar Polyline; the first vertex's plane z
// becomes the elevation. Bulges, widths and closure are copied. Returns false for empty or
// non-planar chains.
bool PolylineChain::asPolyline(Polyline& out) const {
  Plane pl;
  if (getPlane(pl) != Status::Ok) return false;
  Matrix3d toPlane = Matrix3d::worldToPlane(pl.normal);
  out.setNormal(pl.normal);
  for (std::size_t i = 0; i < v_.size(); ++i) {
    Point3 q = toPlane.apply(v_[i].p);
    if (i == 0) out.setElevation(q.z);
    out.addVertexAt(static_cast<unsigned>(i), q.x, q.y, v_[i].bulge, v_[i].startWidth, v_[i].endWidth);
  }
  out.setClosed(closed_);
  return true;
}

// Offsetting is delegated to the planar copy. Each result is rebuilt as a clone of this chain,
// keeping its type and entity properties, with the vertices replaced by the result's points,
// bulges and widths.
Status PolylineChain::offset(double distance, CurveList& out) const {
  assertRead();
  out.clear();
  Polyline lw;
  if (!asPolyline(lw)) return Status::NotApplicable;
  CurveList flat;
  if (Status s = lw.offset(distance, flat); s != Status::Ok) return s;
  for (auto& c : flat) {
    auto* p = static_cast<Polyline*>(c.get());
    auto* chain = static_cast<PolylineChain*>(clone());
    chain->v_.clear();
    for (unsigned i = 0; i < p->numVerts(); ++i) {
      V v;
      p->pointAt(i, v.p, true);
      p->bulgeAt(i, v.bulge);
      p->widthsAt(i, v.startWidth, v.endWidth);
      chain->v_.push_back(v);
    }
    out.emplace_back(chain);
  }
  return Status::Ok;
}

Status PolylineChain::splitAt(std::vector<double> params, CurveList& out) const {
  assertRead();
  out.clear();
  std::vector<Piece> ps;
  pieces(ps);
  std::size_t segs = v_.size() < 2 ? 0 : ps.size();
  if (segs == 0) return Status::Degenerate;
  // Cuts keep only strictly interior parameters, in ascending order, with values within 1e-9 of
  // the previous cut dropped as duplicates.
  std::sort(params.begin(), params.end());
  std::vector<double> cuts;
  for (double p : params)
    if (p > 1e-9 && p < segs - 1e-9 && (cuts.empty() || p > cuts.back() + 1e-9)) cuts.push_back(p);
  std::vector<std::pair<double, double>> ranges;
  // A closed chain needs at least one cut, and its last range wraps past the end. Example: four
  // pieces cut at 1.5 and 3 give [1.5,3] and [3,5.5]. An open chain with no cuts yields one copy
  // of the whole chain.
  if (closed_) {
    if (cuts.empty()) return Status::InvalidInput;
    for (std::size_t k = 0; k < cuts.size(); ++k)
      ranges.push_back({cuts[k], k + 1 < cuts.size() ? cuts[k + 1] : cuts[0] + segs});
  } else {
    double prev = 0;
    for (double c : cuts) {
      ranges.push_back({prev, c});
      prev = c;
    }
    ranges.push_back({prev, static_cast<double>(segs)});
  }
  for (auto [a, b] : ranges) {
    auto* chain = static_cast<PolylineChain*>(clone());
    chain->v_.clear();
    chain->closed_ = false;
    double p = a;
    // Walks one piece at a time. Indexes are taken modulo segs so wrapped ranges reuse the first
    // pieces. Each output vertex starts a sub-piece and keeps the source vertex's widths.
    while (p < b - 1e-12) {
      std::size_t i = static_cast<std::size_t>(std::floor(p + 1e-12));
      double segEnd = std::min(b, static_cast<double>(i + 1));
      const Piece& pc = ps[i % segs];
      double t0 = p - i, t1 = segEnd - i;
      V v = v_[i % segs];
      v.handle = 0;
      v.p = pieceAt(pc, t0);
      v.bulge = 0;
      // A partial arc gets a new bulge from its remaining sweep. Example: half of a semicircle
      // gives sweep π/2 and bulge tan(π/8) ≈ 0.414. The sign follows whether the arc normal agrees
      // with chainNormal.
      if (pc.kind == Piece::Arc) {
        double sweep = (pc.endAngle - pc.startAngle) * (t1 - t0);
        bool ccw = pc.normal.dot(chainNormal()) > 0;
        v.bulge = std::tan(sweep / 4) * (ccw ? 1 : -1);
      }
      chain->v_.push_back(v);
      p = segEnd;
    }
    // i is the piece containing the range end b. Example: b=5.5 over four pieces gives i=5, piece
    // 1 at t=0.5, with the other fields of the last vertex taken from v_[2].
    std::size_t i = std::min(static_cast<std::size_t>(std::floor(b - 1e-12)), segs + segs);
    V last = v_[(i + 1) % v_.size()];
    last.handle = 0;
    last.p = pieceAt(ps[i % segs], b - i);
    last.bulge = 0;
    chain->v_.push_back(last);
    out.emplace_back(chain);
  }
  return Status::Ok;
}

Status PolylineChain::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  bool hasBulge = std::any_of(v_.begin(), v_.end(), [](const V& v) { return v.bulge != 0; });
  // Arcs stored as bulges stay arcs only under uniformly scaled orthogonal matrices, so any other
  // matrix leaves a bulged chain untouched and fails.
  if (hasBulge && !m.isUniScaledOrtho()) return Status::NotApplicable;
  double scale = m.scale();
  Database* db = database();
  for (V& v : v_) {
    v.p = m.apply(v.p);
    // Widths scale by the matrix's scale factor, matching the scaled geometry.
    v.startWidth *= scale;
    v.endWidth *= scale;
    if (db && v.handle)
      if (auto* vo = dynamic_cast<PolylineVertex*>(db->peek(v.handle))) vo->position_ = v.p;
  }
  return Status::Ok;
}

Status PolylineChain::explode(std::vector<std::unique_ptr<Entity>>& out) const {
  assertRead();
  out.clear();
  std::vector<Piece> ps;
  pieces(ps);
  for (const Piece& p : ps) {
    Entity* e;
    if (p.kind == Piece::Segment) {
      // Zero-length segments, including a lone vertex's point piece, produce no entity.
      if (p.a.isEqualTo(p.b, kTol)) continue;
      e = new Line(p.a, p.b);
    } else {
      // Only the end angle is normalized; the start angle comes from arcAngleOf as is.
      e = new Arc(p.center, p.normal, p.radius, p.startAngle, normalizeAngle(p.endAngle));
    }
    // Color and linetype scale are always copied; layer and linetype only when this chain is in a
    // database.
    e->setColor(color());
    if (database()) {
      e->setLayer(layerId());
      e->setLinetype(linetypeId());
    }
    e->setLinetypeScale(linetypeScale());
    out.emplace_back(e);
  }
  return Status::Ok;
}

void PolylineChain::setDatabaseDefaults(Database* db) { Curve::setDatabaseDefaults(db); }

// 2-D -------------------------------------------------------------------------------------------------

Polyline2d::Polyline2d(int type, const std::vector<Point3>& vertices, double elevation, bool closed,
                       double defaultStartWidth, double defaultEndWidth,
                       const std::vector<double>* bulges)
    : elevation_(elevation), defStart_(defaultStartWidth), defEnd_(defaultEndWidth) {
  // An out-of-range type falls back to Simple. Each vertex keeps its x and y, takes z from the
  // elevation, and gets the default widths; missing bulge entries are 0.
  type_ = (type >= Simple && type <= CubicSpline) ? type : Simple;
  closed_ = closed;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    V v;
    v.p = {vertices[i].x, vertices[i].y, elevation};
    v.bulge = (bulges && i < bulges->size()) ? (*bulges)[i] : 0;
    v.startWidth = defaultStartWidth;
    v.endWidth = defaultEndWidth;
    v_.push_back(v);
  }
}

QBCAD_GETTER(Polyline2d, int, polyType, type_)
QBCAD_GETTER(Polyline2d, double, elevation, elevation_)
QBCAD_GETTER(Polyline2d, Vec3, normal, normal_)
QBCAD_GETTER(Polyline2d, double, thickness, thickness_)
QBCAD_SETTER(Polyline2d, double, setThickness, thickness_)
QBCAD_GETTER(Polyline2d, double, defaultStartWidth, defStart_)
QBCAD_SETTER(Polyline2d, double, setDefaultStartWidth, defStart_)
QBCAD_GETTER(Polyline2d, double, defaultEndWidth, defEnd_)
QBCAD_SETTER(Polyline2d, double, setDefaultEndWidth, defEnd_)
QBCAD_GETTER(Polyline2d, bool, isLinetypeGenerationOn, plinegen_)
QBCAD_SETTER(Polyline2d, bool, setLinetypeGeneration, plinegen_)

QBCAD_RANGE_SETTER(Polyline2d, int, setPolyType, type_, Simple, CubicSpline)

Status Polyline2d::setElevation(double e) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 n = normal_.normal();
  // Every vertex moves along the normal by the change. Example: elevation 2 to 5 shifts each
  // vertex by 3.
  for (V& v : v_) v.p = v.p + n * (e - elevation_);
  elevation_ = e;
  return Status::Ok;
}

Status Polyline2d::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  // The vertices keep their plane coordinates in the new plane.
  Matrix3d back = Matrix3d::worldToPlane(normal_), to = Matrix3d::planeToWorld(n.normal());
  // Each vertex's z in the old plane is replaced by elevation_, so off-plane offsets are dropped.
  for (V& v : v_) {
    Point3 q = back.apply(v.p);
    v.p = to.apply({q.x, q.y, elevation_});
  }
  normal_ = n.normal();
  return Status::Ok;
}

// Only the type code is recorded. The second argument is ignored and the vertices are not
// refitted.
Status Polyline2d::splineFit(int type, int) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (type != QuadSpline && type != CubicSpline) return Status::InvalidInput;
  type_ = type;
  return Status::Ok;
}

// Maps from the normal's plane coordinates to world coordinates.
Matrix3d Polyline2d::ecs() const { return Matrix3d::planeToWorld(normal_); }

// 3-D -------------------------------------------------------------------------------------------------

Polyline3d::Polyline3d(int type, const std::vector<Point3>& vertices, bool closed) {
  // Vertices are kept exactly as given; bulge and widths keep their defaults.
  type_ = (type >= Simple && type <= CubicSpline) ? type : Simple;
  closed_ = closed;
  for (const Point3& p : vertices) {
    V v;
    v.p = p;
    v_.push_back(v);
  }
}

QBCAD_GETTER(Polyline3d, int, polyType, type_)

QBCAD_RANGE_SETTER(Polyline3d, int, setPolyType, type_, Simple, CubicSpline)

Status Polyline3d::splineFit(int type, int) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (type != QuadSpline && type != CubicSpline) return Status::InvalidInput;
  type_ = type;
  return Status::Ok;
}

Vec3 Polyline3d::chainNormal() const {
  // The normal of the vertices' plane when they have one; else z.
  for (std::size_t i = 1; i + 1 < v_.size(); ++i) {
    Vec3 n = (v_[i].p - v_[0].p).cross(v_[i + 1].p - v_[0].p);
    if (!n.isZero(1e-12)) return n.normal();
  }
  return {0, 0, 1};
}

// Chains with any width above zero are drawn through their planar Polyline form so the widths
// show. Chains that are all zero-width, or non-planar so asPolyline fails, use the plain curve
// drawing.
void PolylineChain::draw(DrawContext& ctx) const {
  bool wide = false;
  for (const V& v : v_) wide = wide || v.startWidth > 0 || v.endWidth > 0;
  Polyline flat;
  if (wide && asPolyline(flat)) {
    flat.setColor(geom::shownColor(*this));
    flat.draw(ctx);
    return;
  }
  Curve::draw(ctx);
}

}  // namespace cad
