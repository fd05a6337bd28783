#pragma once
// Entities that other programs' drawings bring and the host keeps as they
// came: plain 2-D fills (SOLID, TRACE), and entities of kinds the host does
// not model, held as their DXF groups so that a save writes them again.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "cad/entity.h"

namespace cad {

// A filled quadrilateral (or triangle: the fourth corner equals the third)
// in the plane of its normal. The corners are in DXF order: the outline
// runs through the first, second, fourth and third.
class QBCAD_API Solid2d : public Entity {
  QBCAD_DECLARE_CLASS(Solid2d)
 public:
  Solid2d() = default;
  Solid2d(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, const Vec3& normal = {0, 0, 1});
  Status pointAt(int index, Point3& out) const;  // InvalidInput outside 0..3
  Status setPointAt(int index, const Point3& p);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double thickness() const;
  Status setThickness(double t);  // finite

  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  std::array<Point3, 4> v_{};  // world
  Vec3 normal_{0, 0, 1};
  double thickness_ = 0;
};

// A trace: a filled quadrilateral like Solid2d, written as TRACE.
class QBCAD_API Trace : public Solid2d {
  QBCAD_DECLARE_CLASS(Trace)
 public:
  using Solid2d::Solid2d;
};

// An entity of a kind the host does not model (MLINE, WIPEOUT, TOLERANCE
// ...), kept as the groups that follow its common properties, which it
// holds as every entity does. It draws nothing and cannot be moved; a save
// writes its groups again with a handle and owner of the file written, its
// references to other objects made to point at what that file holds.
class QBCAD_API ForeignEntity : public Entity {
  QBCAD_DECLARE_CLASS(ForeignEntity)
 public:
  using Group = std::pair<int, std::string>;
  ForeignEntity() = default;
  ForeignEntity(std::string dxfType, std::vector<Group> groups);
  std::string dxfType() const;
  std::vector<Group> groups() const;

  Status transformBy(const Matrix3d& m) override;  // NotApplicable
  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  std::string type_;
  std::vector<Group> groups_;  // references by handles of the database
  friend class DxfReader;
  friend class DxfWriter;
};

}  // namespace cad
