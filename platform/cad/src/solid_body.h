#pragma once
// The boundary representation behind Solid3d and the conversions between the
// host's geometry and the modelling kernel's; only the solid sources include
// this (it brings in OpenCASCADE).
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <utility>
#include <vector>

#include "cad/hatch.h"
#include "region_access.h"

namespace cad {

struct SolidBody {
  TopoDS_Shape shape;  // a solid or a compound of solids

  // Gives the solid a new body (an empty shape empties it).
  static Status assign(Solid3d& s, TopoDS_Shape shape) {
    SolidBody b;
    b.shape = std::move(shape);
    return s.assign(std::move(b));
  }
  static const TopoDS_Shape* of(const Solid3d& s) { return s.body_ ? &s.body_->shape : nullptr; }
};


namespace occ {
inline gp_Pnt pnt(const Point3& p) { return gp_Pnt(p.x, p.y, p.z); }
inline gp_Vec vec(const Vec3& v) { return gp_Vec(v.x, v.y, v.z); }
inline gp_Dir dir(const Vec3& v) { return gp_Dir(v.x, v.y, v.z); }
inline Point3 point(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
inline Vec3 vector(const gp_XYZ& v) { return {v.X(), v.Y(), v.Z()}; }

// The region's areas as planar faces (a compound when several); a null
// shape when the region is empty.
TopoDS_Shape faceOf(const Region& r);
// The curve's outline (segments and circular arcs) as one wire; null when
// the pieces do not join.
TopoDS_Shape wireOf(const Entity& curve);
// The matrix as a transformation; false when it is singular.
bool transformed(const TopoDS_Shape& in, const Matrix3d& m, TopoDS_Shape& out);
// Volume of the shape's solids.
double volumeOf(const TopoDS_Shape& s);
// Edges of the shape as chains of points (within the deflection).
void edgeChains(const TopoDS_Shape& s, std::vector<std::vector<Point3>>& out, double deflection);
// A tenth of a percent of the shape's size (for tessellation).
double defaultDeflection(const TopoDS_Shape& s);
}  // namespace occ

// Runs a kernel operation; the kernel's failures (OpenCASCADE throws
// Standard_Failure and its kin) become InvalidInput.
template <class F>
Status guarded(F&& f) {
  try {
    return f();
  } catch (...) {
    return Status::InvalidInput;
  }
}

}  // namespace cad
