// Solids: booleans, interference, sections, slices, offsets, cleaning and
// imprinting on the boundary representation.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "internal.h"
#include "solid_body.h"

namespace cad {

namespace {

// Volumes below this share of the operands' are numerical dust.
constexpr double kDust = 1e-9;

// True when the shape holds at least one solid at any depth; offsetBody uses it to tell a solid
// result from one made only of shells.
bool hasSolid(const TopoDS_Shape& s) { return TopExp_Explorer(s, TopAbs_SOLID).More(); }

// The shape's solids only (a boolean may leave faces or edges of contact).
TopoDS_Shape solidsOf(const TopoDS_Shape& s) {
  // A null input stays null, and a lone solid passes through as it is.
  if (s.IsNull()) return {};
  if (s.ShapeType() == TopAbs_SOLID) return s;
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  int n = 0;
  // Gathers every solid at any depth, so faces, edges or shells that a boolean leaves behind are
  // dropped.
  for (TopExp_Explorer e(s, TopAbs_SOLID); e.More(); e.Next(), ++n) b.Add(c, e.Current());
  // No solid at all gives a null shape, which callers read as nothing left; a single solid comes
  // back bare rather than as a compound of one.
  if (n == 0) return {};
  if (n == 1) return TopExp_Explorer(c, TopAbs_SOLID).Current();
  return c;
}

// Diagonal of the bounding box, or 0 for an empty box; a 3 x 4 x 0 box gives 5.
double sizeOf(const TopoDS_Shape& s) {
  Bnd_Box box;
  BRepBndLib::Add(s, box);
  if (box.IsVoid()) return 0;
  return std::sqrt(box.SquareExtent());
}

// A square face in the plane, large enough to cross the whole shape.
TopoDS_Face planeFace(const Plane& plane, const TopoDS_Shape& s) {
  Bnd_Box box;
  BRepBndLib::Add(s, box);
  gp_Pnt c = box.CornerMin().XYZ().Added(box.CornerMax().XYZ()) * 0.5;
  // Half-width of the square around the plane origin: the diagonal, plus the origin's distance
  // from the box centre, plus 1. This covers the shape's whole projection; a diagonal of 10 with
  // the origin 5 from the centre gives 16.
  double reach = sizeOf(s) + occ::pnt(plane.origin).Distance(c) + 1;
  // The normal is normalised here; callers reject a zero normal before they get this far.
  gp_Pln pln(occ::pnt(plane.origin), occ::dir(plane.normal.normal()));
  return BRepBuilderAPI_MakeFace(pln, -reach, reach, -reach, reach).Face();
}

// A wire as a ring of points in its order.
std::vector<Point3> ringOf(const TopoDS_Wire& w, const TopoDS_Face& f, double deflection) {
  std::vector<Point3> ring;
  // Walking with the face gives the edges in connected order, each with its orientation in the
  // wire.
  for (BRepTools_WireExplorer ex(w, f); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = ex.Current();
    BRepAdaptor_Curve c(e);
    GCPnts_QuasiUniformDeflection d(c, deflection);
    // An edge that the sampler cannot split into at least two points adds nothing to the ring.
    if (!d.IsDone() || d.NbPoints() < 2) continue;
    std::vector<Point3> pts;
    for (int i = 1; i <= d.NbPoints(); ++i) pts.push_back(occ::point(d.Value(i)));
    // A reversed edge runs against its curve's parameter, so its points are flipped to follow the
    // wire's direction.
    if (ex.Orientation() == TopAbs_REVERSED) std::reverse(pts.begin(), pts.end());
    // Because the last point is dropped, a closed square of four two-point edges gives four
    // points, with no repeated corner.
    pts.pop_back();  // the next edge starts there
    ring.insert(ring.end(), pts.begin(), pts.end());
  }
  return ring;
}

}  // namespace

Status Solid3d::booleanOper(int op, Solid3d& other) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A solid cannot be combined with itself, and op must lie in the Unite to Subtract range.
  if (&other == this || op < Unite || op > Subtract) return Status::InvalidInput;
  if (Status s = other.assertWrite(); s != Status::Ok) return s;
  // An empty other makes an intersection empty; uniting or subtracting it leaves this solid
  // unchanged.
  if (!other.body_) return op == Intersect ? SolidBody::assign(*this, {}) : Status::Ok;
  // With this solid empty, only a union changes anything: the other's body moves here and the
  // other is emptied. Intersect and subtract leave both solids as they are.
  if (!body_) {
    if (op == Unite) {
      SolidBody b = *other.body_;
      assign(std::move(b));
      SolidBody::assign(other, {});
    }
    return Status::Ok;
  }
  // Any kernel exception inside turns into InvalidInput, and both bodies stay as they were.
  return guarded([&] {
    const TopoDS_Shape &a = body_->shape, &b = other.body_->shape;
    TopoDS_Shape result;
    if (op == Unite) {
      BRepAlgoAPI_Fuse f(a, b);
      if (!f.IsDone() || f.HasErrors()) return Status::InvalidInput;
      result = f.Shape();
    } else if (op == Intersect) {
      BRepAlgoAPI_Common f(a, b);
      if (!f.IsDone() || f.HasErrors()) return Status::InvalidInput;
      result = f.Shape();
    } else {
      BRepAlgoAPI_Cut f(a, b);
      if (!f.IsDone() || f.HasErrors()) return Status::InvalidInput;
      result = f.Shape();
    }
    // Only the solids of the result are kept, so a result with no volume, such as a touching
    // intersection, leaves this solid empty.
    SolidBody::assign(*this, solidsOf(result));
    // On success the other solid is used up and emptied, and its status is what the call returns.
    return SolidBody::assign(other, {});
  });
}

Status Solid3d::checkInterference(const Solid3d& other, bool& interferes,
                                  std::unique_ptr<Solid3d>* common) const {
  assertRead();
  // Outputs are reset first, so every early return reports no interference and no common solid.
  interferes = false;
  if (common) common->reset();
  if (!body_ || !other.body_) return Status::Ok;
  return guarded([&] {
    BRepAlgoAPI_Common f(body_->shape, other.body_->shape);
    if (!f.IsDone() || f.HasErrors()) return Status::InvalidInput;
    TopoDS_Shape shared = solidsOf(f.Shape());
    // Solids that only touch at faces or edges share no solid, so they do not interfere.
    if (shared.IsNull()) return Status::Ok;
    double v = occ::volumeOf(shared);
    // The threshold scales with the smaller volume: if it is 1000, the common part must exceed
    // 1e-6.
    double ref = std::min(occ::volumeOf(body_->shape), occ::volumeOf(other.body_->shape));
    interferes = v > kDust * ref;
    // A common solid is built only when the caller asked for one and the solids interfere.
    if (interferes && common) {
      auto s = std::make_unique<Solid3d>();
      SolidBody::assign(*s, shared);
      *common = std::move(s);
    }
    return Status::Ok;
  });
}

Status Solid3d::getSection(const Plane& plane, std::unique_ptr<Region>& out) const {
  assertRead();
  out.reset();
  if (!body_ || plane.normal.isZero()) return Status::InvalidInput;
  return guarded([&] {
    // The common part of the body and a large planar face is the cross-section, as faces in the
    // plane.
    TopoDS_Face cutter = planeFace(plane, body_->shape);
    BRepAlgoAPI_Common f(body_->shape, cutter);
    if (!f.IsDone() || f.HasErrors()) return Status::InvalidInput;
    // Regions keep their outlines within 1e-4 of the true curves.
    double deflection = std::min(1e-4, occ::defaultDeflection(body_->shape));
    std::vector<std::vector<Point3>> rings;
    for (TopExp_Explorer fe(f.Shape(), TopAbs_FACE); fe.More(); fe.Next()) {
      const TopoDS_Face& face = TopoDS::Face(fe.Current());
      // Each wire of each face becomes one ring, so holes arrive as rings of their own.
      for (TopExp_Explorer we(face, TopAbs_WIRE); we.More(); we.Next()) {
        std::vector<Point3> r = ringOf(TopoDS::Wire(we.Current()), face, deflection);
        // Rings of fewer than three points enclose no area and are dropped.
        if (r.size() >= 3) rings.push_back(r);
      }
    }
    if (rings.empty()) return Status::InvalidInput;
    auto region = std::make_unique<Region>();
    // The rings are in world coordinates, and the plane's normal and origin give the region its
    // frame.
    detail::RegionAccess::assign(*region, Matrix3d::planeToWorld(plane.normal.normal(), plane.origin), rings);
    if (region->isNull()) return Status::InvalidInput;
    out = std::move(region);
    return Status::Ok;
  });
}

Status Solid3d::getSlice(const Plane& plane, std::unique_ptr<Solid3d>* negativeHalf) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (negativeHalf) negativeHalf->reset();
  if (!body_ || plane.normal.isZero()) return Status::InvalidInput;
  return guarded([&] {
    TopoDS_Face cutter = planeFace(plane, body_->shape);
    // A point one unit along the normal marks the side of the half-space that is kept.
    gp_Pnt inside = occ::pnt(plane.origin + plane.normal.normal());
    TopoDS_Solid half = BRepPrimAPI_MakeHalfSpace(cutter, inside).Solid();
    // The Common keeps the part on the normal's side, and the Cut gives the part on the other
    // side.
    BRepAlgoAPI_Common keep(body_->shape, half);
    BRepAlgoAPI_Cut rest(body_->shape, half);
    if (!keep.IsDone() || keep.HasErrors() || !rest.IsDone() || rest.HasErrors())
      return Status::InvalidInput;
    TopoDS_Shape kept = solidsOf(keep.Shape()), other = solidsOf(rest.Shape());
    // A plane that misses the solid slices nothing.
    if (kept.IsNull() || other.IsNull()) return Status::InvalidInput;
    // The part on the other side is handed back only on request; otherwise it is discarded.
    if (negativeHalf) {
      auto s = std::make_unique<Solid3d>();
      SolidBody::assign(*s, other);
      *negativeHalf = std::move(s);
    }
    return SolidBody::assign(*this, kept);
  });
}

Status Solid3d::offsetBody(double distance) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A NaN or infinite distance is rejected, and a zero distance changes nothing.
  if (!body_ || !std::isfinite(distance)) return Status::InvalidInput;
  if (distance == 0) return Status::Ok;
  return guarded([&] {
    BRepOffsetAPI_MakeOffsetShape off;
    // Offset faces are joined by intersecting them, with a tolerance of 1e-7.
    off.PerformByJoin(body_->shape, distance, 1e-7, BRepOffset_Skin, Standard_False, Standard_False,
                      GeomAbs_Intersection);
    if (!off.IsDone()) return Status::InvalidInput;
    TopoDS_Shape result = off.Shape();
    if (!hasSolid(result)) {
      // The offset of a solid may come back as its closed shell.
      BRepBuilderAPI_MakeSolid ms;
      // Every shell of the result is gathered into one solid.
      for (TopExp_Explorer e(result, TopAbs_SHELL); e.More(); e.Next()) ms.Add(TopoDS::Shell(e.Current()));
      if (!ms.IsDone()) return Status::InvalidInput;
      result = ms.Solid();
    }
    result = solidsOf(result);
    // An offset with no positive volume is rejected, and the body stays as it was.
    if (result.IsNull() || occ::volumeOf(result) <= 0) return Status::InvalidInput;
    return SolidBody::assign(*this, result);
  });
}

Status Solid3d::cleanBody() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!body_) return Status::InvalidInput;
  return guarded([&] {
    // The three flags unify edges and faces that lie on one underlying curve or surface, and join
    // B-spline pieces.
    ShapeUpgrade_UnifySameDomain unify(body_->shape, Standard_True, Standard_True, Standard_True);
    unify.Build();
    // The unified shape is assigned as it is, without being narrowed to its solids.
    return SolidBody::assign(*this, unify.Shape());
  });
}

Status Solid3d::imprintEntity(const Entity& curve) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!body_) return Status::InvalidInput;
  return guarded([&] {
    TopoDS_Shape tool = occ::wireOf(curve);
    // A null wire means the curve's pieces do not join.
    if (tool.IsNull()) return Status::InvalidInput;
    // The curve must touch the body.
    BRepAlgoAPI_Section touch(body_->shape, tool);
    // A section with no vertex means the curve misses the body, so there is nothing to imprint.
    if (!touch.IsDone() || touch.HasErrors() || !TopExp_Explorer(touch.Shape(), TopAbs_VERTEX).More())
      return Status::InvalidInput;
    // Splitting the body with the wire as tool divides the faces it crosses along the curve, and
    // the solid stays whole.
    BRepAlgoAPI_Splitter split;
    TopTools_ListOfShape args, tools;
    args.Append(body_->shape);
    tools.Append(tool);
    split.SetArguments(args);
    split.SetTools(tools);
    split.Build();
    if (!split.IsDone() || split.HasErrors()) return Status::InvalidInput;
    // Only the solids of the split are kept; a split that yields none is a failure.
    TopoDS_Shape result = solidsOf(split.Shape());
    if (result.IsNull()) return Status::InvalidInput;
    return SolidBody::assign(*this, result);
  });
}

}  // namespace cad
