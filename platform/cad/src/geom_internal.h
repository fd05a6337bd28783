#pragma once
// Geometry helpers shared by the entity sources; not part of the interface.
#include <optional>
#include <vector>

#include "cad/entity.h"
#include "cad/textengine.h"

namespace cad {
class LayerTableRecord;
class TextStyleTableRecord;
class DimStyleTableRecord;
struct DimValues;
class Text;

// Reads properties without the open discipline, for the host's own drawing,
// file and lookup code.
struct HostPeek {
  static Color color(const Entity& e) { return e.color_; }
  static ObjectId layer(const Entity& e) { return e.layer_; }
  static ObjectId linetype(const Entity& e) { return e.linetype_; }
  static double linetypeScale(const Entity& e) { return e.linetypeScale_; }
  static bool visible(const Entity& e) { return e.visible_; }
  static int lineWeight(const Entity& e) { return e.lineWeight_; }
  static Color color(const LayerTableRecord& r);
  static bool isOff(const LayerTableRecord& r);
  static bool isFrozen(const LayerTableRecord& r);
  static TextStyleSpec textStyle(const TextStyleTableRecord& r);
  static ObjectId style(const Text& t);
  static const DimValues& dimValues(const DimStyleTableRecord& r);
};
}  // namespace cad

namespace cad::geom {

// The dash pattern an entity is drawn with, in drawing units: its linetype
// (its layer's when by layer), scaled by its own linetype scale and LTSCALE;
// nothing when by block (the reference's applies). Continuous and unknown
// linetypes give an empty pattern.
std::optional<std::vector<double>> linetypeDashes(const Entity& e);

// Angle of a point about an arc piece's centre, in [0, 2 pi), from its x axis.
double arcAngleOf(const Entity::Piece& p, const Point3& q);
Point3 arcPointAt(const Entity::Piece& p, double angle);
// Whether an angle lies within the arc piece's span (with a tolerance).
bool angleInArc(const Entity::Piece& p, double angle, double tolAngle);
// Points along the arc piece from start to end within the chord tolerance.
void tessellateArc(const Entity::Piece& p, std::vector<Point3>& out, double chordTol);
// Nearest point of a piece to q.
Point3 closestOnPiece(const Entity::Piece& p, const Point3& q);
double pieceLength(const Entity::Piece& p);
void pieceExtents(const Entity::Piece& p, Extents3d& e);
// The colour of an entity's layer (7 when it has none).
Color layerColour(const Entity& e);
// The colour an entity shows: its own, its layer's when by layer, white/black
// (7) when by block.
Color shownColor(const Entity& e);

}  // namespace cad::geom
