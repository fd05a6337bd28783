#pragma once
// Further simple entities and curves: points, ellipses, construction lines,
// splines and three- or four-corner faces.
#include <array>
#include <vector>

#include "QbcadApi.h"
#include "cad/curve.h"

namespace cad {

// A point entity.
class QBCAD_API PointEntity : public Entity {
  QBCAD_DECLARE_CLASS(PointEntity)
 public:
  PointEntity() = default;
  explicit PointEntity(const Point3& p) : position_(p) {}
  Point3 position() const;
  Status setPosition(const Point3& p);
  double thickness() const;
  Status setThickness(double t);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double ecsRotation() const;
  Status setEcsRotation(double angle);

  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  Point3 position_;
  Vec3 normal_{0, 0, 1};
  double thickness_ = 0, rotation_ = 0;
};

// Ellipse or elliptical arc: centre, unit normal, major axis (its length is
// the major radius), radius ratio (minor / major, in (0, 1]). Parameters are
// the eccentric angle t: point = centre + major cos t + minor sin t, minor =
// normal x major x ratio. Angles are polar angles from the major axis.
class QBCAD_API Ellipse : public Curve {
  QBCAD_DECLARE_CLASS(Ellipse)
 public:
  Ellipse() = default;
  Ellipse(const Point3& center, const Vec3& unitNormal, const Vec3& majorAxis, double radiusRatio,
          double startAngle = 0, double endAngle = 2 * kPi);

  // Makes it that ellipse (angles kept); InvalidInput for a major axis not
  // perpendicular to the normal or a ratio outside (0, 1].
  Status set(const Point3& center, const Vec3& unitNormal, const Vec3& majorAxis,
             double radiusRatio, double startAngle = 0, double endAngle = 2 * kPi);
  Point3 center() const;
  Status setCenter(const Point3& c);
  Vec3 normal() const;
  Vec3 majorAxis() const;
  Vec3 minorAxis() const;
  double radiusRatio() const;
  Status setRadiusRatio(double r);
  double startAngle() const;
  double endAngle() const;
  Status setStartAngle(double a);
  Status setEndAngle(double a);
  Status setStartParam(double t);
  Status setEndParam(double t);
  bool isNull() const;  // degenerate (zero axis)
  double angleAtParam(double t) const;
  double paramAtAngle(double angle) const;

  bool isClosed() const override;
  bool isPeriodic() const override { return isClosed(); }
  Status getPlane(Plane& out) const override;
  Status startParam(double& out) const override;
  Status endParam(double& out) const override;
  Status pointAtParam(double param, Point3& out) const override;
  Status paramAtPoint(const Point3& point, double& out) const override;
  Status distAtParam(double param, double& out) const override;
  Status paramAtDist(double dist, double& out) const override;
  Status firstDeriv(double param, Vec3& out) const override;
  Status secondDeriv(double param, Vec3& out) const override;
  Status area(double& out) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status transformBy(const Matrix3d& m) override;
  Matrix3d ecs() const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  double span() const;  // end - start parameter, in (0, 2 pi]
  Point3 center_;
  Vec3 normal_{0, 0, 1}, major_{1, 0, 0};
  double ratio_ = 1, start_ = 0, end_ = 2 * kPi;  // parameters
};

// Construction line through a base point along a unit direction, unbounded
// both ways (`Xline`) or from the base point on (`ray` true). Parameter =
// signed distance from the base point.
class QBCAD_API Xline : public Curve {
  QBCAD_DECLARE_CLASS(Xline)
 public:
  Xline() = default;
  Xline(const Point3& base, const Vec3& direction, bool ray = false);
  Point3 basePoint() const;
  Status setBasePoint(const Point3& p);
  Vec3 unitDir() const;
  Status setUnitDir(const Vec3& d);
  bool isRay() const { return ray_; }

  Status getPlane(Plane& out) const override;
  Status startParam(double& out) const override;
  Status endParam(double& out) const override;
  Status pointAtParam(double param, Point3& out) const override;
  Status paramAtPoint(const Point3& point, double& out) const override;
  Status distAtParam(double param, double& out) const override;
  Status paramAtDist(double dist, double& out) const override;
  Status firstDeriv(double param, Vec3& out) const override;
  Status secondDeriv(double param, Vec3& out) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;  // Degenerate: unbounded
  void pieces(std::vector<Piece>& out) const override;
  void draw(DrawContext& ctx) const override;

 private:
  Point3 base_;
  Vec3 dir_{1, 0, 0};
  bool ray_ = false;
};

// Interpolating spline through fit points: a cubic (or lower for fewer
// points) parametrised by chord length, with optional end tangents; the
// parameter runs from 0 to the summed chord length. `order` and the fit
// tolerance are kept as given.
class QBCAD_API Spline : public Curve {
  QBCAD_DECLARE_CLASS(Spline)
 public:
  Spline() = default;
  // InvalidInput (an empty spline) for fewer than two distinct points.
  Spline(const std::vector<Point3>& fitPoints, int order = 4, double fitTolerance = 0,
         const Vec3* startTangent = nullptr, const Vec3* endTangent = nullptr);
  std::vector<Point3> fitPoints() const;
  int order() const;
  double fitTolerance() const;
  bool hasTangents(Vec3& start, Vec3& end) const;
  // The normal a drawing file gives a planar spline (group 210; a plane's
  // normal has two senses), kept for its save and turned with the spline;
  // zero when none was given.
  Vec3 normal() const;
  Status setNormal(const Vec3& n);  // zero clears it

  bool isClosed() const override;
  Status getPlane(Plane& out) const override;
  Status startParam(double& out) const override;
  Status endParam(double& out) const override;
  Status pointAtParam(double param, Point3& out) const override;
  Status paramAtPoint(const Point3& point, double& out) const override;
  Status distAtParam(double param, double& out) const override;
  Status paramAtDist(double dist, double& out) const override;
  Status firstDeriv(double param, Vec3& out) const override;
  Status secondDeriv(double param, Vec3& out) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status transformBy(const Matrix3d& m) override;
  void pieces(std::vector<Piece>& out) const override;
  bool extendable() const override { return false; }

 private:
  void build();
  // Segment index and local parameter of a global parameter.
  bool locate(double param, std::size_t& i, double& u) const;
  // The point (order 0), first or second derivative (order 1, 2) of the
  // Hermite segment at a parameter.
  Status hermiteAt(double param, int order, Vec3& out) const;
  std::vector<Point3> fit_;
  std::vector<double> knots_;           // cumulative chord lengths
  std::vector<Vec3> tangents_;          // derivative at each fit point
  int order_ = 4;
  double tolerance_ = 0;
  bool hasTangents_ = false;
  Vec3 startTangent_, endTangent_;
  Vec3 normal_;
};

// Three- or four-corner face with edge visibility.
class QBCAD_API Face : public Entity {
  QBCAD_DECLARE_CLASS(Face)
 public:
  Face() = default;
  // Three corners: the fourth equals the third.
  Face(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3,
       bool e0 = true, bool e1 = true, bool e2 = true, bool e3 = true);
  Status vertexAt(int index, Point3& out) const;  // InvalidInput outside 0..3
  Status setVertexAt(int index, const Point3& p);
  Status isEdgeVisibleAt(int index, bool& out) const;
  Status makeEdgeVisibleAt(int index, bool visible);

  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  std::array<Point3, 4> v_{};
  std::array<bool, 4> visible_{true, true, true, true};
};

}  // namespace cad
