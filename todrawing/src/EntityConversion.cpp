/*
 * Turns one entity of the entity model into one new host entity through the bridge calls. Convert
 * tests the entity's kind in a fixed order, casts it and hands it to a per-kind function. A raw
 * curve becomes a plain host line, circle or arc; any other curve becomes a wide two-dimensional
 * polyline with scaled widths. finishCurve then gives every curve its colour, layer and linetype.
 * Text and dimensions look up the fixed text style by name. Dimensions are appended inside
 * applyDimensionStyle and come back open for write, flagged appendedAndOpen; every other result is
 * in no database, and null always means nothing was made.
 */
#include "EntityConversion.h"

#include <cmath>
#include <string>
#include <vector>

#include "ArcGeometry.h"
#include "BridgeCalls.h"
#include "ColorTable.h"
#include "DrawingTables.h"
#include "qbCurve.h"
#include "qbDimension.h"
#include "qbHatch.h"
#include "qbText.h"

namespace pliskow {

namespace {

// Looked up on every call: a missing style stops a text conversion, while a dimension goes on
// without setting its text style.
const wchar_t* const kTextStyle = L"qb_文字样式";
const wchar_t* const kArrowBlock = L"_ARCHTICK";

// The implicit const double* lets a temporary Point go straight into a bridge call taking a point
// array; the pointer lives only as long as that temporary, to the end of the full call expression.
struct Point {
  double v[3];
  explicit Point(const GeVecPt3D& p) : v{p.x, p.y, p.z} {}
  operator const double*() const { return v; }
};

// Widths of a curve drawn as a wide polyline: both end widths when both are
// set, else the line width for both; scaled by the drawing scale.
void widenedWidths(const qbCurve& curve, double& start, double& end) {
  // Example: startWidth 0.5 and endWidth -1 fail the test, so both ends take width; width 0.3 with
  // drawingScale 100 gives 30 at each end.
  if (curve.startWidth >= 0 && curve.endWidth >= 0) {
    start = curve.startWidth;
    end = curve.endWidth;
  } else {
    start = end = curve.width;
  }
  start *= curve.drawingScale;
  end *= curve.drawingScale;
}

// A plain two-dimensional polyline through the vertices at elevation 0.
DbObjectHandle widePolyline(const qbCurve& curve, const std::vector<GeVecPt3D>& vertices,
                            bool closed, const double* bulges) {
  std::vector<double> coords;
  coords.reserve(vertices.size() * 3);
  // Vertices are packed as consecutive x, y, z triples, and vertices.size() goes to the bridge as
  // the vertex count.
  for (const GeVecPt3D& p : vertices) coords.insert(coords.end(), {p.x, p.y, p.z});
  double start = 0, end = 0;
  widenedWidths(curve, start, end);
  return Polyline2dCreate2(0, coords.data(), static_cast<int>(vertices.size()), 0.0, closed,
                           start, end, bulges);
}

// Colour, layer and linetype of a finished curve.
DbObjectHandle finishCurve(const qbCurve& curve, DbObjectHandle host, DataBaseHandle database) {
  // A failed creation passes null through, so Convert reports nothing made.
  if (!host) return nullptr;
  ApplyColorAndLayer(curve, host, database);
  ApplyLinetype(host, database, curve);
  return host;
}

DbObjectHandle convertLine(const qbLine& line, DataBaseHandle database) {
  DbObjectHandle host = nullptr;
  // A raw curve keeps no width and becomes a host line; otherwise the two end points make a wide
  // open polyline.
  if (line.IsRawCurve()) {
    host = LineCreate(Point(line.startPoint), Point(line.endPoint));
  } else {
    host = widePolyline(line, {line.startPoint, line.endPoint}, false, nullptr);
  }
  return finishCurve(line, host, database);
}

DbObjectHandle convertCircle(const qbCircle2d& circle, DataBaseHandle database) {
  DbObjectHandle host = nullptr;
  if (circle.IsRawCurve()) {
    const double normal[3] = {0, 0, 1};
    host = CircleCreate2(Point(circle.center), normal, circle.radius);
  } else {
    // Two half circles through centre +- (radius, 0, 0).
    const GeVecPt3D offset(circle.radius, 0, 0);
    // A bulge of 1 is a half circle, so two segments on a closed polyline make the whole circle;
    // centre (0,0) and radius 2 give vertices (2,0) and (-2,0).
    const double bulges[2] = {1, 1};
    host = widePolyline(circle, {circle.center + offset, circle.center - offset}, true, bulges);
  }
  return finishCurve(circle, host, database);
}

DbObjectHandle convertArc(const qbArc2d& arc, DataBaseHandle database) {
  GeVecPt3D s = arc.firstPoint, m = arc.secondPoint, e = arc.thirdPoint;
  GeVecPt3D c = ThreePointCenter(s, m, e);
  // A three-point arc has no other data to fall back on, so it is dropped when its points give no
  // centre.
  if (!IsFinite(c) && !arc.isThreePoint) {
    // Points that give no centre on an arc defined by centre, radius and
    // angles: take the points those give.
    arc.GetThreePointsFromAngles(s, m, e);
    c = ThreePointCenter(s, m, e);
  }
  if (!IsFinite(c)) return nullptr;  // collinear or coincident points: no arc

  DbObjectHandle host = nullptr;
  if (arc.IsRawCurve()) {
    // The radius is measured to the middle point m, which lies on the arc.
    const double radius = (c - m).Modul();
    const double aS = PolarAngle(s - c);
    const double aE = PolarAngle(e - c);
    // The host arc runs counter-clockwise from start to end and must pass m.
    const bool counterClockwise = Turn(s, m, e) < 0;
    host = ArcCreate2(Point(c), radius, counterClockwise ? aS : aE, counterClockwise ? aE : aS);
  } else {
    // One bulge for the segment s to e through m; the 0 belongs to the end vertex of the open
    // polyline.
    const double bulges[2] = {ArcBulge(s, m, e), 0};
    host = widePolyline(arc, {s, e}, false, bulges);
  }
  return finishCurve(arc, host, database);
}

DbObjectHandle convertPolyLine(const qbPolyLine& polyline, DataBaseHandle database) {
  // Fewer than two vertices make no curve, so nothing is made.
  if (polyline.vertices.size() < 2) return nullptr;
  DbObjectHandle host = PolylineCreate1();
  if (!host) return nullptr;
  if (polyline.constantWidth > 0) PolylineSetConstantWidth(host, polyline.constantWidth);
  PolylineSetElevation(host, polyline.elevation);
  PolylineSetNormal(host, Point(polyline.normal));
  PolylineSetClosed(host, polyline.closed);
  // A vertex width that is not set (negative) takes the constant width, as
  // the constant width set on the still empty polyline reaches no vertex.
  const double unset = polyline.constantWidth > 0 ? polyline.constantWidth : 0;
  auto widthOf = [unset](double w) { return w < 0 ? unset : w; };
  unsigned index = 0;
  for (const PolyLineVertex& v : polyline.vertices) {
    // Only x and y go to each vertex; height and plane come from the elevation and normal already
    // set.
    const double position[2] = {v.position.x, v.position.y};
    // index counts up from 0, so vertices are appended in the entity's order.
    PolylineAddVertexAt(host, index++, position, v.bulge, widthOf(v.startWidth),
                        widthOf(v.endWidth));
  }
  return finishCurve(polyline, host, database);
}

DbObjectHandle convertLeader(const qbDimLead& leader, DataBaseHandle database) {
  if (leader.points.size() < 2) return nullptr;
  DbObjectHandle host = LeaderCreate();
  if (!host) return nullptr;
  LeaderSetDimldrblk(host, leader.getArrowStyle().c_str());
  // The arrow size is 2.5 drawing units scaled: drawingScale 100 gives 250.
  LeaderSetDimasz(host, 2.5 * leader.drawingScale);
  for (const GeVecPt3D& p : leader.points) LeaderAppendVertex(host, Point(p));
  return finishCurve(leader, host, database);
}

DbObjectHandle convertText(const qbText& text, DataBaseHandle database) {
  if (text.text.empty()) return nullptr;
  ObjectIdHandle style = qbGetTextStyleId(database, kTextStyle);
  if (!style) return nullptr;
  const double origin[3] = {0, 0, 0};
  const double height = text.textHeight * text.drawingScale;
  DbObjectHandle host =
      TextCreate2(origin, text.text.c_str(), style, height, text.angle * kPi / 180);
  // The style id is freed before the null check, so it is released whether or not the text was
  // made.
  FreeObjectId(style);
  if (!host) return nullptr;

  // The width factor is narrowed when the scaled text would exceed maxWidth: height 5, factor 1.2
  // and maxWidth 4 give 6 > 4, so the factor becomes 0.8.
  double widthFactor = text.textWidthFactor;
  if (text.maxWidth > kNear && height * text.textWidthFactor > text.maxWidth)
    widthFactor = text.maxWidth / height;
  TextSetWidthFactor(host, widthFactor);

  const Point at(text.position);
  // The alignment point and the position get the same point, so whichever the host uses for the
  // chosen modes lands on text.position.
  if (text.hAlignment == 1 || text.hAlignment == 2) {
    TextSetHorizontalMode(host, text.hAlignment);  // 1 centre, 2 right
    TextSetAlignmentPoint(host, at);
  } else {
    TextSetPosition(host, at);
  }
  if (text.vAlignment == 1 || text.vAlignment == 2) {
    TextSetVerticalMode(host, text.vAlignment + 1);  // 2 middle, 3 top
    TextSetAlignmentPoint(host, at);
  } else {
    TextSetPosition(host, at);
  }
  // Called after every mode and point is set, so the adjustment sees the final alignment.
  TextAdjustAlignment(host, database);
  ApplyColorAndLayer(text, host, database);
  return host;
}

// What the dimension style overrides take from a dimension entity.
struct DimensionStyle {
  double textHeight;
  double drawingScale;
  double blockScale;
  bool useTextColor;
  qbColor textColor;
  int dimDec;
  bool angular;
};

// Appends the dimension, reopens it for write and gives it its own style
// overrides. The dimension stays open for write; null when it could not be
// appended or reopened.
DbObjectHandle applyDimensionStyle(DbObjectHandle dimension, const DimensionStyle& style,
                                   DataBaseHandle database) {
  // The dimension must be in the database before its style data can be read and overridden; the id
  // cell is freed once the entity is opened.
  ObjectIdHandle id = AppendEntityToDbs2(database, dimension);
  if (!id) return nullptr;
  DbObjectHandle opened = OpenDbEntity(id, true);
  FreeObjectId(id);
  if (!opened) return nullptr;

  DbObjectHandle record = CreateDimStyleTableRecord();
  // Without a record the dimension is still returned open, with no overrides, so the caller must
  // still close it.
  if (!record) return opened;
  DimensionGetDimstyleData(opened, record);
  if (style.useTextColor)
    DimStyleTableRecordSetDimclrt(record, NearestColorIndex(style.textColor.r, style.textColor.g,
                                                            style.textColor.b));
  if (ObjectIdHandle textStyle = qbGetTextStyleId(database, kTextStyle)) {
    DimStyleTableRecordSetDimtxsty(record, textStyle);
    FreeObjectId(textStyle);
  }
  // Arrows are half the text height: textHeight 3.5 gives 1.75.
  DimStyleTableRecordSetDimasz(record, 0.5 * style.textHeight);
  DimStyleTableRecordSetDimtxt(record, style.textHeight);
  DimStyleTableRecordSetDimsah(record, true);
  DimStyleTableRecordSetDimtix(record, true);
  DimStyleTableRecordSetDimblk_2(record, kArrowBlock);
  DimStyleTableRecordSetDimblk1_2(record, kArrowBlock);
  DimStyleTableRecordSetDimblk2_2(record, kArrowBlock);
  DimStyleTableRecordSetDimscale(record, style.drawingScale);
  // Example: blockScale 50 and drawingScale 100 give a length factor of 0.5.
  DimStyleTableRecordSetDimlfac(record, style.blockScale / style.drawingScale);
  // A linear dimension takes any dimDec as its decimals; an angular one takes 0 to 8 as decimals,
  // maps 9 to 11 onto angular codes 0 to 2 and sets nothing for any other value.
  if (!style.angular) {
    DimStyleTableRecordSetDimdec(record, style.dimDec);
  } else if (style.dimDec >= 0 && style.dimDec <= 8) {
    DimStyleTableRecordSetDimdec(record, style.dimDec);
  } else if (style.dimDec >= 9 && style.dimDec <= 11) {
    // Degrees; degrees and minutes; degrees, minutes and seconds.
    DimStyleTableRecordSetDimadec(record, style.dimDec - 9);
  }
  DimensionSetDimstyleData1(opened, record);
  FreeDbObject(record);
  return opened;
}

DbObjectHandle convertDimLength(const qbDimLength& dim, DataBaseHandle database) {
  const GeVecPt3D& p1 = dim.startPoint;
  const GeVecPt3D& p2 = dim.endPoint;
  // Coincident or nearly coincident end points measure nothing.
  if ((p2 - p1).Modul2() < kNear) return nullptr;

  // A rotated dimension at this angle, or an aligned one (negative).
  double rotation = -1;
  // Types 1 and 2 force horizontal and vertical; otherwise equal x gives vertical and equal y
  // horizontal, so (0,0) to (0,5) gets kHalfPi, and any other pair is aligned.
  if (dim.dimType == 1) {
    rotation = 0;
  } else if (dim.dimType == 2) {
    rotation = kHalfPi;
  } else if (std::fabs(p1.x - p2.x) < kNear) {
    rotation = kHalfPi;
  } else if (std::fabs(p1.y - p2.y) < kNear) {
    rotation = 0;
  }

  DbObjectHandle host = nullptr;
  if (rotation >= 0) {
    host = RotatedDimensionCreate1();
    if (!host) return nullptr;
    RotatedDimensionSetXLine1Point(host, Point(p1));
    RotatedDimensionSetXLine2Point(host, Point(p2));
    RotatedDimensionSetDimLinePoint(host, Point(dim.dimPoint));
    RotatedDimensionSetRotation(host, rotation);
  } else {
    host = AlignedDimensionCreate1();
    if (!host) return nullptr;
    AlignedDimensionSetXLine1Point(host, Point(p1));
    AlignedDimensionSetXLine2Point(host, Point(p2));
    AlignedDimensionSetDimLinePoint(host, Point(dim.dimPoint));
  }
  // An empty text leaves the host's measured text in place.
  if (!dim.text.empty()) DimensionSetDimensionText(host, dim.text.c_str());
  ApplyColorAndLayer(dim, host, database);
  // The result is already appended and open, which Convert records in appendedAndOpen.
  return applyDimensionStyle(host,
                             {dim.textHeight, dim.drawingScale, dim.blockScale, dim.useTextColor,
                              dim.textColor, dim.dimDec, false},
                             database);
}

DbObjectHandle convertDimAng(const qbDimAng& dim, DataBaseHandle database) {
  DbObjectHandle host = Point3AngularDimensionCreate1();
  if (!host) return nullptr;
  Point3AngularDimensionSetXLine1Point(host, Point(dim.startPoint));
  Point3AngularDimensionSetXLine2Point(host, Point(dim.endPoint));
  Point3AngularDimensionSetArcPoint(host, Point(dim.dimPoint));
  Point3AngularDimensionSetCenterPoint(host, Point(dim.center));
  if (!dim.text.empty()) DimensionSetDimensionText(host, dim.text.c_str());
  // An angular dimension takes neither the entity's colour nor its layer.
  return applyDimensionStyle(host,
                             {dim.textHeight, dim.drawingScale, dim.blockScale, dim.useTextColor,
                              dim.textColor, dim.dimDec, true},
                             database);
}

DbObjectHandle convertHatch(const qbHatch& hatch, DataBaseHandle database) {
  const std::vector<qbHatchData>& boundary = hatch.boundary;
  // Fewer than two records, or two straight points, enclose no area.
  if (boundary.size() < 2) return nullptr;
  if (boundary.size() == 2 && !boundary[0].hasTwo && !boundary[1].hasTwo) return nullptr;

  // The loop's vertices (x, y, 0) and the bulge of the segment each starts.
  std::vector<double> points;
  std::vector<double> bulges;
  auto emit = [&](const GeVecPt3D& p, double bulge) {
    points.insert(points.end(), {p.x, p.y, 0.0});
    bulges.push_back(bulge);
  };
  // Trace: records A, B straight, then C reached through M give vertices A, B, C, A with bulges 0,
  // the bulge of B–M–C, 0, 0.
  const GeVecPt3D first = boundary[0].one;
  GeVecPt3D previous = first;
  for (std::size_t i = 1; i < boundary.size(); ++i) {
    const qbHatchData& record = boundary[i];
    if (record.hasTwo) {
      emit(previous, ArcBulge(previous, record.one, record.two));
      previous = record.two;
    } else {
      emit(previous, 0);
      previous = record.one;
    }
  }
  // A last point already at the first one is not repeated, since the loop always closes on first.
  if ((previous - first).Modul2() >= kNear) emit(previous, 0);
  emit(first, 0);  // the loop ends on its first point

  const int count = static_cast<int>(bulges.size());
  if (count < 2) return nullptr;
  DbObjectHandle host = HatchCreate();
  if (!host) return nullptr;
  // A hatch whose loop fails is in no database, so it is freed here and null returned.
  if (!HatchAppendLoop2(host, 0, points.data(), count, bulges.data(), count)) {
    FreeDbObject(host);
    return nullptr;
  }
  const wchar_t* pattern = L"SOLID";
  // Types 1 and 2 pick a scaled STEEL or AR-CONC pattern; any other type stays SOLID with no scale
  // set.
  if (hatch.hatchTye == 1 || hatch.hatchTye == 2) {
    HatchSetPatternScale(host, 2 * hatch.drawingScale);
    pattern = hatch.hatchTye == 1 ? L"STEEL" : L"AR-CONC";
  }
  HatchSetPattern(host, 1, pattern);  // a predefined pattern
  HatchSetHatchStyle(host, 0);         // normal
  // Evaluated only after pattern and style are set, so the fill uses them.
  HatchEvaluateHatch(host, false);
  ApplyColorAndLayer(hatch, host, database);
  return host;
}

template <class T>
const T* as(const qbEntityBase& entity) {
  // Null when the kind flag and the actual class disagree; the branch then makes nothing.
  return dynamic_cast<const T*>(&entity);
}

}  // namespace

Converted Convert(const qbEntityBase& entity, DataBaseHandle database) {
  Converted out;
  if (entity.IsKindOf(etLine)) {
    if (const qbLine* line = as<qbLine>(entity)) out.entity = convertLine(*line, database);
  } else if (entity.IsKindOf(etCircle) && !entity.IsKindOf(etArc)) {
    if (const qbCircle2d* circle = as<qbCircle2d>(entity))
      out.entity = convertCircle(*circle, database);
  } else if (entity.IsKindOf(etArc)) {
    if (const qbArc2d* arc = as<qbArc2d>(entity)) out.entity = convertArc(*arc, database);
  } else if (entity.IsKindOf(etPolyLine)) {
    if (const qbPolyLine* polyline = as<qbPolyLine>(entity))
      out.entity = convertPolyLine(*polyline, database);
  } else if (entity.IsKindOf(etDimLead)) {
    if (const qbDimLead* leader = as<qbDimLead>(entity))
      out.entity = convertLeader(*leader, database);
  } else if (entity.IsKindOf(etText)) {
    if (const qbText* text = as<qbText>(entity)) out.entity = convertText(*text, database);
  } else if (entity.IsKindOf(etDimLength)) {
    if (const qbDimLength* dim = as<qbDimLength>(entity)) {
      out.entity = convertDimLength(*dim, database);
      // The flag is set only when a dimension was really made, so a null result never asks the
      // caller to close anything.
      out.appendedAndOpen = out.entity != nullptr;
    }
  } else if (entity.IsKindOf(etDimAng)) {
    if (const qbDimAng* dim = as<qbDimAng>(entity)) {
      out.entity = convertDimAng(*dim, database);
      out.appendedAndOpen = out.entity != nullptr;
    }
  } else if (entity.IsKindOf(etHatch)) {
    if (const qbHatch* hatch = as<qbHatch>(entity)) out.entity = convertHatch(*hatch, database);
  }
  // An unknown kind returns the empty result: no entity, flag false.
  return out;
}

}  // namespace pliskow
