#pragma once
// Dimensions of every kind and leaders. A dimension refers to a dimension
// style and may override any of its variables; its effective values are the
// style's with the overrides applied.
#include <map>
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/curve.h"
#include "cad/symbols.h"

namespace cad {

class QBCAD_API Dimension : public Entity {
  QBCAD_DECLARE_ABSTRACT(Dimension)
 public:
  ObjectId dimensionStyle() const;
  Status setDimensionStyle(const ObjectId& style);
  // User text: "" shows the measurement, "<>" stands for it inside a text.
  std::string dimensionText() const;
  Status setDimensionText(const std::string& gbk);
  Point3 textPosition() const;
  Status setTextPosition(const Point3& p);
  bool isUsingDefaultTextPosition() const;
  Status useSetTextPosition();
  Status useDefaultTextPosition();
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  double elevation() const;
  Status setElevation(double e);
  double textRotation() const;
  Status setTextRotation(double a);
  double horizontalRotation() const;
  Status setHorizontalRotation(double a);
  int textAttachment() const;
  Status setTextAttachment(int a);
  int textLineSpacingStyle() const;
  Status setTextLineSpacingStyle(int s);
  double textLineSpacingFactor() const;
  Status setTextLineSpacingFactor(double f);
  ObjectId dimBlockId() const;
  Status setDimBlockId(const ObjectId& block);
  Point3 dimBlockPosition() const;
  Status setDimBlockPosition(const Point3& p);
  // Regenerates the picture (nothing is cached here; kept for callers).
  Status recomputeDimBlock(bool forceUpdate = true);

  // Effective values (style + overrides) into a record; overrides from a
  // record (every variable) or from another style.
  Status getDimstyleData(DimStyleTableRecord& out) const;
  Status setDimstyleData(const DimStyleTableRecord& values);
  Status setDimstyleData(const ObjectId& style);
  DimValues effectiveValues() const;
  // Overrides of single variables.
  Status setOverride(DimVar v, double real);
  Status setOverride(DimVar v, int value);
  Status setOverrideText(DimVar v, const std::string& text);
  // A text style (DIMTXSTY) or arrow block by its record, of the dimension's database.
  Status setOverrideId(DimVar v, const ObjectId& id);
  // Whether the dimension overrides the variable (its style's value is not used).
  bool isOverridden(DimVar v) const;

  // The measured value (length in drawing units scaled by DIMLFAC, or angle
  // in radians).
  virtual Status measurement(double& out) const = 0;
  // The text shown: the user text with "<>" replaced, or the measurement
  // formatted with DIMDEC decimals (angles in degrees with DIMADEC), placed
  // in DIMPOST (its "<>" stands for the value; without one it follows the
  // value; a prefix takes the place of a radius's R or a diameter's sign).
  // A tolerance (DIMTOL) is drawn after it, stacked; limits (DIMLIM) are
  // drawn in place of the value, stacked.
  std::string displayText() const;
  // A measured value as the dimension shows it: DIMDEC and DIMZIN (angles
  // in degrees with DIMADEC, DIMAZIN), DIMDSEP, the radius or diameter
  // sign, DIMPOST.
  std::string shownValue(double measured) const;

  void setDatabaseDefaults(Database* db) override;
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 protected:
  Dimension() = default;
  Dimension(const Dimension&) = default;
  // The defining points (transformed by transformBy).
  virtual std::vector<Point3*> definingPoints() = 0;
  // Lines of the picture (pairs of points) and the default text position
  // (the middle of the text's base line).
  virtual void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const = 0;
  virtual bool isAngular() const { return false; }
  // The direction the text runs in (default: the text rotation in the
  // dimension's plane).
  virtual Vec3 textDirection() const;
  // Filled arrow heads and other solid marks, drawn after the lines.
  virtual void drawMarks(DrawContext& ctx) const { (void)ctx; }
  double storedTextRotation() const { return textRotation_; }
  // The default text position of an angular dimension: the text's box just
  // outside the arc (a text gap beyond it) at the arc's middle, so that the
  // arc runs under no part of the text.
  Point3 textOutsideArc(const Point3& c, double r, double a0, double sweep) const;
  bool usesDefaultTextPosition() const { return defaultTextPosition_; }
  // The text as it is drawn: the display text and after it its tolerance
  // (DIMTOL: upper and lower deviation, or one "±" value in `upper`), or
  // its limits (DIMLIM: the user's text without the value, then the largest
  // value in `upper` over the smallest in `lower`), DIMTFAC times the
  // text's height; the widths by the text engine.
  struct ShownText {
    std::string text, upper, lower;
    double height = 0, toleranceHeight = 0, textWidth = 0, gap = 0;
    double width = 0;       // the whole: text, gap and tolerance
    int justification = 1;  // DIMTOLJ
  };
  ShownText shownText() const;

 private:
  ObjectId style_;
  std::string text_;
  Point3 textPosition_, blockPosition_;
  bool defaultTextPosition_ = true;
  Vec3 normal_{0, 0, 1};
  double elevation_ = 0, textRotation_ = 0, horizontalRotation_ = 0, spacingFactor_ = 1;
  int attachment_ = 5, spacingStyle_ = 1;
  ObjectId dimBlock_;
  DimValues overrides_;
  std::vector<bool> overridden_ = std::vector<bool>(DimValues::N, false);
};

// Dimensions measured between two extension-line points along a direction:
// the line of the two points (aligned) or a fixed angle (rotated).
class QBCAD_API TwoPointDimension : public Dimension {
  QBCAD_DECLARE_ABSTRACT(TwoPointDimension)
 public:
  Point3 xLine1Point() const;
  Status setXLine1Point(const Point3& p);
  Point3 xLine2Point() const;
  Status setXLine2Point(const Point3& p);
  Point3 dimLinePoint() const;
  Status setDimLinePoint(const Point3& p);
  double oblique() const;
  Status setOblique(double a);
  Status measurement(double& out) const override;

 protected:
  TwoPointDimension() = default;
  TwoPointDimension(const Point3& x1, const Point3& x2, const Point3& dimLine,
                    const std::string& text, const ObjectId& style);
  TwoPointDimension(const TwoPointDimension&) = default;
  std::vector<Point3*> definingPoints() override { return {&x1_, &x2_, &dim_}; }
  // Extension lines, the dimension line (broken around a text centred on
  // it), oblique ticks for tick arrow blocks (_ARCHTICK, _OBLIQUE) or a tick
  // size; the text along the line above it (DIMTAD) or centred (DIMTAD 0,
  // or horizontal text on a line that is not, DIMTIH).
  void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const override;
  Vec3 textDirection() const override;
  // Closed filled arrows at the ends that have no tick.
  void drawMarks(DrawContext& ctx) const override;
  // Direction of the dimension line.
  virtual Vec3 lineDirection() const = 0;
  Point3 x1_, x2_, dim_;
  double oblique_ = 0;
};

class QBCAD_API AlignedDimension : public TwoPointDimension {
  QBCAD_DECLARE_CLASS(AlignedDimension)
 public:
  AlignedDimension() = default;
  AlignedDimension(const Point3& x1, const Point3& x2, const Point3& dimLine,
                   const std::string& text = "", const ObjectId& style = ObjectId())
      : TwoPointDimension(x1, x2, dimLine, text, style) {}

 protected:
  Vec3 lineDirection() const override;
};

class QBCAD_API RotatedDimension : public TwoPointDimension {
  QBCAD_DECLARE_CLASS(RotatedDimension)
 public:
  RotatedDimension() = default;
  RotatedDimension(double rotation, const Point3& x1, const Point3& x2, const Point3& dimLine,
                   const std::string& text = "", const ObjectId& style = ObjectId())
      : TwoPointDimension(x1, x2, dimLine, text, style), rotation_(rotation) {}
  double rotation() const;
  Status setRotation(double a);
  Status transformBy(const Matrix3d& m) override;

 protected:
  Vec3 lineDirection() const override;

 private:
  double rotation_ = 0;
};

// Angle between two lines, each given by two points, with the arc through
// arcPoint.
class QBCAD_API Angular2LineDimension : public Dimension {
  QBCAD_DECLARE_CLASS(Angular2LineDimension)
 public:
  Angular2LineDimension() = default;
  Angular2LineDimension(const Point3& l1Start, const Point3& l1End, const Point3& l2Start,
                        const Point3& l2End, const Point3& arcPoint, const std::string& text = "",
                        const ObjectId& style = ObjectId());
  Point3 arcPoint() const;
  Status setArcPoint(const Point3& p);
  Point3 xLine1Start() const;
  Status setXLine1Start(const Point3& p);
  Point3 xLine1End() const;
  Status setXLine1End(const Point3& p);
  Point3 xLine2Start() const;
  Status setXLine2Start(const Point3& p);
  Point3 xLine2End() const;
  Status setXLine2End(const Point3& p);
  Status measurement(double& out) const override;

 protected:
  std::vector<Point3*> definingPoints() override { return {&s1_, &e1_, &s2_, &e2_, &arc_}; }
  void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const override;
  void drawMarks(DrawContext& ctx) const override;
  bool isAngular() const override { return true; }

 private:
  Point3 s1_, e1_, s2_, e2_, arc_;
};

// Angle at a centre between two points, with the arc through arcPoint.
class QBCAD_API Angular3PointDimension : public Dimension {
  QBCAD_DECLARE_CLASS(Angular3PointDimension)
 public:
  Angular3PointDimension() = default;
  Angular3PointDimension(const Point3& center, const Point3& x1, const Point3& x2,
                         const Point3& arcPoint, const std::string& text = "",
                         const ObjectId& style = ObjectId());
  Point3 centerPoint() const;
  Status setCenterPoint(const Point3& p);
  Point3 xLine1Point() const;
  Status setXLine1Point(const Point3& p);
  Point3 xLine2Point() const;
  Status setXLine2Point(const Point3& p);
  Point3 arcPoint() const;
  Status setArcPoint(const Point3& p);
  Status measurement(double& out) const override;

 protected:
  std::vector<Point3*> definingPoints() override { return {&c_, &x1_, &x2_, &arc_}; }
  void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const override;
  void drawMarks(DrawContext& ctx) const override;
  bool isAngular() const override { return true; }

 private:
  Point3 c_, x1_, x2_, arc_;
};

// Radius (centre and a point on the circle) or diameter (two opposite points).
class QBCAD_API RadialDimension : public Dimension {
  QBCAD_DECLARE_CLASS(RadialDimension)
 public:
  RadialDimension() = default;
  RadialDimension(const Point3& center, const Point3& chordPoint, double leaderLength,
                  const std::string& text = "", const ObjectId& style = ObjectId());
  Point3 center() const;
  Status setCenter(const Point3& p);
  Point3 chordPoint() const;
  Status setChordPoint(const Point3& p);
  double leaderLength() const;
  Status setLeaderLength(double l);
  Status measurement(double& out) const override;

 protected:
  std::vector<Point3*> definingPoints() override { return {&c_, &chord_}; }
  void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const override;
  void drawMarks(DrawContext& ctx) const override;

 private:
  Point3 c_, chord_;
  double leader_ = 0;
};

class QBCAD_API DiametricDimension : public Dimension {
  QBCAD_DECLARE_CLASS(DiametricDimension)
 public:
  DiametricDimension() = default;
  DiametricDimension(const Point3& chordPoint, const Point3& farChordPoint, double leaderLength,
                     const std::string& text = "", const ObjectId& style = ObjectId());
  Point3 chordPoint() const;
  Status setChordPoint(const Point3& p);
  Point3 farChordPoint() const;
  Status setFarChordPoint(const Point3& p);
  double leaderLength() const;
  Status setLeaderLength(double l);
  Status measurement(double& out) const override;

 protected:
  std::vector<Point3*> definingPoints() override { return {&chord_, &far_}; }
  void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const override;
  void drawMarks(DrawContext& ctx) const override;

 private:
  Point3 chord_, far_;
  double leader_ = 0;
};

// Ordinate: the x or y distance of the defining point from the origin.
class QBCAD_API OrdinateDimension : public Dimension {
  QBCAD_DECLARE_CLASS(OrdinateDimension)
 public:
  OrdinateDimension() = default;
  OrdinateDimension(bool useXAxis, const Point3& definingPoint, const Point3& leaderEndPoint,
                    const std::string& text = "", const ObjectId& style = ObjectId());
  bool isUsingXAxis() const;
  Status useXAxis();
  Status useYAxis();
  Point3 origin() const;
  Status setOrigin(const Point3& p);
  Point3 definingPoint() const;
  Status setDefiningPoint(const Point3& p);
  Point3 leaderEndPoint() const;
  Status setLeaderEndPoint(const Point3& p);
  Status measurement(double& out) const override;

 protected:
  std::vector<Point3*> definingPoints() override { return {&origin_, &def_, &end_}; }
  void geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const override;

 private:
  bool xAxis_ = true;
  Point3 origin_, def_, end_;
};

// Leader: a chain of vertices with an arrow head at the first one, drawn in
// the shape of its arrow block, DIMASZ x DIMSCALE long. Its own
// dimension-variable overrides carry the arrow block (DIMLDRBLK, by name),
// size (DIMASZ) and scale (DIMSCALE).
class QBCAD_API Leader : public Curve {
  QBCAD_DECLARE_CLASS(Leader)
 public:
  Leader() = default;
  bool appendVertex(const Point3& p);  // false: not in the leader's plane
  int numVertices() const;
  Status vertexAt(int index, Point3& out) const;
  bool setVertexAt(int index, const Point3& p);
  Status firstVertex(Point3& out) const;
  Status lastVertex(Point3& out) const;
  Vec3 normal() const;
  void setPlane(const Point3& point, const Vec3& normal);
  bool hasArrowHead() const;
  Status enableArrowHead(bool on);
  bool hasHookLine() const;
  bool isSplined() const;
  Status setToSplineLeader();
  Status setToStraightLeader();
  ObjectId dimensionStyle() const;
  Status setDimensionStyle(const ObjectId& style);
  std::string arrowBlock() const;  // DIMLDRBLK by name ("" closed filled)
  Status setArrowBlock(const std::string& name);
  double arrowSize() const;        // DIMASZ in effect
  Status setArrowSize(double size);
  // A real dimension variable of the leader's own (DIMSCALE, which sizes
  // its arrow); InvalidInput for other kinds and values that are not finite.
  Status setOverride(DimVar v, double real);
  bool isOverridden(DimVar v) const;
  Status getDimstyleData(DimStyleTableRecord& out) const;
  Status setDimstyleData(const DimStyleTableRecord& values);
  Status setDimstyleData(const ObjectId& style);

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
  void setDatabaseDefaults(Database* db) override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  Polyline chain() const;  // the vertices as a polyline in the leader's plane
  std::vector<Point3> v_;
  Vec3 normal_{0, 0, 1};
  bool arrow_ = true, spline_ = false;
  // The hook-line flags a drawing file gives (groups 75 and 74), kept for
  // its save: without annotation the leader draws no hook line.
  bool fileHookLine_ = false, fileHookDirection_ = false;
  friend class DxfReader;
  friend class DxfWriter;
  ObjectId style_;
  std::string arrowBlock_;
  double arrowSize_ = -1;  // -1: the style's
  DimValues overrides_;
  std::vector<bool> overridden_ = std::vector<bool>(DimValues::N, false);
};

}  // namespace cad
