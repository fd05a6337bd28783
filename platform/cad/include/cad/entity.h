#pragma once
// Entities: the common properties (colour, layer, linetype, linetype scale,
// visibility), transforms, extents, intersections and drawing.
#include <memory>
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/color.h"
#include "cad/geometry.h"
#include "cad/object.h"
#include "cad/xdata.h"

namespace cad {

// Receives the geometry of an entity when it is drawn (picture rendering, the
// drag image). Coordinates are world coordinates.
class QBCAD_API DrawContext {
 public:
  virtual ~DrawContext() = default;
  // Colour and linetype of what follows (resolved: never by layer/by block).
  virtual void setColor(const Color& color) { (void)color; }
  // The dash pattern of what follows, in drawing units (DXF form: positive a
  // dash, negative a gap, 0 a dot); empty: continuous. A block reference sets
  // it for each entity of its block; the pattern set before the reference is
  // drawn is the reference's own, which its entities by block take.
  virtual void setDashes(std::vector<double> dashes) { (void)dashes; }
  virtual std::vector<double> dashes() const { return {}; }
  // The font of the texts that follow: a face or font file name (GBK; ""
  // the picture's own) with its weight and slant. A text that sets one sets
  // "" again when it is drawn.
  virtual void setTextFont(const std::string& face, bool bold, bool italic) {
    (void)face; (void)bold; (void)italic;
  }
  virtual void polyline(const std::vector<Point3>& points, bool closed) = 0;
  // Filled polygon (solid hatches, wide polylines, arrow heads).
  virtual void polygon(const std::vector<Point3>& points) { polyline(points, true); }
  // One line of text, measured by the text engine: the insertion point is the
  // left end of the base line, the direction the base line's unit direction.
  virtual void text(const Point3& position, const Vec3& direction, double height,
                    double widthFactor, const std::string& gbk) {
    (void)position; (void)direction; (void)height; (void)widthFactor; (void)gbk;
  }
};

// Line weights: the three special values, and whether a value is one of
// them or a standard weight (hundredths of a millimetre).
constexpr int kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtDefault = -3;
QBCAD_API bool isValidLineWeight(int weight);

// How far intersections look: not beyond the ends, or with this entity,
// the other entity or both extended (lines to infinite lines, arcs to circles).
enum class Extend : int { None = 0, This = 1, Other = 2, Both = 3 };

class QBCAD_API Entity : public Object {
  QBCAD_DECLARE_ABSTRACT(Entity)
 public:
  // Common properties ---------------------------------------------------------
  Color color() const;
  Status setColor(const Color& c);
  int colorIndex() const { return color().index(); }
  Status setColorIndex(int index);
  ObjectId layerId() const;
  std::string layerName() const;  // "" when the layer is unknown
  Status setLayer(const ObjectId& layer);
  // By name: looked up in the entity's database, or the host's working
  // database for a new entity; KeyNotFound when missing.
  Status setLayer(const std::string& name);
  ObjectId linetypeId() const;
  std::string linetypeName() const;
  Status setLinetype(const ObjectId& linetype);
  Status setLinetype(const std::string& name);
  double linetypeScale() const;
  Status setLinetypeScale(double scale);
  bool isVisible() const;
  Status setVisibility(bool visible);
  // Line weight in hundredths of a millimetre (one of the standard weights
  // 0 ... 211), or kLnWtByLayer (the default), kLnWtByBlock, kLnWtDefault.
  int lineWeight() const;
  Status setLineWeight(int weight);
  // Other applications' extended data, written back after the entity's own
  // groups. Kept as read when the entity is moved or turned. InvalidInput
  // when the groups are not extended data (see isValidXData).
  XData xData() const;
  Status setXData(XData data);
  // Sets unset properties (layer, linetype, colour, style ...) from the
  // database's current values; called by block append.
  virtual void setDatabaseDefaults(Database* db);
  // Called by block append once the entity has its id: entities that own
  // objects (vertices, attributes) hand them to the database here.
  virtual void appendOwnedObjects() {}

  // Geometry --------------------------------------------------------------------
  // Transforms the entity (uniform scaling, rotation, mirroring, translation
  // for every entity; non-uniform scaling only where the entity can follow:
  // NotApplicable otherwise).
  virtual Status transformBy(const Matrix3d& m) = 0;
  // Axis-aligned extents; Degenerate for entities without extent.
  virtual Status geomExtents(Extents3d& out) const = 0;
  // Intersection points with another entity. With a projection plane, both
  // entities are projected onto the plane first and the points lie in it.
  Status intersectWith(const Entity& other, Extend extend, std::vector<Point3>& out,
                       const Plane* projectOnto = nullptr) const;
  // The simpler entities this one breaks into (polyline -> lines and arcs,
  // text -> nothing); NotApplicable when it cannot be exploded.
  virtual Status explode(std::vector<std::unique_ptr<Entity>>& out) const;
  // Entity coordinate system (identity for 3-D entities; the plane of the
  // normal by the arbitrary-axis rule for planar ones).
  virtual Matrix3d ecs() const { return Matrix3d::identity(); }
  // World drawing: writes the entity's geometry to the context.
  virtual void draw(DrawContext& ctx) const = 0;

  // Primitive pieces of the geometry (line segments and circular arcs), used
  // by intersection, extents and drawing. Curves give their exact pieces,
  // other entities their outline; `closedLoop` for a closed outline.
  struct Piece {
    enum Kind { Segment, Arc } kind = Segment;
    Point3 a, b;           // segment ends; arc start and end points
    Point3 center;         // arc
    Vec3 normal{0, 0, 1};  // arc plane normal (counter-clockwise about it)
    Vec3 xAxis{1, 0, 0};   // arc reference axis of the angles
    double radius = 0, startAngle = 0, endAngle = 0;  // arc, endAngle > startAngle
  };
  virtual void pieces(std::vector<Piece>& out) const = 0;
  // Whether intersections may extend the first and last piece.
  virtual bool extendable() const { return false; }

 protected:
  Entity() = default;
  Entity(const Entity&) = default;
  // Hook for subclasses that hold sub-entities (polyline vertices, attributes).
  virtual void propagateProperties() {}

 private:
  // The small members first, side by side, so that no padding is left
  // between them (a drawing holds many entities); the flags fill the end of
  // the object's own members.
  bool visible_ = true;
  bool ltscaleSet_ = false;
  Color color_;
  int lineWeight_ = -1;
  // A transparency of its own as a DXF file gives it (group 440: 0x2000000
  // plus the opacity 0..255, or 0x1000000 by block); 0 by layer.
  int transparency_ = 0;
  ObjectId layer_, linetype_;
  double linetypeScale_ = 1.0;
  XDataSlot xdata_;
  friend class Database;
  friend class DxfReader;
  friend class DxfWriter;
  friend struct HostPeek;
};

}  // namespace cad
