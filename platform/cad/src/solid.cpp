// Solids: primitives, extrusions, sweeps, revolutions and transformation of
// the boundary representation; conversions from regions and curves.
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <set>

#include "cad/entities.h"
#include "internal.h"
#include "solid_body.h"

namespace cad {

QBCAD_DEFINE_CLASS(Solid3d, Entity, "3DSOLID")

namespace {

using Ring = std::vector<Point3>;

// Bodies of live solids, so that setBody accepts only real ones.
std::set<const SolidBody*>& liveBodies() {
  // A function-local static built on first use; it owns nothing and only records addresses, kept
  // in step by Solid3d's copy constructor, destructor and assign, so a body freed there stops
  // being accepted.
  static std::set<const SolidBody*> s;
  return s;
}

// Signed area of a ring in plane coordinates.
double signedArea(const std::vector<std::pair<double, double>>& r) {
  // Shoelace sum, positive for a counter-clockwise ring: the unit square (0,0),(1,0),(1,1),(0,1)
  // sums 0+1+1+0 = 2, halved to 1. The closing edge comes from the wrap-around index; an empty
  // ring gives 0.
  double a = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const auto& p = r[i];
    const auto& q = r[(i + 1) % r.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return a / 2;
}

// Even-odd crossing test along a ray towards +x: the unit square holds (0.5, 0.5), crossed only by
// its right edge. Edges with both ends on one side of y never divide, so horizontal edges cause no
// division by zero; an empty ring gives false; a point exactly on an edge may land either way.
bool inside(const std::vector<std::pair<double, double>>& ring, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    auto [xi, yi] = ring[i];
    auto [xj, yj] = ring[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Consecutive points closer than this are merged before building wires.
constexpr double kMergeTol = 1e-9;

// Drops each point within kMergeTol of the one kept before it, then trailing points that repeat
// the first, so an explicitly closed ring comes back open; a ring of one repeated point shrinks to
// a single point, which callers refuse by size.
Ring cleaned(const Ring& r) {
  Ring out;
  for (const Point3& p : r)
    if (out.empty() || !out.back().isEqualTo(p, kMergeTol)) out.push_back(p);
  while (out.size() > 1 && out.back().isEqualTo(out.front(), kMergeTol)) out.pop_back();
  return out;
}

TopoDS_Wire polygonWire(const Ring& r) {
  BRepBuilderAPI_MakePolygon poly;
  for (const Point3& p : r) poly.Add(occ::pnt(p));
  // Close adds the edge from the last point back to the first, so the ring passed in must not
  // repeat its first point.
  poly.Close();
  return poly.Wire();
}

// The ring moved inwards by d in its plane (outwards when negative), each
// corner along its bisector so that the sides stay parallel; empty when a
// side would turn round.
Ring insetRing(const Ring& r, const Vec3& normal, double d) {
  const std::size_t n = r.size();
  Ring out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point3& prev = r[(i + n - 1) % n];
    const Point3& cur = r[i];
    const Point3& next = r[(i + 1) % n];
    Vec3 e0 = (cur - prev).normal(), e1 = (next - cur).normal();
    // Inward normals of the two sides (the ring runs counter-clockwise).
    Vec3 n0 = normal.cross(e0), n1 = normal.cross(e1);
    // c = bis·n0 = 1 + n0·n1, and moving by bis·d/c puts the point exactly d from both side lines.
    // At a square's corner n0 = (0,1), n1 = (-1,0): bis = (-1,1), c = 1, and the corner moves d√2
    // along the diagonal.
    Vec3 bis = n0 + n1;
    double c = bis.dot(n0);
    // c near zero means n1 is nearly -n0, a side doubling straight back, where the bisector has no
    // length and the shift would be unbounded; the ring is refused.
    if (bis.isZero(1e-12) || c < 1e-9) return {};
    out[i] = cur + bis * (d / c);
  }
  // A side that reverses direction shows the inset went past its collapse: a 2 by 2 square inset
  // by 1 shrinks every side to zero length, dot 0, and gives the empty ring.
  for (std::size_t i = 0; i < n; ++i) {
    Vec3 before = r[(i + 1) % n] - r[i], after = out[(i + 1) % n] - out[i];
    if (before.dot(after) <= 0) return {};
  }
  return out;
}

// A ruled loft between a ring and its moved copy.
TopoDS_Shape loft(const Ring& bottom, const Ring& top) {
  // Both flags true: the result is closed into a solid and its side faces are ruled between
  // matching edges.
  BRepOffsetAPI_ThruSections thru(Standard_True, Standard_True);
  thru.AddWire(polygonWire(bottom));
  thru.AddWire(polygonWire(top));
  // The top ring is a point-for-point copy of the bottom, so vertex i already pairs with vertex i
  // and the wires' compatibility check is switched off.
  thru.CheckCompatibility(Standard_False);
  thru.Build();
  // Failure gives a null shape, which every caller tests with IsNull.
  if (!thru.IsDone()) return {};
  return thru.Shape();
}

// The closed wire swept along the spine into a solid; null on failure.
TopoDS_Shape sweptWire(const TopoDS_Wire& profile, const TopoDS_Wire& spine) {
  BRepOffsetAPI_MakePipeShell pipe(spine);
  pipe.Add(profile);
  // RightCorner sets how the pipe is joined at the spine's corners; MakeSolid then turns the swept
  // shell into a solid, and its false return counts as failure.
  pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
  pipe.Build();
  if (!pipe.IsDone() || !pipe.MakeSolid()) return {};
  TopoDS_Shape s = pipe.Shape();
  // A profile facing against the path gives an inside-out solid.
  if (occ::volumeOf(s) < 0) s.Reverse();
  return s;
}

}  // namespace

// Region internals --------------------------------------------------------------------------------

std::vector<detail::RegionAccess::Polygon> detail::RegionAccess::polygons(const Region& r) {
  std::vector<Polygon> out;
  for (const Region::Poly& p : r.polys_) {
    Polygon poly;
    for (const auto& ring : p.rings) {
      Ring w;
      // polys_ hold plane coordinates; each (x, y) is lifted to z = 0 and mapped through toWorld_,
      // so rings come back in world space in stored order, outer ring first.
      for (auto [x, y] : ring) w.push_back(r.toWorld_.apply({x, y, 0}));
      poly.push_back(w);
    }
    out.push_back(poly);
  }
  return out;
}

void detail::RegionAccess::assign(Region& r, const Matrix3d& toWorld, const std::vector<Ring>& rings) {
  using Flat = std::vector<std::pair<double, double>>;
  // Points are flattened through the inverse of toWorld and their z dropped, so rings must already
  // lie in the plane; a point off it is projected onto it without notice.
  Matrix3d back = toWorld.inverse();
  std::vector<Flat> flat;
  for (const Ring& w : rings) {
    Flat f;
    for (const Point3& p : w) {
      Point3 q = back.apply(p);
      f.push_back({q.x, q.y});
    }
    // Rings under three points or of zero area are discarded before nesting, so every kept ring
    // has a first vertex and a nonzero orientation.
    if (f.size() >= 3 && std::fabs(signedArea(f)) > 0) flat.push_back(f);
  }
  // Nesting depth: rings inside an odd number of others are holes of the
  // innermost ring that holds them.
  std::vector<int> depth(flat.size(), 0), parent(flat.size(), -1);
  // Each ring is tested by its first vertex against every other ring, so rings are taken not to
  // cross; depth counts its holders and parent is the holder of least area. Nested squares A ⊃ B ⊃
  // C give depths 0, 1, 2, with B's parent A and C's parent B.
  for (std::size_t i = 0; i < flat.size(); ++i)
    for (std::size_t j = 0; j < flat.size(); ++j)
      if (i != j && inside(flat[j], flat[i][0].first, flat[i][0].second)) {
        ++depth[i];
        if (parent[i] < 0 || std::fabs(signedArea(flat[j])) < std::fabs(signedArea(flat[parent[i]])))
          parent[i] = static_cast<int>(j);
      }
  r.polys_.clear();
  r.toWorld_ = toWorld;
  std::vector<int> slot(flat.size(), -1);
  // Even depths become outer rings turned counter-clockwise (positive area), and slot maps each to
  // its polygon; this pass must finish first, as a hole may come before its parent in the input.
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (depth[i] % 2 == 0) {
      Flat f = flat[i];
      if (signedArea(f) < 0) std::reverse(f.begin(), f.end());
      slot[i] = static_cast<int>(r.polys_.size());
      r.polys_.push_back({{f}});
    }
  // Odd depths become clockwise holes of their parent's polygon: in the example B is A's hole and
  // C a separate island. A hole whose parent did not become an outer ring is dropped.
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (depth[i] % 2 == 1 && parent[i] >= 0 && slot[parent[i]] >= 0) {
      Flat f = flat[i];
      if (signedArea(f) > 0) std::reverse(f.begin(), f.end());
      r.polys_[slot[parent[i]]].rings.push_back(f);
    }
}

// Conversions --------------------------------------------------------------------------------------

TopoDS_Shape occ::faceOf(const Region& region) {
  Plane pl;
  // A region without a plane gives the null shape, which every caller treats as invalid input.
  if (region.getPlane(pl) != Status::Ok) return {};
  Vec3 n = pl.normal.normal();
  gp_Pln plane(occ::pnt(pl.origin), occ::dir(n));
  Matrix3d back = detail::RegionAccess::toWorld(region).inverse();
  // Orientation is judged in the region's plane coordinates, not world ones: each copy is mapped
  // back through toWorld's inverse, and the world ring is reversed when its sign disagrees with
  // ccw (outer rings counter-clockwise, holes clockwise).
  auto orient = [&](Ring r, bool ccw) {
    std::vector<std::pair<double, double>> f;
    for (const Point3& p : r) {
      Point3 q = back.apply(p);
      f.push_back({q.x, q.y});
    }
    if ((signedArea(f) > 0) != ccw) std::reverse(r.begin(), r.end());
    return r;
  };
  std::vector<TopoDS_Face> faces;
  for (const auto& poly : detail::RegionAccess::polygons(region)) {
    if (poly.empty()) continue;
    Ring outer = cleaned(poly[0]);
    // An outer ring left under three distinct points skips the whole polygon, holes included; a
    // short hole is skipped alone.
    if (outer.size() < 3) continue;
    BRepBuilderAPI_MakeFace mf(plane, polygonWire(orient(outer, true)), Standard_True);
    for (std::size_t k = 1; k < poly.size(); ++k) {
      Ring hole = cleaned(poly[k]);
      if (hole.size() >= 3) mf.Add(polygonWire(orient(hole, false)));
    }
    if (mf.IsDone()) faces.push_back(mf.Face());
  }
  // Several polygons come back as a compound of separate faces, not fused: extrudeAlongPath walks
  // its faces, while extrude and revolve pass it whole.
  if (faces.empty()) return {};
  if (faces.size() == 1) return faces[0];
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const TopoDS_Face& f : faces) b.Add(c, f);
  return c;
}

namespace {

// A spline as the exact B-spline of its cubic pieces: each piece's Bezier
// points from the ends and end derivatives, joined with knots that are then
// thinned where the curve is smooth (it is C2 at its fit points).
TopoDS_Shape splineEdge(const Spline& sp) {
  // Only splines with at least two fit points are converted; each fit point's parameter is read
  // back from the spline, and the ends are set to the exact start and end parameters so the
  // B-spline spans the spline's whole range.
  std::vector<Point3> fit = sp.fitPoints();
  if (fit.size() < 2) return {};
  double start, end;
  if (sp.startParam(start) != Status::Ok || sp.endParam(end) != Status::Ok) return {};
  std::vector<double> params;
  for (const Point3& f : fit) {
    double t = 0;
    if (sp.paramAtPoint(f, t) != Status::Ok) return {};
    params.push_back(t);
  }
  params.front() = start;
  params.back() = end;
  // One cubic piece per span between fit points: the first contributes four poles, each later one
  // three, sharing its start with the previous end. Three fit points give 2 segments, 7 poles and
  // multiplicities 4, 3, 4, whose sum 11 is poles + degree + 1.
  const int segments = static_cast<int>(fit.size()) - 1;
  TColgp_Array1OfPnt poles(1, 3 * segments + 1);
  TColStd_Array1OfReal knots(1, segments + 1);
  TColStd_Array1OfInteger mults(1, segments + 1);
  int k = 1;
  for (int i = 0; i < segments; ++i) {
    double h = params[i + 1] - params[i];
    // Parameters must strictly increase; a repeated or reversed one refuses the spline.
    if (!(h > 0)) return {};
    Vec3 d0, d1;
    sp.firstDeriv(params[i], d0);
    sp.firstDeriv(params[i + 1], d1);
    if (i == 0) poles.SetValue(k++, occ::pnt(fit[0]));
    // Hermite to Bezier: the inner poles sit a third of the span along the end derivatives, which
    // are per unit parameter, hence the factor h/3.
    poles.SetValue(k++, occ::pnt(fit[i] + d0 * (h / 3)));
    poles.SetValue(k++, occ::pnt(fit[i + 1] - d1 * (h / 3)));
    poles.SetValue(k++, occ::pnt(fit[i + 1]));
  }
  for (int i = 0; i <= segments; ++i) {
    knots.SetValue(i + 1, params[i]);
    // Interior multiplicity 3 equals the degree, so the pieces join only by position and each is
    // reproduced exactly.
    mults.SetValue(i + 1, i == 0 || i == segments ? 4 : 3);
  }
  Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots, mults, 3);
  // Each interior knot is asked to drop to multiplicity 1 within 1e-9; where the pieces are not
  // that smooth the removal fails, its result is ignored and the knot stays.
  for (int i = segments; i >= 2; --i) curve->RemoveKnot(i, 1, 1e-9);
  BRepBuilderAPI_MakeEdge me(curve);
  if (!me.IsDone()) return {};
  return BRepBuilderAPI_MakeWire(me.Edge()).Wire();
}

// An ellipse or elliptic arc as the exact conic.
TopoDS_Shape ellipseEdge(const Ellipse& el) {
  Vec3 major = el.majorAxis(), n = el.normal();
  // The minor radius follows from the stored ratio; a zero major axis or ratio gives no edge.
  double a = major.length(), b = a * el.radiusRatio();
  if (!(a > 0) || !(b > 0)) return {};
  gp_Elips e(gp_Ax2(occ::pnt(el.center()), occ::dir(n.normal()), occ::dir(major.normal())), a, b);
  double t0 = 0, t1 = 0;
  el.startParam(t0);
  el.endParam(t1);
  // The arc runs counter-clockwise from t0: start 3π/2 and end π/2 become 3π/2 to 5π/2, half the
  // ellipse. Equal parameters, including both left at 0 when unread, add a full turn and give the
  // whole ellipse.
  if (t1 <= t0) t1 += 2 * kPi;
  BRepBuilderAPI_MakeEdge me = t1 - t0 >= 2 * kPi - 1e-12 ? BRepBuilderAPI_MakeEdge(e)
                                                           : BRepBuilderAPI_MakeEdge(e, t0, t1);
  if (!me.IsDone()) return {};
  return BRepBuilderAPI_MakeWire(me.Edge()).Wire();
}

}  // namespace

TopoDS_Shape occ::wireOf(const Entity& curve) {
  // Smooth curves as their exact geometry; the rest by their pieces
  // (segments and circular arcs, exact for lines, arcs and polylines).
  if (auto* sp = dynamic_cast<const Spline*>(&curve)) return splineEdge(*sp);
  if (auto* el = dynamic_cast<const Ellipse*>(&curve)) return ellipseEdge(*el);
  // Every other curve is built from its pieces; a curve with none gives the null shape.
  std::vector<Entity::Piece> pieces;
  curve.pieces(pieces);
  if (pieces.empty()) return {};
  BRepBuilderAPI_MakeWire wire;
  TopoDS_Vertex first, last;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Entity::Piece& p = pieces[i];
    bool fullCircle = p.kind == Entity::Piece::Arc && p.endAngle - p.startAngle >= 2 * kPi - 1e-9;
    // Zero-length segments are skipped so they make no degenerate edge.
    if (p.kind == Entity::Piece::Segment && p.a.isEqualTo(p.b, kMergeTol)) continue;
    // Each piece starts on the vertex the previous piece ended on, so edges share vertices and the
    // wire is connected topologically, not just by position.
    TopoDS_Vertex v0 = last.IsNull() ? BRepBuilderAPI_MakeVertex(occ::pnt(p.a)).Vertex() : last;
    if (first.IsNull()) first = v0;
    // The last of two or more pieces, ending within 1e-7 of the first start, reuses the first
    // vertex and closes the wire; a full circle starts and ends on one vertex.
    bool closes = i + 1 == pieces.size() && i > 0 && p.b.isEqualTo(pieces[0].a, 1e-7);
    TopoDS_Vertex v1 = fullCircle ? v0 : closes ? first : BRepBuilderAPI_MakeVertex(occ::pnt(p.b)).Vertex();
    TopoDS_Edge edge;
    if (p.kind == Entity::Piece::Segment) {
      BRepBuilderAPI_MakeEdge me(v0, v1);
      if (!me.IsDone()) return {};
      edge = me.Edge();
    } else {
      gp_Circ circ(gp_Ax2(occ::pnt(p.center), occ::dir(p.normal.normal()), occ::dir(p.xAxis.normal())), p.radius);
      // A full circle is made from the circle alone; a partial arc runs between its two vertices,
      // counter-clockwise about the piece's normal from its x axis.
      BRepBuilderAPI_MakeEdge me = fullCircle ? BRepBuilderAPI_MakeEdge(circ)
                                              : BRepBuilderAPI_MakeEdge(circ, v0, v1);
      if (!me.IsDone()) return {};
      edge = me.Edge();
    }
    wire.Add(edge);
    // An edge that does not connect leaves the builder not done, and the whole wire is refused.
    if (!wire.IsDone()) return {};
    last = v1;
  }
  if (!wire.IsDone()) return {};
  return wire.Wire();
}

bool occ::transformed(const TopoDS_Shape& in, const Matrix3d& m, TopoDS_Shape& out) {
  // A singular matrix would flatten the shape, so it is refused and out is left untouched.
  if (m.isSingular(1e-14)) return false;
  const auto& a = m.m;
  // Rotations, uniform scales and translations go through gp_Trsf, built from the matrix's top
  // three rows; Standard_True asks for a copy of the shape.
  if (m.isUniScaledOrtho()) {
    gp_Trsf t;
    t.SetValues(a[0][0], a[0][1], a[0][2], a[0][3], a[1][0], a[1][1], a[1][2], a[1][3], a[2][0],
                a[2][1], a[2][2], a[2][3]);
    BRepBuilderAPI_Transform tr(in, t, Standard_True);
    if (!tr.IsDone()) return false;
    out = tr.Shape();
    return true;
  }
  // Any other non-singular matrix, such as a non-uniform scale or a shear, goes through the
  // general transform, built from its 3 by 3 linear part and its translation column.
  gp_GTrsf g(gp_Mat(a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2]),
             gp_XYZ(a[0][3], a[1][3], a[2][3]));
  BRepBuilderAPI_GTransform tr(in, g, Standard_True);
  if (!tr.IsDone()) return false;
  out = tr.Shape();
  return true;
}

// Solid3d -------------------------------------------------------------------------------------------

Solid3d::Solid3d() = default;

// The body is copied, never shared, and the copy's address registered, so each solid frees and
// unregisters only its own body; the change count carries over.
Solid3d::Solid3d(const Solid3d& o) : Entity(o), changes_(o.changes_) {
  if (o.body_) {
    body_ = std::make_unique<SolidBody>(*o.body_);
    liveBodies().insert(body_.get());
  }
}

Solid3d::~Solid3d() {
  // Unregistering lets setBody refuse a pointer to this solid's body once it is destroyed.
  if (body_) liveBodies().erase(body_.get());
}

Status Solid3d::assign(SolidBody&& b) {
  // The old body leaves the registry before it is freed; a null shape leaves the solid empty yet
  // still returns Ok, and every call, empty or not, adds one to the change count.
  if (body_) liveBodies().erase(body_.get());
  body_.reset();
  if (!b.shape.IsNull()) {
    body_ = std::make_unique<SolidBody>(std::move(b));
    liveBodies().insert(body_.get());
  }
  ++changes_;
  return Status::Ok;
}

bool Solid3d::isNull() const {
  assertRead();
  return !body_;
}

int Solid3d::numChanges() const {
  assertRead();
  return changes_;
}

// The opaque pointer stays owned by this solid; the next assign or the destructor frees it and
// takes it out of the registry.
const void* Solid3d::body() const {
  assertRead();
  return body_.get();
}

Status Solid3d::setBody(const void* body) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  auto* b = static_cast<const SolidBody*>(body);
  // Only addresses found in the registry are accepted, so a null, stale or unrelated pointer is
  // refused instead of being read.
  if (!b || !liveBodies().count(b)) return Status::InvalidInput;
  // Setting a solid's own body changes nothing and is not counted as a change.
  if (b == body_.get()) return Status::Ok;
  // The source belongs to another live solid, so it is copied and the copy moved in.
  SolidBody copy = *b;
  return assign(std::move(copy));
}

Status Solid3d::createBox(double x, double y, double z) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The comparisons also reject NaN; the product catches infinities and overflow, so sizes 1e200,
  // 1e200, 1 give an infinite volume and are refused.
  if (!(x > 0 && y > 0 && z > 0) || !std::isfinite(x * y * z)) return Status::InvalidInput;
  return guarded([&] {
    // Centred on the origin: the corner sits at minus half of each size.
    return SolidBody::assign(*this, BRepPrimAPI_MakeBox(gp_Pnt(-x / 2, -y / 2, -z / 2), x, y, z).Shape());
  });
}

Status Solid3d::createWedge(double x, double y, double z) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!(x > 0 && y > 0 && z > 0) || !std::isfinite(x * y * z)) return Status::InvalidInput;
  return guarded([&] {
    // A right triangle in the plane y = -y/2 with its right angle at x = -x/2, z = -z/2; swept by
    // y along +y it gives a wedge with its box centred on the origin, sloping from the top of the
    // -x end down to the +x edge.
    Ring tri{{-x / 2, -y / 2, -z / 2}, {x / 2, -y / 2, -z / 2}, {-x / 2, -y / 2, z / 2}};
    BRepBuilderAPI_MakeFace face(polygonWire(tri), Standard_True);
    if (!face.IsDone()) return Status::InvalidInput;
    return SolidBody::assign(*this, BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, y, 0)).Shape());
  });
}

Status Solid3d::createFrustum(double h, double rx, double ry, double top) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // top may be 0, giving a point at the top; NaN fails the comparisons and the sum catches any
  // infinity.
  if (!(h > 0 && rx > 0 && ry > 0 && top >= 0) || !std::isfinite(h + rx + ry + top))
    return Status::InvalidInput;
  return guarded([&] {
    gp_Ax2 axis(gp_Pnt(0, 0, -h / 2), gp_Dir(0, 0, 1));
    TopoDS_Shape shape;
    // Radii equal within a relative 1e-12 make a circular base: a cylinder when top also equals
    // rx, otherwise a cone; the axis starts at z = -h/2 so the solid is centred in height.
    if (std::fabs(ry - rx) <= 1e-12 * rx) {
      shape = std::fabs(top - rx) <= 1e-12 * rx ? BRepPrimAPI_MakeCylinder(axis, rx, h).Shape()
                                                 : BRepPrimAPI_MakeCone(axis, rx, top, h).Shape();
    } else {
      // Elliptic: a ruled loft from the base ellipse to the top one (its
      // scaled copy) or to the apex; the generators are straight lines.
      auto ellipse = [&](double z, double a, double b) {
        // gp_Elips takes the major radius first, so the x axis is turned to y when b is larger:
        // ellipse(z, 2, 4) has its major radius 4 along y.
        gp_Ax2 ax(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1), a >= b ? gp_Dir(1, 0, 0) : gp_Dir(0, 1, 0));
        gp_Elips e(ax, std::max(a, b), std::min(a, b));
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(e).Edge()).Wire();
      };
      BRepOffsetAPI_ThruSections thru(Standard_True, Standard_True);
      thru.AddWire(ellipse(-h / 2, rx, ry));
      // The top keeps the base's proportions: rx 4, ry 2, top 2 give a 2 by 1 top ellipse; top 0
      // lofts to an apex vertex instead.
      if (top > 0) thru.AddWire(ellipse(h / 2, top, top * ry / rx));
      else thru.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, h / 2)).Vertex());
      thru.Build();
      if (!thru.IsDone()) return Status::InvalidInput;
      shape = thru.Shape();
    }
    return SolidBody::assign(*this, shape);
  });
}

Status Solid3d::createSphere(double r) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!(r > 0) || !std::isfinite(r)) return Status::InvalidInput;
  return guarded([&] { return SolidBody::assign(*this, BRepPrimAPI_MakeSphere(r).Shape()); });
}

Status Solid3d::createTorus(double R, double r) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A tube thicker than its ring would cut through itself.
  if (!(R > 0 && r > 0 && r < R) || !std::isfinite(R)) return Status::InvalidInput;
  return guarded([&] { return SolidBody::assign(*this, BRepPrimAPI_MakeTorus(R, r).Shape()); });
}

Status Solid3d::extrude(const Region& profile, double height, double taper) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The taper must stay below a quarter turn, where its tangent grows without bound; height may be
  // negative, extruding against the normal.
  if (profile.isNull() || height == 0 || !std::isfinite(height) || !std::isfinite(taper) ||
      std::fabs(taper) >= kPi / 2)
    return Status::InvalidInput;
  return guarded([&] {
    TopoDS_Shape face = occ::faceOf(profile);
    if (face.IsNull()) return Status::InvalidInput;
    Vec3 n = profile.normal();
    Vec3 up = n * height;
    // A taper under 1e-12 gives a straight prism of the whole face or compound along height times
    // the normal.
    if (std::fabs(taper) < 1e-12)
      return SolidBody::assign(*this, BRepPrimAPI_MakePrism(face, occ::vec(up)).Shape());
    // Tapered: each outer ring lofted to its copy moved inwards by
    // |height| tan(taper) at the top, minus the holes lofted alike (they
    // grow as the outline shrinks).
    double d = std::fabs(height) * std::tan(taper);
    // d is the top's inset: height 10 and taper π/4 give d = 10, so a 30 by 30 outline ends 10 by
    // 10 at the top, and a negative taper grows it. Each polygon's body goes into the compound
    // separately, not fused.
    TopoDS_Compound all;
    BRep_Builder b;
    b.MakeCompound(all);
    for (const auto& poly : detail::RegionAccess::polygons(profile)) {
      TopoDS_Shape body;
      for (std::size_t k = 0; k < poly.size(); ++k) {
        Ring r = cleaned(poly[k]);
        if (r.size() < 3) continue;
        // Counter-clockwise about the normal for the inset.
        Vec3 area;
        // The sum of cross products is twice the ring's vector area, whatever the origin; when it
        // opposes n the ring runs clockwise about n.
        for (std::size_t i = 0; i < r.size(); ++i) area += r[i].cross(r[(i + 1) % r.size()]);
        if (area.dot(n) < 0) std::reverse(r.begin(), r.end());
        // Outer rings shrink by d, holes by -d so they widen; an inset that collapses any side
        // refuses the whole extrusion.
        Ring top = insetRing(r, n, k == 0 ? d : -d);
        // Each refusal here returns before SolidBody::assign is reached.
        if (top.empty()) return Status::InvalidInput;
        for (Point3& p : top) p += up;
        TopoDS_Shape piece = loft(r, top);
        if (piece.IsNull()) return Status::InvalidInput;
        if (k == 0) {
          body = piece;
        } else {
          // Each hole's loft is subtracted from the outer body; a failed or erroring cut refuses
          // the extrusion.
          BRepAlgoAPI_Cut cut(body, piece);
          if (!cut.IsDone() || cut.HasErrors()) return Status::InvalidInput;
          body = cut.Shape();
        }
      }
      if (!body.IsNull()) b.Add(all, body);
    }
    return SolidBody::assign(*this, all);
  });
}

Status Solid3d::extrudeAlongPath(const Region& profile, const Curve& path, double taper) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Tapered sweeps are not built: any nonzero taper is invalid input.
  if (profile.isNull() || taper != 0) return Status::InvalidInput;
  return guarded([&] {
    TopoDS_Shape face = occ::faceOf(profile);
    TopoDS_Shape spine = occ::wireOf(path);
    if (face.IsNull() || spine.IsNull()) return Status::InvalidInput;
    // Each face: its outer wire swept into a solid, less its holes swept
    // alike; corners of the path are mitred.
    TopoDS_Compound all;
    BRep_Builder b;
    b.MakeCompound(all);
    // face may be one face or a compound of several; the explorer visits each, and the same path
    // serves as the spine of every sweep, wireOf having returned a wire.
    for (TopExp_Explorer fe(face, TopAbs_FACE); fe.More(); fe.Next()) {
      const TopoDS_Face& f = TopoDS::Face(fe.Current());
      TopoDS_Wire outer = BRepTools::OuterWire(f);
      TopoDS_Shape body = sweptWire(outer, TopoDS::Wire(spine));
      if (body.IsNull()) return Status::InvalidInput;
      for (TopExp_Explorer we(f, TopAbs_WIRE); we.More(); we.Next()) {
        // Every other wire of the face is a hole, swept the same way and cut out.
        if (we.Current().IsSame(outer)) continue;
        TopoDS_Shape hole = sweptWire(TopoDS::Wire(we.Current()), TopoDS::Wire(spine));
        if (hole.IsNull()) return Status::InvalidInput;
        BRepAlgoAPI_Cut cut(body, hole);
        if (!cut.IsDone() || cut.HasErrors()) return Status::InvalidInput;
        body = cut.Shape();
      }
      b.Add(all, body);
    }
    // A path in the profile's plane sweeps a body of no volume, which the
    // kernel still builds: it is refused (Degenerate) and the solid keeps
    // what it held, so a sweep that made nothing never reports success.
    double area = 0, length = 0;
    if (profile.area(area) != Status::Ok || path.length(length) != Status::Ok) return Status::InvalidInput;
    const double volume = occ::volumeOf(all);
    // For area 4 and length 10 the volume must exceed 4e-8; a NaN or infinite volume also counts
    // as degenerate.
    if (!std::isfinite(volume) || !(volume > 1e-9 * area * length)) return Status::Degenerate;
    return SolidBody::assign(*this, all);
  });
}

Status Solid3d::revolve(const Region& profile, const Point3& axisPoint, const Vec3& axisDir, double angle) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A zero axis direction gives no line to turn about and is refused.
  if (profile.isNull() || axisDir.isZero() || angle == 0 || !std::isfinite(angle)) return Status::InvalidInput;
  return guarded([&] {
    TopoDS_Shape face = occ::faceOf(profile);
    if (face.IsNull()) return Status::InvalidInput;
    gp_Ax1 axis(occ::pnt(axisPoint), occ::dir(axisDir.normal()));
    // Any turn of at least 2π in size, of either sign, makes the closed full revolution; smaller
    // ones turn by angle, its sign giving the direction about axisDir.
    TopoDS_Shape shape = std::fabs(angle) >= 2 * kPi - 1e-12
                             ? BRepPrimAPI_MakeRevol(face, axis).Shape()
                             : BRepPrimAPI_MakeRevol(face, axis, angle).Shape();
    return SolidBody::assign(*this, shape);
  });
}

Status Solid3d::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // An empty solid has nothing to move and returns Ok at once without touching the solid.
  if (!body_) return Status::Ok;
  return guarded([&] {
    TopoDS_Shape out;
    // A singular matrix or a failed transform is invalid input, returned before the body is
    // replaced.
    if (!occ::transformed(body_->shape, m, out)) return Status::InvalidInput;
    return SolidBody::assign(*this, out);
  });
}

}  // namespace cad
