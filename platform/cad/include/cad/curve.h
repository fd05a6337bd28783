#pragma once
// Curves: the parametric interface shared by lines, circles, arcs and
// polylines, and those classes.
//
// Parameters: a line runs from 0 at its start to its length at its end; a
// circle from 0 to 2 pi (angle from its reference axis); an arc from its start
// angle to its end angle (the end angle raised by 2 pi when it is below the
// start); a polyline from 0 to its segment count (segment i spans [i, i+1],
// linear in the segment's length or angle).
// Offsets: a positive distance moves a curve to the right of its direction
// in its plane (seen from the normal); circles and counter-clockwise arcs
// grow, lines move to the right.
#include <memory>
#include <vector>

#include "QbcadApi.h"
#include "cad/entity.h"

namespace cad {

class QBCAD_API Curve : public Entity {
  QBCAD_DECLARE_ABSTRACT(Curve)
 public:
  using CurveList = std::vector<std::unique_ptr<Curve>>;

  virtual bool isClosed() const { return false; }
  virtual bool isPeriodic() const { return false; }
  // Plane of a planar curve; NotApplicable when the curve is not planar
  // (a line gives a plane through it; its normal is the line's normal when
  // that is perpendicular, else any perpendicular).
  virtual Status getPlane(Plane& out) const = 0;
  bool isPlanar() const { Plane p; return getPlane(p) == Status::Ok; }

  virtual Status startParam(double& out) const = 0;
  virtual Status endParam(double& out) const = 0;
  Status startPoint(Point3& out) const;
  Status endPoint(Point3& out) const;
  // InvalidInput for a parameter outside [start, end] (periodic curves wrap).
  virtual Status pointAtParam(double param, Point3& out) const = 0;
  // NotOnCurve when the point is farther than kPointTol from the curve.
  virtual Status paramAtPoint(const Point3& point, double& out) const = 0;
  virtual Status distAtParam(double param, double& out) const = 0;
  virtual Status paramAtDist(double dist, double& out) const = 0;
  Status pointAtDist(double dist, Point3& out) const;
  Status distAtPoint(const Point3& point, double& out) const;
  virtual Status firstDeriv(double param, Vec3& out) const = 0;
  virtual Status secondDeriv(double param, Vec3& out) const = 0;
  Status firstDeriv(const Point3& point, Vec3& out) const;
  Status secondDeriv(const Point3& point, Vec3& out) const;
  // The curve's point nearest to the given one; with extend, the unbounded
  // curve (line, circle) is used.
  virtual Status closestPointTo(const Point3& given, Point3& out, bool extend = false) const;
  // Nearest point as seen along a direction (both projected onto the plane
  // perpendicular to it); the result lies on the curve.
  Status closestPointTo(const Point3& given, const Vec3& direction, Point3& out,
                        bool extend = false) const;
  // Total length.
  Status length(double& out) const;
  // Enclosed area of a closed planar curve (open ones: as if closed by a chord).
  virtual Status area(double& out) const;

  // New curves in no database -------------------------------------------------
  virtual Status offset(double distance, CurveList& out) const = 0;
  // Pieces between consecutive parameters (sorted; those at the ends or
  // outside are ignored). A closed curve split at n parameters gives n pieces.
  virtual Status splitAt(std::vector<double> params, CurveList& out) const = 0;
  Status splitAt(const std::vector<Point3>& points, CurveList& out) const;
  // Projection onto a plane, perpendicular or along a direction.
  virtual Status project(const Plane& plane, const Vec3* direction, std::unique_ptr<Curve>& out) const;

  // Extension -------------------------------------------------------------------
  // Moves the start or end to the parameter (beyond the ends).
  virtual Status extendToParam(double param);
  // Extends the start or the end to a point on the curve's extension.
  virtual Status extendTo(bool fromStart, const Point3& point);

  // The curve as a chain of points within the chord tolerance.
  void tessellate(std::vector<Point3>& out, double chordTol = 0.01) const;

  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext& ctx) const override;

 protected:
  Curve() = default;
  Curve(const Curve&) = default;
};

class QBCAD_API Line : public Curve {
  QBCAD_DECLARE_CLASS(Line)
 public:
  Line() = default;
  Line(const Point3& start, const Point3& end) : start_(start), end_(end) {}

  Point3 startPointValue() const;
  Point3 endPointValue() const;
  Status setStartPoint(const Point3& p);
  Status setEndPoint(const Point3& p);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double thickness() const;
  Status setThickness(double t);

  Status getPlane(Plane& out) const override;
  Status startParam(double& out) const override;
  Status endParam(double& out) const override;
  Status pointAtParam(double param, Point3& out) const override;
  Status paramAtPoint(const Point3& point, double& out) const override;
  Status distAtParam(double param, double& out) const override;
  Status paramAtDist(double dist, double& out) const override;
  Status firstDeriv(double param, Vec3& out) const override;
  Status secondDeriv(double param, Vec3& out) const override;
  Status closestPointTo(const Point3& given, Point3& out, bool extend = false) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status extendToParam(double param) override;
  Status transformBy(const Matrix3d& m) override;
  void pieces(std::vector<Piece>& out) const override;
  bool extendable() const override { return true; }

 private:
  Point3 start_, end_;
  Vec3 normal_{0, 0, 1};
  double thickness_ = 0;
};

// Circle in the plane of its normal; the reference axis of its angles is the
// x axis of that plane by the arbitrary-axis rule.
class QBCAD_API Circle : public Curve {
  QBCAD_DECLARE_CLASS(Circle)
 public:
  Circle() = default;
  Circle(const Point3& center, const Vec3& normal, double radius);

  Point3 center() const;
  Status setCenter(const Point3& c);
  double radius() const;
  Status setRadius(double r);  // InvalidInput for r <= 0
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double thickness() const;
  Status setThickness(double t);

  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  Status getPlane(Plane& out) const override;
  Status startParam(double& out) const override;
  Status endParam(double& out) const override;
  Status pointAtParam(double param, Point3& out) const override;
  Status paramAtPoint(const Point3& point, double& out) const override;
  Status distAtParam(double param, double& out) const override;
  Status paramAtDist(double dist, double& out) const override;
  Status firstDeriv(double param, Vec3& out) const override;
  Status secondDeriv(double param, Vec3& out) const override;
  Status closestPointTo(const Point3& given, Point3& out, bool extend = false) const override;
  Status area(double& out) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status transformBy(const Matrix3d& m) override;
  Matrix3d ecs() const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  Point3 center_;
  Vec3 normal_{0, 0, 1};
  double radius_ = 1, thickness_ = 0;
};

// Arc counter-clockwise about its normal from the start to the end angle
// (angles from the plane's reference axis, normalised into [0, 2 pi)).
class QBCAD_API Arc : public Curve {
  QBCAD_DECLARE_CLASS(Arc)
 public:
  Arc() = default;
  Arc(const Point3& center, const Vec3& normal, double radius, double startAngle, double endAngle);
  // Through three points; InvalidInput when they are collinear.
  static Status fromThreePoints(const Point3& start, const Point3& mid, const Point3& end,
                                std::unique_ptr<Arc>& out);

  Point3 center() const;
  Status setCenter(const Point3& c);
  double radius() const;
  Status setRadius(double r);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double startAngle() const;
  Status setStartAngle(double a);
  double endAngle() const;
  Status setEndAngle(double a);
  double thickness() const;
  Status setThickness(double t);
  double totalAngle() const;  // in (0, 2 pi]

  Status getPlane(Plane& out) const override;
  Status startParam(double& out) const override;
  Status endParam(double& out) const override;
  Status pointAtParam(double param, Point3& out) const override;
  Status paramAtPoint(const Point3& point, double& out) const override;
  Status distAtParam(double param, double& out) const override;
  Status paramAtDist(double dist, double& out) const override;
  Status firstDeriv(double param, Vec3& out) const override;
  Status secondDeriv(double param, Vec3& out) const override;
  Status closestPointTo(const Point3& given, Point3& out, bool extend = false) const override;
  Status area(double& out) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status extendToParam(double param) override;
  Status transformBy(const Matrix3d& m) override;
  Matrix3d ecs() const override;
  void pieces(std::vector<Piece>& out) const override;
  bool extendable() const override { return true; }

 private:
  Point3 center_;
  Vec3 normal_{0, 0, 1};
  double radius_ = 1, start_ = 0, end_ = kPi, thickness_ = 0;
};

// Lightweight polyline: vertices (x, y) in the plane of its normal at its
// elevation, each with a bulge (tan of a quarter of the segment's included
// angle, positive counter-clockwise) and start/end widths.
class QBCAD_API Polyline : public Curve {
  QBCAD_DECLARE_CLASS(Polyline)
 public:
  enum class SegType { Line, Arc, Coincident, Point, Empty };
  struct Vertex {
    double x = 0, y = 0, bulge = 0, startWidth = 0, endWidth = 0;
  };

  Polyline() = default;
  explicit Polyline(unsigned reserve) { vertices_.reserve(reserve); }

  unsigned numVerts() const;
  // Inserts before index (index == count appends); InvalidInput beyond.
  Status addVertexAt(unsigned index, double x, double y, double bulge = 0,
                     double startWidth = 0, double endWidth = 0);
  Status removeVertexAt(unsigned index);
  Status reset(bool reuse, unsigned count);  // keeps the first count vertices (reuse) or none
  // Plane coordinates (z = 0) or world coordinates of a vertex.
  Status pointAt(unsigned index, Point3& out, bool world = true) const;
  Status setPointAt(unsigned index, double x, double y);
  Status bulgeAt(unsigned index, double& out) const;
  Status setBulgeAt(unsigned index, double bulge);
  Status widthsAt(unsigned index, double& start, double& end) const;
  Status setWidthsAt(unsigned index, double start, double end);
  // True only when every segment has one and the same width.
  bool constantWidth(double& out) const;
  Status setConstantWidth(double width);
  SegType segType(unsigned index) const;
  // The straight or arc segment from vertex index to the next, in world or
  // plane coordinates (plane: z = 0, normal (0, 0, 1)).
  Status lineSegAt(unsigned index, Point3& start, Point3& end, bool world = true) const;
  Status arcSegAt(unsigned index, Point3& center, Vec3& normal, double& radius,
                  double& startAngle, double& endAngle, bool world = true) const;
  bool isOnlyLines() const;
  bool hasBulges() const;
  bool hasWidth() const;
  bool hasPlinegen() const;
  Status setPlinegen(bool on);
  Status setClosed(bool closed);
  double elevation() const;
  Status setElevation(double e);
  double thickness() const;
  Status setThickness(double t);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  const std::vector<Vertex>& vertices() const;
  unsigned numSegments() const;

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
  Status closestPointTo(const Point3& given, Point3& out, bool extend = false) const override;
  Status area(double& out) const override;
  Status offset(double distance, CurveList& out) const override;
  Status splitAt(std::vector<double> params, CurveList& out) const override;
  Status transformBy(const Matrix3d& m) override;
  Status explode(std::vector<std::unique_ptr<Entity>>& out) const override;
  Matrix3d ecs() const override;
  void pieces(std::vector<Piece>& out) const override;
  bool extendable() const override { return !closed_; }
  // Segments with a width are filled outlines of that width (start to end
  // width along the segment, the joints between wide segments filled);
  // segments without one are lines.
  void draw(DrawContext& ctx) const override;

 private:
  Point3 toWorld(double x, double y) const;
  // The segment from vertex i as a piece (world coordinates).
  bool segmentPiece(unsigned i, Piece& out) const;
  // The first (order 1) or second (order 2) derivative at a parameter.
  Status derivAt(double param, int order, Vec3& out) const;
  std::vector<Vertex> vertices_;
  Vec3 normal_{0, 0, 1};
  double elevation_ = 0, thickness_ = 0;
  bool closed_ = false, plinegen_ = false;
};

}  // namespace cad
