// Multilines and multiline styles.
#include "cad/mline.h"

#include <algorithm>
#include <cmath>

#include "cad/database.h"
#include "cad/host.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

QBCAD_DEFINE_CLASS(MlineStyle, Object, "MLINESTYLE")
QBCAD_DEFINE_CLASS(Mline, Entity, "MLINE")

// Styles ------------------------------------------------------------------------------------------

QBCAD_GETTER(MlineStyle, std::string, name, name_)
QBCAD_GETTER(MlineStyle, std::string, description, description_)
QBCAD_SETTER(MlineStyle, const std::string&, setDescription, description_)
QBCAD_GETTER(MlineStyle, std::vector<MlineStyle::Element>, elements, elements_)

Status MlineStyle::setName(const std::string& name) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A name must be non-empty and, within the database, unique ignoring case; a match with this
  // style itself is allowed.
  if (name.empty()) return Status::InvalidSymbolName;
  if (Database* db = database()) {
    ObjectId other = db->mlineStyleId(name);
    if (!other.isNull() && other != id()) return Status::DuplicateRecordName;
  }
  name_ = name;
  return Status::Ok;
}

Status MlineStyle::addElement(double offset, const Color& color, const ObjectId& linetype) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A style holds at most 16 elements.
  if (elements_.size() >= 16) return Status::InvalidInput;
  elements_.push_back({offset, color, linetype});
  // Elements are kept in descending offset order. The sort is stable, so equal offsets keep the
  // order in which they were added.
  std::stable_sort(elements_.begin(), elements_.end(),
                   [](const Element& a, const Element& b) { return a.offset > b.offset; });
  return Status::Ok;
}

Status MlineStyle::removeElementAt(int index) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index < 0 || index >= static_cast<int>(elements_.size())) return Status::InvalidInput;
  elements_.erase(elements_.begin() + index);
  return Status::Ok;
}

// A linear search over the recorded style handles that skips erased styles. It opens each style
// for read to read its name, because the lookup must work when the caller has not opened the
// styles.
ObjectId Database::mlineStyleId(const std::string& name) const {
  for (Handle h : mlineStyles_)
    if (auto* s = dynamic_cast<MlineStyle*>(peek(h)); s && !s->isErased()) {
      // Names are read as the host (styles need not be open).
      Object* o = nullptr;
      // const_cast is needed because opening changes reader counts while the lookup is const. If
      // the open fails, the name is read only when the style already allows reads.
      bool opened = const_cast<Database*>(this)->open(s->id(), OpenMode::Read, o) == Status::Ok;
      std::string n = s->isReadEnabled() ? s->name() : std::string();
      // Only an opening made here is closed again, so an opening the caller holds is left
      // untouched.
      if (opened) o->close();
      if (detail::equalNoCase(n, name)) return id(h);
    }
  return {};
}

std::vector<ObjectId> Database::mlineStyleIds() const {
  std::vector<ObjectId> r;
  for (Handle h : mlineStyles_)
    if (!isErased(id(h))) r.push_back(id(h));
  return r;
}

Status Database::addMlineStyle(MlineStyle* style, ObjectId* out) {
  if (out) *out = {};
  if (!style) return Status::InvalidInput;
  // The style must not yet belong to a database, and its name must be non-empty and unused before
  // addObject runs. The handle is recorded only after addObject succeeds.
  if (style->database()) return Status::AlreadyInDatabase;
  std::string name = style->name();
  if (name.empty()) return Status::InvalidSymbolName;
  if (!mlineStyleId(name).isNull()) return Status::DuplicateRecordName;
  ObjectId sid;
  if (Status s = addObject(style, ObjectId{}, &sid); s != Status::Ok) return s;
  mlineStyles_.push_back(sid.handle);
  if (out) *out = sid;
  return Status::Ok;
}

Status Database::setCmlstyle(const ObjectId& style) {
  // The current style must be a live, non-erased object of this database whose class is MlineStyle
  // or derives from it.
  if (style.db != this || !has(style) || isErased(style)) return Status::InvalidInput;
  const ClassInfo* c = classOf(style);
  if (!c || !c->isDerivedFrom(MlineStyle::desc())) return Status::InvalidInput;
  cmlstyle_ = style;
  return Status::Ok;
}

// Multilines ---------------------------------------------------------------------------------------

QBCAD_GETTER(Mline, ObjectId, style, style_)
QBCAD_GETTER(Mline, int, justification, justification_)
QBCAD_GETTER(Mline, double, scale, scale_)
QBCAD_GETTER(Mline, Vec3, normal, normal_)
QBCAD_GETTER(Mline, bool, isClosed, closed_)
QBCAD_SETTER(Mline, bool, setClosed, closed_)
QBCAD_GETTER(Mline, bool, suppressStartCaps, noStartCaps_)
QBCAD_SETTER(Mline, bool, setSuppressStartCaps, noStartCaps_)
QBCAD_GETTER(Mline, bool, suppressEndCaps, noEndCaps_)
QBCAD_SETTER(Mline, bool, setSuppressEndCaps, noEndCaps_)

Status Mline::setStyle(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The style's database must be live. A multiline not yet in a database may take a style from any
  // live database; setDatabaseDefaults maps it later.
  if (style.isNull() || !host().isLive(style.db)) return Status::InvalidInput;
  if (database() && style.db != database()) return Status::WrongDatabase;
  const ClassInfo* c = style.db->classOf(style);
  if (!c || !c->isDerivedFrom(MlineStyle::desc())) return Status::InvalidInput;
  style_ = style;
  return Status::Ok;
}

// Justification is limited to the range Top to Bottom.
QBCAD_RANGE_SETTER(Mline, int, setJustification, justification_, Top, Bottom)

Status Mline::setScale(double s) {
  if (Status st = assertWrite(); st != Status::Ok) return st;
  // A zero scale would put every element on the axis, so it is refused. A negative scale is
  // accepted and mirrors the offsets.
  if (s == 0 || !std::isfinite(s)) return Status::InvalidInput;
  scale_ = s;
  return Status::Ok;
}

Status Mline::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}

int Mline::numVertices() const {
  assertRead();
  return static_cast<int>(v_.size());
}

Status Mline::appendSegment(const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Point3 q = p;
  // Each vertex after the first is projected onto the plane through vertex 0 with the normal, so
  // the vertices stay in one plane.
  if (!v_.empty()) q = Plane{v_[0], normal_}.project(p);
  v_.push_back(q);
  return Status::Ok;
}

Status Mline::removeLastSegment(Point3& removed) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (v_.empty()) return Status::InvalidInput;
  removed = v_.back();
  v_.pop_back();
  return Status::Ok;
}

Status Mline::moveVertexAt(int index, const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index < 0 || index >= static_cast<int>(v_.size())) return Status::InvalidInput;
  // A moved vertex is projected onto the plane through vertex 0, or through vertex 1 when vertex 0
  // itself moves. A lone vertex is taken as given.
  v_[static_cast<std::size_t>(index)] = v_.size() > 1 ? Plane{v_[index ? 0 : 1], normal_}.project(p) : p;
  return Status::Ok;
}

Status Mline::vertexAt(int index, Point3& out) const {
  assertRead();
  if (index < 0 || index >= static_cast<int>(v_.size())) return Status::InvalidInput;
  out = v_[static_cast<std::size_t>(index)];
  return Status::Ok;
}

Status Mline::axisAt(int index, Vec3& out) const {
  assertRead();
  int n = static_cast<int>(v_.size());
  if (index < 0 || index >= n || n < 2) return Status::InvalidInput;
  // The axis at a vertex points toward the next vertex. The last vertex wraps to vertex 0 when
  // closed; when open it reuses the last segment. For example, three open vertices at index 2 give
  // vertex 1 to vertex 2.
  int a = index, b = index + 1;
  if (b >= n) {
    if (closed_) b = 0;
    else {
      a = n - 2;
      b = n - 1;
    }
  }
  out = (v_[static_cast<std::size_t>(b)] - v_[static_cast<std::size_t>(a)]).normal();
  return Status::Ok;
}

Status Mline::miterAt(int index, Vec3& out) const {
  assertRead();
  int n = static_cast<int>(v_.size());
  if (index < 0 || index >= n || n < 2) return Status::InvalidInput;
  Vec3 w = normal_.normal();
  // left(i) is the unit normal to segment i that lies to its left in the multiline's plane.
  auto left = [&](int i) {
    Vec3 d;
    axisAt(i, d);
    return w.cross(d).normal();
  };
  Vec3 next = left(index);
  // At vertex 0 the incoming side is the closing segment when closed. When open, both sides use
  // the first segment.
  Vec3 prev = (index > 0) ? left(index - 1) : (closed_ ? left(n - 1) : next);
  if (index == n - 1 && !closed_) next = prev;
  Vec3 m = (prev + next).normal();
  // The miter bisects the two left normals. A full turn-back makes their sum zero, so the outgoing
  // normal is used instead.
  out = m.isZero() ? next : m;
  return Status::Ok;
}

std::vector<double> Mline::elementOffsets() const {
  std::vector<double> offs;
  // The style is read through peek, without opening it. An unset or unreachable style gives no
  // elements.
  if (!style_.isNull() && host().isLive(style_.db))
    if (auto* st = dynamic_cast<MlineStyle*>(style_.db->peek(style_)))
      for (const auto& e : st->elements_) offs.push_back(e.offset);
  if (offs.empty()) return offs;
  double hi = *std::max_element(offs.begin(), offs.end()), lo = *std::min_element(offs.begin(), offs.end());
  // Top moves the highest element onto the axis, Bottom moves the lowest, and any other
  // justification leaves offsets as stored. Each offset is then multiplied by the scale. For
  // offsets {0.5, -0.5} and scale 2: Top gives {0, -2}, Bottom gives {2, 0}, otherwise {1, -1}.
  double shift = justification_ == Top ? -hi : justification_ == Bottom ? -lo : 0;
  for (double& o : offs) o = (o + shift) * scale_;
  return offs;
}

std::vector<Point3> Mline::elementChain(double offset) const {
  std::vector<Point3> pts;
  int n = static_cast<int>(v_.size());
  Vec3 w = normal_.normal();
  for (int i = 0; i < n; ++i) {
    Vec3 m, d;
    // miterAt fails only with fewer than two vertices, and then no chain exists.
    if (miterAt(i, m) != Status::Ok) return {};
    axisAt(i == n - 1 && !closed_ ? n - 2 : i, d);
    Vec3 left = w.cross(d).normal();
    // c is the cosine between the miter and the segment's left normal. Dividing by it keeps the
    // element at the perpendicular distance offset from the segment. At a right-angle corner c ≈
    // 0.707, so an offset of 1 moves 1.414 along the miter. Near-zero c falls back to 1.
    double c = m.dot(left);
    pts.push_back(v_[static_cast<std::size_t>(i)] + m * (offset / (std::fabs(c) > 1e-6 ? c : 1.0)));
  }
  // A closed chain repeats its first point to close the loop.
  if (closed_ && !pts.empty()) pts.push_back(pts.front());
  return pts;
}

// The result indexes the style's elements in descending offset order. It is -1 when there are no
// elements or fewer than two vertices.
int Mline::element(const Point3& p) const {
  assertRead();
  auto offs = elementOffsets();
  int best = -1;
  double bestD = 1e300;
  for (std::size_t k = 0; k < offs.size(); ++k) {
    auto pts = elementChain(offs[k]);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      Piece pc;
      pc.a = pts[i];
      pc.b = pts[i + 1];
      double d = geom::closestOnPiece(pc, p).distanceTo(p);
      if (d < bestD) {
        bestD = d;
        best = static_cast<int>(k);
      }
    }
  }
  return best;
}

// The extend flag is ignored. The result is the nearest point over all element lines and caps.
Status Mline::closestPointTo(const Point3& given, Point3& out, bool) const {
  assertRead();
  std::vector<Piece> ps;
  pieces(ps);
  if (ps.empty()) return Status::Degenerate;
  double best = 1e300;
  for (const Piece& p : ps) {
    Point3 q = geom::closestOnPiece(p, given);
    if (q.distanceTo(given) < best) {
      best = q.distanceTo(given);
      out = q;
    }
  }
  return Status::Ok;
}

Status Mline::getPlane(Plane& out) const {
  assertRead();
  out.origin = v_.empty() ? Point3() : v_[0];
  out.normal = normal_;
  return Status::Ok;
}

void Mline::setDatabaseDefaults(Database* db) {
  Entity::setDatabaseDefaults(db);
  // A style already in the target database is kept. Otherwise it is mapped by name to a style of
  // that database, falling back to the database's current multiline style.
  if (!db || (!style_.isNull() && style_.db == db)) return;
  std::string name;
  if (!style_.isNull() && host().isLive(style_.db))
    if (auto* st = dynamic_cast<MlineStyle*>(style_.db->peek(style_))) name = st->name_;
  ObjectId mapped = name.empty() ? ObjectId{} : db->mlineStyleId(name);
  style_ = mapped.isNull() ? db->cmlstyle() : mapped;
}

Status Mline::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Only uniformly scaled orthogonal transforms are taken, because the element offsets can only
  // scale uniformly through scale_.
  if (!m.isUniScaledOrtho()) return Status::NotApplicable;
  for (Point3& p : v_) p = m.apply(p);
  Vec3 n = m.applyVector(normal_);
  if (!n.isZero()) normal_ = n.normal();
  // A mirror reverses handedness. Flipping the normal makes normal × direction point to the
  // mirrored left side, so elements land on their mirror image.
  if (m.det() < 0) normal_ = -normal_;
  scale_ *= m.scale();
  return Status::Ok;
}

void Mline::pieces(std::vector<Piece>& out) const {
  auto offs = elementOffsets();
  if (offs.empty() || v_.size() < 2) return;
  std::vector<std::vector<Point3>> chains;
  for (double o : offs) chains.push_back(elementChain(o));
  for (const auto& c : chains)
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      Piece p;
      p.a = c[i];
      p.b = c[i + 1];
      out.push_back(p);
    }
  // Caps join the first element's ends to the last element's ends. They are only made for open
  // multilines with at least two elements, and each end can be suppressed separately.
  if (!closed_ && chains.size() > 1) {
    Piece cap;
    if (!noStartCaps_) {
      cap.a = chains.front().front();
      cap.b = chains.back().front();
      out.push_back(cap);
    }
    if (!noEndCaps_) {
      cap.a = chains.front().back();
      cap.b = chains.back().back();
      out.push_back(cap);
    }
  }
}

Status Mline::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  std::vector<Piece> ps;
  pieces(ps);
  for (const Piece& p : ps) {
    out.add(p.a);
    out.add(p.b);
  }
  // Vertices are added too, so the axis counts even when the style gives no elements.
  for (const Point3& p : v_) out.add(p);
  return out.isEmpty() ? Status::Degenerate : Status::Ok;
}

Matrix3d Mline::ecs() const { return Matrix3d::planeToWorld(normal_); }

void Mline::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  std::vector<Piece> ps;
  pieces(ps);
  // Each piece is drawn as its own two-point open polyline.
  for (const Piece& p : ps) ctx.polyline({p.a, p.b}, false);
}

}  // namespace cad
