#pragma once
// Two- and three-dimensional polylines. Their vertices are objects of their
// own (ids owned by the polyline once it is in a database); the geometry is
// the chain of vertices, straight or (2-D) circular by the bulge. A spline or
// curve fit changes the polyline's type; the geometry stays the chain of its
// vertices.
#include <vector>

#include "QbcadApi.h"
#include "cad/curve.h"

namespace cad {

class QBCAD_API PolylineVertex : public Entity {
  QBCAD_DECLARE_CLASS(PolylineVertex)
 public:
  PolylineVertex() = default;
  PolylineVertex(const Point3& p, double bulge = 0, double startWidth = 0, double endWidth = 0)
      : position_(p), bulge_(bulge), startWidth_(startWidth), endWidth_(endWidth) {}
  Point3 position() const;
  double bulge() const;
  void widths(double& start, double& end) const;

  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext&) const override {}
  void pieces(std::vector<Piece>& out) const override;

 private:
  friend class PolylineChain;
  Point3 position_;
  double bulge_ = 0, startWidth_ = 0, endWidth_ = 0;
};

// Shared storage and geometry of the two polyline kinds: vertices in world
// coordinates (a 2-D polyline keeps them in its plane), bulges, closure.
class QBCAD_API PolylineChain : public Curve {
  QBCAD_DECLARE_ABSTRACT(PolylineChain)
 public:
  unsigned numVerts() const;
  Status vertexAt(unsigned index, Point3& out) const;
  std::vector<ObjectId> vertexIds() const;
  Status makeClosed();
  Status makeOpen();
  // Appends a vertex (a new vertex object; with out, its id, null when the
  // polyline is in no database yet).
  Status appendVertex(const Point3& p, ObjectId* out = nullptr, double bulge = 0,
                      double startWidth = 0, double endWidth = 0);
  Status straighten();
  // Widths of the segment that starts at the vertex (not negative).
  Status widthsAt(unsigned index, double& startWidth, double& endWidth) const;
  Status setWidthsAt(unsigned index, double startWidth, double endWidth);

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
  Status explode(std::vector<std::unique_ptr<Entity>>& out) const override;
  void pieces(std::vector<Piece>& out) const override;
  bool extendable() const override { return !closed_; }
  // A planar chain with widths draws as the lightweight polyline it equals.
  void draw(DrawContext& ctx) const override;
  void setDatabaseDefaults(Database* db) override;
  void appendOwnedObjects() override { vertexIds(); }

 protected:
  PolylineChain() = default;
  PolylineChain(const PolylineChain& o);
  struct V {
    Point3 p;
    double bulge = 0, startWidth = 0, endWidth = 0;
    Handle handle = 0;  // vertex object once in a database
  };
  // The equivalent lightweight polyline in the chain's plane (2-D only).
  virtual Vec3 chainNormal() const = 0;
  // Builds the lightweight polyline with the same geometry (planar chains).
  bool asPolyline(Polyline& out) const;
  // The first (order 1) or second (order 2) derivative at a parameter.
  Status derivAt(double param, int order, Vec3& out) const;
  std::vector<V> v_;
  bool closed_ = false;
  int type_ = 0;
};

class QBCAD_API Polyline2d : public PolylineChain {
  QBCAD_DECLARE_CLASS(Polyline2d)
 public:
  enum Type { Simple = 0, FitCurve = 1, QuadSpline = 2, CubicSpline = 3 };
  Polyline2d() = default;
  // Vertices (x, y taken in the plane of the normal at the elevation),
  // bulges one for each vertex or none.
  Polyline2d(int type, const std::vector<Point3>& vertices, double elevation, bool closed,
             double defaultStartWidth = 0, double defaultEndWidth = 0,
             const std::vector<double>* bulges = nullptr);
  int polyType() const;
  Status setPolyType(int type);
  Status convertToPolyType(int type) { return setPolyType(type); }
  double elevation() const;
  Status setElevation(double e);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double thickness() const;
  Status setThickness(double t);
  double defaultStartWidth() const;
  Status setDefaultStartWidth(double w);
  double defaultEndWidth() const;
  Status setDefaultEndWidth(double w);
  bool isLinetypeGenerationOn() const;
  Status setLinetypeGeneration(bool on);
  Status splineFit(int type = CubicSpline, int segments = 0);
  Matrix3d ecs() const override;

 private:
  Vec3 chainNormal() const override { return normal_; }
  Vec3 normal_{0, 0, 1};
  double elevation_ = 0, thickness_ = 0, defStart_ = 0, defEnd_ = 0;
  bool plinegen_ = false;
};

class QBCAD_API Polyline3d : public PolylineChain {
  QBCAD_DECLARE_CLASS(Polyline3d)
 public:
  enum Type { Simple = 0, QuadSpline = 1, CubicSpline = 2 };
  Polyline3d() = default;
  Polyline3d(int type, const std::vector<Point3>& vertices, bool closed);
  int polyType() const;
  Status setPolyType(int type);
  Status convertToPolyType(int type) { return setPolyType(type); }
  Status splineFit(int type = CubicSpline, int segments = 0);

 private:
  Vec3 chainNormal() const override;
};

}  // namespace cad
