#pragma once
// Multilines and their styles. A style is a named object of the database
// (a default drawing has "Standard": two elements at offsets +0.5 and -0.5);
// a multiline draws each element of its style parallel to its axis, the
// offsets times its scale, mitred at the vertices.
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/entity.h"

namespace cad {

class QBCAD_API MlineStyle : public Object {
  QBCAD_DECLARE_CLASS(MlineStyle)
 public:
  struct Element {
    double offset = 0;
    Color color;
    ObjectId linetype;
  };
  MlineStyle() = default;
  std::string name() const;
  Status setName(const std::string& name);  // InvalidSymbolName for ""
  std::string description() const;
  Status setDescription(const std::string& text);
  std::vector<Element> elements() const;
  // Elements are kept sorted from the largest offset down.
  Status addElement(double offset, const Color& color = Color(), const ObjectId& linetype = ObjectId());
  Status removeElementAt(int index);

 private:
  friend class Mline;
  std::string name_, description_;
  std::vector<Element> elements_;
};

class QBCAD_API Mline : public Entity {
  QBCAD_DECLARE_CLASS(Mline)
 public:
  enum Justification { Top = 0, Zero = 1, Bottom = 2 };
  Mline() = default;

  ObjectId style() const;
  Status setStyle(const ObjectId& style);
  int justification() const;
  Status setJustification(int j);
  double scale() const;
  Status setScale(double s);  // InvalidInput for 0
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  bool isClosed() const;
  Status setClosed(bool on);
  bool suppressStartCaps() const;
  Status setSuppressStartCaps(bool on);
  bool suppressEndCaps() const;
  Status setSuppressEndCaps(bool on);

  int numVertices() const;
  Status appendSegment(const Point3& p);  // the point projected into the plane
  Status removeLastSegment(Point3& removed);
  Status moveVertexAt(int index, const Point3& p);
  Status vertexAt(int index, Point3& out) const;
  // Unit direction of the segment from the vertex (the last vertex: the
  // segment into it) and the unit mitre direction at the vertex.
  Status axisAt(int index, Vec3& out) const;
  Status miterAt(int index, Vec3& out) const;
  // Index of the style element nearest to the point (-1 without elements).
  int element(const Point3& p) const;
  Status closestPointTo(const Point3& given, Point3& out, bool extend = false) const;
  Status getPlane(Plane& out) const;
  // Offsets of the elements (times the scale, justification applied).
  std::vector<double> elementOffsets() const;

  void setDatabaseDefaults(Database* db) override;
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  std::vector<Point3> elementChain(double offset) const;
  ObjectId style_;
  std::vector<Point3> v_;
  Vec3 normal_{0, 0, 1};
  double scale_ = 1;
  int justification_ = Top;
  bool closed_ = false, noStartCaps_ = false, noEndCaps_ = false;
};

}  // namespace cad
