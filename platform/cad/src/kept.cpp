// Plain 2-D fills (SOLID, TRACE) and entities kept as their DXF groups.
#include "cad/kept.h"

#include <cmath>
#include <cstdlib>

#include "geom_internal.h"
#include "internal.h"

namespace cad {

// Trace is registered as a kind of Solid2d, so it runs every Solid2d method below. ForeignEntity
// is registered with an empty DXF name because each instance carries its own type in the dxfType
// string.
QBCAD_DEFINE_CLASS(Solid2d, Entity, "SOLID")
QBCAD_DEFINE_CLASS(Trace, Solid2d, "TRACE")
QBCAD_DEFINE_CLASS(ForeignEntity, Entity, "")

// Solid2d ----------------------------------------------------------------------------------------

Solid2d::Solid2d(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, const Vec3& normal)
    : v_{p0, p1, p2, p3}, normal_(normal.isZero() ? Vec3(0, 0, 1) : normal.normal()) {}

Status Solid2d::pointAt(int index, Point3& out) const {
  assertRead();
  // A fill has exactly four stored corners, so the only valid indices are 0 to 3.
  if (index < 0 || index > 3) return Status::InvalidInput;
  out = v_[static_cast<std::size_t>(index)];
  return Status::Ok;
}

Status Solid2d::setPointAt(int index, const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A NaN or infinite coordinate makes the sum non-finite, so one test covers all three
  // coordinates.
  if (index < 0 || index > 3 || !std::isfinite(p.x + p.y + p.z)) return Status::InvalidInput;
  v_[static_cast<std::size_t>(index)] = p;
  return Status::Ok;
}

QBCAD_GETTER(Solid2d, Vec3, normal, normal_)
QBCAD_GETTER(Solid2d, double, thickness, thickness_)

Status Solid2d::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero() || !std::isfinite(n.x + n.y + n.z)) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}

Status Solid2d::setThickness(double t) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!std::isfinite(t)) return Status::InvalidInput;
  thickness_ = t;
  return Status::Ok;
}

Status Solid2d::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  for (Point3& p : v_) p = m.apply(p);
  const Vec3 n = m.applyVector(normal_);
  // If the transform collapses the normal to zero, the old normal is kept so the entity never
  // holds a zero normal.
  if (!n.isZero()) normal_ = n.normal();
  return Status::Ok;
}

Status Solid2d::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  for (const Point3& p : v_) out.add(p);
  return Status::Ok;
}

Matrix3d Solid2d::ecs() const { return Matrix3d::planeToWorld(normal_); }

void Solid2d::pieces(std::vector<Piece>& out) const {
  // The outline is walked as corners 0, 1, 3, 2, which crosses over the third and fourth stored
  // corners. This is the SOLID corner order.
  const Point3* ring[4] = {&v_[0], &v_[1], &v_[3], &v_[2]};
  for (int i = 0; i < 4; ++i) {
    Piece p;
    p.a = *ring[i];
    p.b = *ring[(i + 1) % 4];
    // Edges shorter than kTol are dropped. For example, when corners 2 and 3 coincide the fill is
    // a triangle and yields three edges, not four.
    if (!p.a.isEqualTo(p.b, kTol)) out.push_back(p);
  }
}

void Solid2d::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  std::vector<Point3> ring{v_[0], v_[1], v_[3]};
  // When corners 2 and 3 coincide, the polygon stays a three-point triangle without a repeated
  // point.
  if (!v_[3].isEqualTo(v_[2], kTol)) ring.push_back(v_[2]);
  ctx.polygon(ring);
}

// ForeignEntity ----------------------------------------------------------------------------------

ForeignEntity::ForeignEntity(std::string dxfType, std::vector<Group> groups)
    : type_(std::move(dxfType)), groups_(std::move(groups)) {}

QBCAD_GETTER(ForeignEntity, std::string, dxfType, type_)
QBCAD_GETTER(ForeignEntity, std::vector<ForeignEntity::Group>, groups, groups_)

Status ForeignEntity::transformBy(const Matrix3d&) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The write check runs first, so an object that is not open for write reports that status rather
  // than NotApplicable.
  return Status::NotApplicable;
}

// The points its groups give (10/20/30 and their kin): enough to take it
// into a drawing's extents.
Status ForeignEntity::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  // Pairs are looked for at every position, so a point group anywhere in the list counts.
  for (std::size_t i = 0; i + 1 < groups_.size(); ++i) {
    const int c = groups_[i].first;
    // An X code from 10 to 18 counts only when the next group is its Y code ten higher. For
    // example, (10,"1.5"), (20,"2"), (30,"3") gives the point (1.5, 2, 3).
    if (c < 10 || c > 18 || groups_[i + 1].first != c + 10) continue;
    // strtod gives 0 for text it cannot read, so such a coordinate becomes zero instead of
    // failing.
    const double x = std::strtod(groups_[i].second.c_str(), nullptr);
    const double y = std::strtod(groups_[i + 1].second.c_str(), nullptr);
    double z = 0;
    // Z is optional: without the code twenty above the X code, the point lies at z = 0.
    if (i + 2 < groups_.size() && groups_[i + 2].first == c + 20) z = std::strtod(groups_[i + 2].second.c_str(), nullptr);
    if (std::isfinite(x + y + z)) out.add({x, y, z});
  }
  // With no usable point the extents stay empty and the result is Degenerate.
  return out.isEmpty() ? Status::Degenerate : Status::Ok;
}

// Kept entities draw nothing and give no pieces, so only their extents take part in geometry.
void ForeignEntity::draw(DrawContext&) const {}

void ForeignEntity::pieces(std::vector<Piece>&) const {}

}  // namespace cad
