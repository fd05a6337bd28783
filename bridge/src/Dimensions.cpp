// Dimensions of every kind and leaders.
#include "Bridge.h"
#include "DunvaleDimensions.h"
#include "cad/cad.h"

using dunvale::as;

namespace {

// Converts an object pointer to the opaque handle returned to callers.
DbObjectHandle handle(cad::Object* o) { return o; }

// Short converters from a handle to each object type, all going through dunvale::as.
cad::Dimension* D(DbObjectHandle h) { return as<cad::Dimension>(h); }
cad::Leader* L(DbObjectHandle h) { return as<cad::Leader>(h); }
cad::DimStyleTableRecord* R(DbObjectHandle h) { return as<cad::DimStyleTableRecord>(h); }
// Builds a vector from the first three doubles of p. Callers must pass arrays of at least three
// elements.
cad::Vec3 V(const double* p) { return cad::Vec3::from(p); }

}  // namespace

using dunvale::idOf;
using dunvale::newCell;
using dunvale::toHost;

// A point getter and setter pair: Prefix##Name (dimension, out) and
// Prefix##Set##Name (dimension, point).
#define DUNVALE_POINT(Prefix, Name, Cls, getter, setter)                          \
  DUNVALE_API void Prefix##Name(DbObjectHandle h, double out[3]) {              \
    as<Cls>(h)->getter().to(out);                                               \
  }                                                                             \
  DUNVALE_API bool Prefix##Set##Name(DbObjectHandle h, const double p[3]) {     \
    return cad::ok(as<Cls>(h)->setter(V(p)));                                        \
  }
// Generates a double getter and a setter for one member. The setter returns true only for an Ok
// status.
#define DUNVALE_REAL(Prefix, Name, Cls, getter, setter)                           \
  DUNVALE_API double Prefix##Name(DbObjectHandle h) { return as<Cls>(h)->getter(); } \
  DUNVALE_API bool Prefix##Set##Name(DbObjectHandle h, double v) {              \
    return cad::ok(as<Cls>(h)->setter(v));                                           \
  }
// Same as DUNVALE_REAL but with int values. These macros are defined outside extern "C" and
// expanded inside it.
#define DUNVALE_INT(Prefix, Name, Cls, getter, setter)                            \
  DUNVALE_API int Prefix##Name(DbObjectHandle h) { return as<Cls>(h)->getter(); } \
  DUNVALE_API bool Prefix##Set##Name(DbObjectHandle h, int v) {                 \
    return cad::ok(as<Cls>(h)->setter(v));                                           \
  }

extern "C" {

// Aligned and rotated: both are two-point dimensions ----------------------------------------

DUNVALE_API DbObjectHandle AlignedDimensionCreate1(void) {
  // The new dimension belongs to the caller until it is appended, for example with
  // AppendEntityToDbs1, which then takes it over.
  return handle(new cad::AlignedDimension());
}
DUNVALE_API DbObjectHandle AlignedDimensionCreate2(const double x1[3], const double x2[3],
                                                   const double dimLine[3], const wchar_t* text,
                                                   ObjectIdHandle style) {
  // Takes both extension-line origins and a point on the dimension line. The text is converted
  // with toHost, and the style handle is unwrapped with idOf.
  return handle(new cad::AlignedDimension(V(x1), V(x2), V(dimLine), toHost(text), idOf(style)));
}
// These accessors go through cad::TwoPointDimension, so the same generated code also serves the
// rotated dimension below.
DUNVALE_POINT(AlignedDimension, XLine1Point, cad::TwoPointDimension, xLine1Point, setXLine1Point)
DUNVALE_POINT(AlignedDimension, XLine2Point, cad::TwoPointDimension, xLine2Point, setXLine2Point)
DUNVALE_POINT(AlignedDimension, DimLinePoint, cad::TwoPointDimension, dimLinePoint,
              setDimLinePoint)
DUNVALE_REAL(AlignedDimension, Oblique, cad::TwoPointDimension, oblique, setOblique)

DUNVALE_API DbObjectHandle RotatedDimensionCreate1(void) {
  // Default-constructed rotated dimension. Ownership follows the same rules as the aligned one.
  return handle(new cad::RotatedDimension());
}
DUNVALE_API DbObjectHandle RotatedDimensionCreate2(double rotation, const double x1[3],
                                                   const double x2[3], const double dimLine[3],
                                                   const wchar_t* text, ObjectIdHandle style) {
  // Same as the aligned constructor, with the rotation angle first.
  return handle(new cad::RotatedDimension(rotation, V(x1), V(x2), V(dimLine), toHost(text),
                                          idOf(style)));
}
// Uses the cad::TwoPointDimension path, so aligned and rotated handles share these accessors.
DUNVALE_POINT(RotatedDimension, XLine1Point, cad::TwoPointDimension, xLine1Point, setXLine1Point)
DUNVALE_POINT(RotatedDimension, XLine2Point, cad::TwoPointDimension, xLine2Point, setXLine2Point)
DUNVALE_POINT(RotatedDimension, DimLinePoint, cad::TwoPointDimension, dimLinePoint,
              setDimLinePoint)
DUNVALE_REAL(RotatedDimension, Oblique, cad::TwoPointDimension, oblique, setOblique)
DUNVALE_API double RotatedDimension(DbObjectHandle h) {
  // Returns the rotation angle of the dimension.
  return as<cad::RotatedDimension>(h)->rotation();
}
DUNVALE_API bool RotatedDimensionSetRotation(DbObjectHandle h, double angle) {
  // Sets the angle and returns true only for an Ok status.
  return cad::ok(as<cad::RotatedDimension>(h)->setRotation(angle));
}

// Two-line angular ---------------------------------------------------------------------------

DUNVALE_API DbObjectHandle Line2AngularDimensionCreate1(void) {
  // Default-constructed two-line angular dimension.
  return handle(new cad::Angular2LineDimension());
}
DUNVALE_API DbObjectHandle Line2AngularDimensionCreate2(const double s1[3], const double e1[3],
                                                        const double s2[3], const double e2[3],
                                                        const double arc[3], const wchar_t* text,
                                                        ObjectIdHandle style) {
  // The two lines are given by start and end points s1–e1 and s2–e2, and the arc point places the
  // dimension arc.
  return handle(new cad::Angular2LineDimension(V(s1), V(e1), V(s2), V(e2), V(arc), toHost(text),
                                               idOf(style)));
}
// Three of the four line endpoints are generated by the macro. The first line's end point is
// written by hand below.
DUNVALE_POINT(Line2AngularDimension, ArcPoint, cad::Angular2LineDimension, arcPoint, setArcPoint)
DUNVALE_POINT(Line2AngularDimension, XLine1Start, cad::Angular2LineDimension, xLine1Start,
              setXLine1Start)
DUNVALE_POINT(Line2AngularDimension, XLine2Start, cad::Angular2LineDimension, xLine2Start,
              setXLine2Start)
DUNVALE_POINT(Line2AngularDimension, XLine2End, cad::Angular2LineDimension, xLine2End,
              setXLine2End)
DUNVALE_API void Line2AngularDimensionXLine1End(DbObjectHandle h, double out[3]) {
  // Copies the first line's end point into out.
  as<cad::Angular2LineDimension>(h)->xLine1End().to(out);
}
DUNVALE_API bool setXLine1End(DbObjectHandle h, const double p[3]) {
  // Sets that end point from p and reports success as a bool.
  return cad::ok(as<cad::Angular2LineDimension>(h)->setXLine1End(V(p)));
}

// Three-point angular ----------------------------------------------------------------------------

DUNVALE_API DbObjectHandle Point3AngularDimensionCreate1(void) {
  // Default-constructed three-point angular dimension.
  return handle(new cad::Angular3PointDimension());
}
DUNVALE_API DbObjectHandle Point3AngularDimensionCreate2(const double center[3],
                                                         const double x1[3], const double x2[3],
                                                         const double arc[3], const wchar_t* text,
                                                         ObjectIdHandle style) {
  // The angle is given by a center and two extension-line points, and the arc point places the
  // arc.
  return handle(new cad::Angular3PointDimension(V(center), V(x1), V(x2), V(arc), toHost(text),
                                                idOf(style)));
}
// Point accessors for the arc, both extension-line points and the center.
DUNVALE_POINT(Point3AngularDimension, ArcPoint, cad::Angular3PointDimension, arcPoint,
              setArcPoint)
DUNVALE_POINT(Point3AngularDimension, XLine1Point, cad::Angular3PointDimension, xLine1Point,
              setXLine1Point)
DUNVALE_POINT(Point3AngularDimension, XLine2Point, cad::Angular3PointDimension, xLine2Point,
              setXLine2Point)
DUNVALE_POINT(Point3AngularDimension, CenterPoint, cad::Angular3PointDimension, centerPoint,
              setCenterPoint)

// Radial and diametric -------------------------------------------------------------------------

DUNVALE_API DbObjectHandle RadialDimensionCreate1(void) {
  // Default-constructed radial dimension.
  return handle(new cad::RadialDimension());
}
DUNVALE_API DbObjectHandle RadialDimensionCreate2(const double center[3], const double chord[3],
                                                  double leaderLength, const wchar_t* text,
                                                  ObjectIdHandle style) {
  // Built from the center, a point on the chord and the leader length.
  return handle(new cad::RadialDimension(V(center), V(chord), leaderLength, toHost(text),
                                         idOf(style)));
}
// Accessors for the leader length, the center and the chord point.
DUNVALE_REAL(RadialDimension, LeaderLength, cad::RadialDimension, leaderLength, setLeaderLength)
DUNVALE_POINT(RadialDimension, Center, cad::RadialDimension, center, setCenter)
DUNVALE_POINT(RadialDimension, ChordPoint, cad::RadialDimension, chordPoint, setChordPoint)

DUNVALE_API DbObjectHandle DiametricDimensionCreate1(void) {
  // Default-constructed diametric dimension.
  return handle(new cad::DiametricDimension());
}
DUNVALE_API DbObjectHandle DiametricDimensionCreate2(const double chord[3],
                                                     const double farChord[3],
                                                     double leaderLength, const wchar_t* text,
                                                     ObjectIdHandle style) {
  // Built from two chord points and the leader length.
  return handle(new cad::DiametricDimension(V(chord), V(farChord), leaderLength, toHost(text),
                                            idOf(style)));
}
// Accessors for the leader length and both chord points.
DUNVALE_REAL(DiametricDimension, LeaderLength, cad::DiametricDimension, leaderLength,
             setLeaderLength)
DUNVALE_POINT(DiametricDimension, ChordPoint, cad::DiametricDimension, chordPoint, setChordPoint)
DUNVALE_POINT(DiametricDimension, FarChordPoint, cad::DiametricDimension, farChordPoint,
              setFarChordPoint)

// Ordinate ---------------------------------------------------------------------------------------

DUNVALE_API DbObjectHandle OrdinateDimensionCreate1(void) {
  // Default-constructed ordinate dimension.
  return handle(new cad::OrdinateDimension());
}
DUNVALE_API DbObjectHandle OrdinateDimensionCreate2(bool useXAxis, const double definingPoint[3],
                                                    const double leaderEndPoint[3],
                                                    const wchar_t* text, ObjectIdHandle style) {
  // useXAxis chooses which axis the dimension measures, and the leader end point positions its
  // text.
  return handle(new cad::OrdinateDimension(useXAxis, V(definingPoint), V(leaderEndPoint),
                                           toHost(text), idOf(style)));
}
DUNVALE_API bool OrdinateDimensionIsUsingXAxis(DbObjectHandle h) {
  // Reports whether the dimension measures along the X axis.
  return as<cad::OrdinateDimension>(h)->isUsingXAxis();
}
DUNVALE_API bool OrdinateDimensionIsUsingYAxis(DbObjectHandle h) {
  // Reported as the negation of the X-axis flag, so the two queries always disagree.
  return !as<cad::OrdinateDimension>(h)->isUsingXAxis();
}
DUNVALE_API bool OrdinateDimensionUseXAxis(DbObjectHandle h) {
  // Switches the dimension to the X axis and returns true only for an Ok status.
  return cad::ok(as<cad::OrdinateDimension>(h)->useXAxis());
}
DUNVALE_API bool OrdinateDimensionUseYAxis(DbObjectHandle h) {
  // Switches to the Y axis.
  return cad::ok(as<cad::OrdinateDimension>(h)->useYAxis());
}
// Point accessors for the origin, the defining point and the leader end point.
DUNVALE_POINT(OrdinateDimension, Origin, cad::OrdinateDimension, origin, setOrigin)
DUNVALE_POINT(OrdinateDimension, DefiningPoint, cad::OrdinateDimension, definingPoint,
              setDefiningPoint)
DUNVALE_POINT(OrdinateDimension, LeaderEndPoint, cad::OrdinateDimension, leaderEndPoint,
              setLeaderEndPoint)

// Every dimension --------------------------------------------------------------------------------

DUNVALE_POINT(Dimension, TextPosition, cad::Dimension, textPosition, setTextPosition)
DUNVALE_API bool DimensionIsUsingDefaultTextPosition(DbObjectHandle h) {
  // Reports whether the text sits at its default position.
  return D(h)->isUsingDefaultTextPosition();
}
DUNVALE_API bool DimensionUseSetTextPosition(DbObjectHandle h) {
  // With useSetTextPosition, the position from DimensionSetTextPosition is used.
  // useDefaultTextPosition returns the text to its default placement.
  return cad::ok(D(h)->useSetTextPosition());
}
DUNVALE_API bool DimensionUseDefaultTextPosition(DbObjectHandle h) {
  return cad::ok(D(h)->useDefaultTextPosition());
}
// Getter and setter for the dimension's normal vector.
DUNVALE_POINT(Dimension, Normal, cad::Dimension, normal, setNormal)
DUNVALE_API bool DimensionIsPlanar(DbObjectHandle) { return true; }
// Getter and setter for the elevation.
DUNVALE_REAL(Dimension, Elevation, cad::Dimension, elevation, setElevation)
DUNVALE_API int DimensionDimensionText(DbObjectHandle h, wchar_t* buffer, int bufferLength) {
  // The dimension text is converted from host text and copied into the caller's buffer of
  // bufferLength wide characters. The return value is whatever dunvale::copyOut reports.
  return dunvale::copyOut(dunvale::fromHost(D(h)->dimensionText().c_str()), buffer,
                          bufferLength);
}
DUNVALE_API bool DimensionSetDimensionText(DbObjectHandle h, const wchar_t* text) {
  // The text is converted with toHost before it is stored.
  return cad::ok(D(h)->setDimensionText(toHost(text)));
}
// Getter and setter for the text rotation.
DUNVALE_REAL(Dimension, TextRotation, cad::Dimension, textRotation, setTextRotation)
DUNVALE_API ObjectIdHandle DimensionDimensionStyle(DbObjectHandle h) {
  // The style id is wrapped in a new cell for the caller.
  return newCell(D(h)->dimensionStyle());
}
DUNVALE_API bool DimensionSetDimensionStyle(DbObjectHandle h, ObjectIdHandle style) {
  return cad::ok(D(h)->setDimensionStyle(idOf(style)));
}
// Text attachment and line-spacing style are plain ints, and the line-spacing factor is a double.
DUNVALE_INT(Dimension, TextAttachment, cad::Dimension, textAttachment, setTextAttachment)
DUNVALE_INT(Dimension, TextLineSpacingStyle, cad::Dimension, textLineSpacingStyle,
            setTextLineSpacingStyle)
DUNVALE_REAL(Dimension, TextLineSpacingFactor, cad::Dimension, textLineSpacingFactor,
             setTextLineSpacingFactor)
DUNVALE_API bool DimensionGetDimstyleData(DbObjectHandle h, DbObjectHandle record) {
  // A null record returns false. Otherwise the dimension's effective style values are copied into
  // the given record.
  return record && cad::ok(D(h)->getDimstyleData(*R(record)));
}
DUNVALE_API bool DimensionSetDimstyleData1(DbObjectHandle h, DbObjectHandle record) {
  // Applies the values of an open record to this dimension. DimensionSetDimstyleData2 takes a
  // style id instead.
  return record && cad::ok(D(h)->setDimstyleData(*R(record)));
}
DUNVALE_API bool DimensionSetDimstyleData2(DbObjectHandle h, ObjectIdHandle style) {
  return cad::ok(D(h)->setDimstyleData(idOf(style)));
}
DUNVALE_API void DimensionErased(DbObjectHandle, DbObjectHandle, bool) {}
DUNVALE_API void DimensionObjectClosed(DbObjectHandle, ObjectIdHandle) {}
// Getter and setter for the horizontal rotation.
DUNVALE_REAL(Dimension, HorizontalRotation, cad::Dimension, horizontalRotation,
             setHorizontalRotation)
DUNVALE_API ObjectIdHandle DimensionDimBlockId(DbObjectHandle h) {
  // The id of the dimension's block is wrapped in a new cell.
  return newCell(D(h)->dimBlockId());
}
DUNVALE_API bool DimensionSetDimBlockId(DbObjectHandle h, ObjectIdHandle block) {
  return cad::ok(D(h)->setDimBlockId(idOf(block)));
}
// Getter and setter for the position of the dimension block.
DUNVALE_POINT(Dimension, DimBlockPosition, cad::Dimension, dimBlockPosition, setDimBlockPosition)
DUNVALE_API bool DimensionRecomputeDimBlock(DbObjectHandle h, bool forceUpdate) {
  // forceUpdate is passed through to the block recompute.
  return cad::ok(D(h)->recomputeDimBlock(forceUpdate));
}
DUNVALE_API bool DimensionGenerateLayout(DbObjectHandle h) {
  // Identical to DimensionRecomputeDimBlock with forceUpdate set to true.
  return cad::ok(D(h)->recomputeDimBlock(true));
}
DUNVALE_API bool DimensionMeasurement(DbObjectHandle h, double* out) {
  double value = 0;
  // A null out-pointer returns false before any measuring. *out is written only when the
  // measurement succeeds.
  if (!out || !cad::ok(D(h)->measurement(value))) return false;
  *out = value;
  return true;
}
DUNVALE_API bool DimensionGetOsnapPoints(DbObjectHandle, int, int, const double*, const double*,
                                         MatrixHandle, const double*, int, const int*, int) {
  return false;
}

// Leaders -----------------------------------------------------------------------------------------

DUNVALE_API DbObjectHandle LeaderCreate(void) { return handle(new cad::Leader()); }
// appendVertex's own bool result is returned directly, not a status passed through cad::ok.
DUNVALE_API bool LeaderAppendVertex(DbObjectHandle h, const double p[3]) {
  return L(h)->appendVertex(V(p));
}
DUNVALE_API bool LeaderSetDimldrblk(DbObjectHandle h, const wchar_t* blockName) {
  // Sets the arrow by block name, converted with toHost.
  return cad::ok(L(h)->setArrowBlock(toHost(blockName)));
}
DUNVALE_API bool LeaderSetDimasz(DbObjectHandle h, double size) {
  // Sets the arrow size.
  return cad::ok(L(h)->setArrowSize(size));
}
DUNVALE_API void LeaderSetPlane(DbObjectHandle h, const double point[3], const double normal[3]) {
  // The plane is given by a point on it and its normal. No result is returned.
  L(h)->setPlane(V(point), V(normal));
}
// Copies the leader's normal into out.
DUNVALE_API void LeaderNormal(DbObjectHandle h, double out[3]) { L(h)->normal().to(out); }
// Returns the vertex count.
DUNVALE_API int LeaderNormalNumVertices(DbObjectHandle h) { return L(h)->numVertices(); }
// out is written only when the first vertex can be read. The same holds for the last-vertex and
// indexed reads below.
DUNVALE_API bool LeaderFirstVertex(DbObjectHandle h, double out[3]) {
  cad::Point3 p;
  if (!cad::ok(L(h)->firstVertex(p))) return false;
  p.to(out);
  return true;
}
DUNVALE_API bool LeaderLastVertex(DbObjectHandle h, double out[3]) {
  cad::Point3 p;
  if (!cad::ok(L(h)->lastVertex(p))) return false;
  p.to(out);
  return true;
}
DUNVALE_API bool LeaderVertexAt(DbObjectHandle h, int index, double out[3]) {
  cad::Point3 p;
  // The index is passed unchecked to vertexAt, and its status decides the result.
  if (!cad::ok(L(h)->vertexAt(index, p))) return false;
  p.to(out);
  return true;
}
DUNVALE_API bool LeaderSetVertexAt(DbObjectHandle h, int index, const double p[3]) {
  // Replaces the vertex at index and returns setVertexAt's bool directly.
  return L(h)->setVertexAt(index, V(p));
}
DUNVALE_API bool LeaderHasArrowHead(DbObjectHandle h) { return L(h)->hasArrowHead(); }
// Always passes true, so this call can only turn the arrowhead on.
DUNVALE_API bool LeaderEnableArrowHead(DbObjectHandle h) {
  return cad::ok(L(h)->enableArrowHead(true));
}
DUNVALE_API bool LeaderHasHookLine(DbObjectHandle h) { return L(h)->hasHookLine(); }
// Switches the leader to a spline path. DimensionSetToStraightLeader-style counterpart below makes
// it straight.
DUNVALE_API bool LeaderSetToSplineLeader(DbObjectHandle h) {
  return cad::ok(L(h)->setToSplineLeader());
}
DUNVALE_API bool LeaderSetToStraightLeader(DbObjectHandle h) {
  return cad::ok(L(h)->setToStraightLeader());
}
DUNVALE_API int LeaderGetDimstyleData(DbObjectHandle h, DbObjectHandle* record) {
  // A null pointer or a null handle inside it yields InvalidInput as an int. Otherwise the status
  // from copying the style data is returned the same way.
  if (!record || !*record) return cad::toInt(cad::Status::InvalidInput);
  return cad::toInt(L(h)->getDimstyleData(*R(*record)));
}
DUNVALE_API int LeaderSetDimstyleData1(DbObjectHandle h, DbObjectHandle record) {
  // A null record yields InvalidInput. Otherwise the leader takes the record's values.
  if (!record) return cad::toInt(cad::Status::InvalidInput);
  return cad::toInt(L(h)->setDimstyleData(*R(record)));
}
DUNVALE_API int LeaderSetDimstyleData2(DbObjectHandle h, ObjectIdHandle style) {
  // Applies style values by id and returns the status as an int, unlike the bool results used for
  // dimensions.
  return cad::toInt(L(h)->setDimstyleData(idOf(style)));
}

}  // extern "C"
