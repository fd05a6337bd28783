#pragma once
// Lightweight polylines (Polyline*), two- and three-dimensional polylines
// with vertex objects (Polyline2d*, Polyline3d*) and multilines (AcDbMline*).
// Create functions give a new entity in no database; getters give the value
// or write the caller's doubles; setters give true on success unless noted.
#include "DunvaleApi.h"

#define DUNVALE_E DUNVALE_EXTERN_C DUNVALE_API

// Lightweight polylines: vertices (x, y) in the plane of the normal ---------------------
DUNVALE_E DbObjectHandle PolylineCreate1(void);
DUNVALE_E DbObjectHandle PolylineCreate2(unsigned vertexCount);
// Inserts before index (index == count appends).
DUNVALE_E bool PolylineAddVertexAt(DbObjectHandle polyline, unsigned index, const double point[2],
                                   double bulge, double startWidth, double endWidth);
DUNVALE_E void PolylineSetClosed(DbObjectHandle polyline, bool closed);
DUNVALE_E void PolylineSetElevation(DbObjectHandle polyline, double elevation);
DUNVALE_E bool PolylineSetConstantWidth(DbObjectHandle polyline, double width);
DUNVALE_E bool PolylineSetNormal(DbObjectHandle polyline, const double normal[3]);
// Takes the geometry of a two-dimensional polyline (vertices, bulges, widths,
// closure, plane). With transferId this polyline (in no database) also takes
// the 2-D polyline's place and id in its database (the 2-D polyline open for
// write; afterwards it is in no database and the caller frees it; this one is
// left open for write and the caller closes it).
DUNVALE_E bool PolylineConvertFrom(DbObjectHandle polyline, DbObjectHandle polyline2d,
                                   bool transferId);
// A new two-dimensional polyline with this polyline's geometry and widths
// in *out. Without transferId it is in no database; with it (this polyline
// resident and open for write) it takes this polyline's place and id, open
// for write for the caller to close, and this one leaves the database for
// the caller to free.
DUNVALE_E bool PolylineConvertTo(DbObjectHandle polyline, DbObjectHandle* out, bool transferId);
DUNVALE_E void PolylineReset(DbObjectHandle polyline, bool reuse, unsigned vertexCount);
DUNVALE_E bool PolylineSetBulgeAt(DbObjectHandle polyline, int index, double bulge);
DUNVALE_E bool PolylineSetPointAt(DbObjectHandle polyline, int index, const double point[2]);
DUNVALE_E bool PolylineSetWidthsAt(DbObjectHandle polyline, int index, double startWidth,
                                   double endWidth);
DUNVALE_E bool PolylineSetPlinegen(DbObjectHandle polyline, bool on);
DUNVALE_E bool PolylineSetThickness(DbObjectHandle polyline, double thickness);
// 0 line, 1 arc, 2 coincident, 3 point, 4 empty (no such segment).
DUNVALE_E int PolylineSegType(DbObjectHandle polyline, int index);
DUNVALE_E unsigned PolylineNumVerts(DbObjectHandle polyline);
// True when every segment has one and the same width.
DUNVALE_E bool PolylineGetConstantWidth(DbObjectHandle polyline, double* out);
DUNVALE_E bool PolylineGetWidthsAt(DbObjectHandle polyline, int index, double* startWidth,
                                   double* endWidth);
// world: the vertex in world coordinates; else its plane coordinates, z = 0.
DUNVALE_E bool PolylineGetPointAt(DbObjectHandle polyline, int index, double out[3], bool world);
DUNVALE_E bool PolylineLineSegAt(DbObjectHandle polyline, int index, double start[3],
                                 double end[3], bool world);
DUNVALE_E bool PolylineArcSegAt(DbObjectHandle polyline, int index, double center[3],
                                double normal[3], double* radius, double* startAngle,
                                double* endAngle, bool world);
DUNVALE_E bool PolylineIsOnlyLines(DbObjectHandle polyline);
DUNVALE_E bool PolylineHasPlinegen(DbObjectHandle polyline);
DUNVALE_E bool PolylineHasBulges(DbObjectHandle polyline);
DUNVALE_E bool PolylineHasWidth(DbObjectHandle polyline);
DUNVALE_E double PolylineElevation(DbObjectHandle polyline);
DUNVALE_E double PolylineThickness(DbObjectHandle polyline);
DUNVALE_E void PolylineNormal(DbObjectHandle polyline, double out[3]);
DUNVALE_E bool PolylineIsClosed(DbObjectHandle polyline);

// Two-dimensional polylines ----------------------------------------------------------
// polyType: 0 simple, 1 fit curve, 2 quadratic spline, 3 cubic spline.
DUNVALE_E DbObjectHandle Polyline2dCreate1(void);
// Vertices three doubles each (x, y used; z is the elevation); bulges one
// for each vertex, or null for straight segments. Both arrays are copied.
DUNVALE_E DbObjectHandle Polyline2dCreate2(int polyType, const double* vertices, int count,
                                           double elevation, bool closed,
                                           double defaultStartWidth, double defaultEndWidth,
                                           const double* bulges);
DUNVALE_E int Polyline2dType(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSetType(DbObjectHandle polyline, int polyType);
DUNVALE_E bool Polyline2dConvertToPolyType(DbObjectHandle polyline, int polyType);
DUNVALE_E bool Polyline2dMakeClosed(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dMakeOpen(DbObjectHandle polyline);
DUNVALE_E double Polyline2dDefaultStartWidth(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSetDefaultStartWidth(DbObjectHandle polyline, double width);
DUNVALE_E double Polyline2dDefaultEndWidth(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSetDefaultEndWidth(DbObjectHandle polyline, double width);
DUNVALE_E double Polyline2dThickness(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSetThickness(DbObjectHandle polyline, double thickness);
DUNVALE_E void Polyline2dNormal(DbObjectHandle polyline, double out[3]);
// Host status, 0 = ok.
DUNVALE_E int Polyline2dSetNormal(DbObjectHandle polyline, const double normal[3]);
DUNVALE_E double Polyline2dElevation(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSetElevation(DbObjectHandle polyline, double elevation);
DUNVALE_E bool Polyline2dIsLinetypeGenerationOn(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSetLinetypeGeneration(DbObjectHandle polyline, bool on);
DUNVALE_E bool Polyline2dStraighten(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSplineFit1(DbObjectHandle polyline);
DUNVALE_E bool Polyline2dSplineFit2(DbObjectHandle polyline, int splineType, int segments);
// Appends a vertex at the point (bulge 0, widths 0); true when appended.
DUNVALE_E bool Polyline2dAppendVertex1(DbObjectHandle polyline, const double point[3]);
// The same, handing out a new id cell of the vertex in every case (the null
// id when the append failed or the polyline is in no database).
DUNVALE_E bool Polyline2dAppendVertex2(DbObjectHandle polyline, ObjectIdHandle* vertexId,
                                       const double point[3]);

// Three-dimensional polylines: polyType 0 simple, 1 quadratic, 2 cubic spline ------------
DUNVALE_E DbObjectHandle Polyline3dCreate1(void);
DUNVALE_E DbObjectHandle Polyline3dCreate2(int polyType, const double* vertices, int count,
                                           bool closed);
DUNVALE_E bool Polyline3dMakeClosed(DbObjectHandle polyline);
DUNVALE_E bool Polyline3dMakeOpen(DbObjectHandle polyline);
DUNVALE_E int Polyline3dType(DbObjectHandle polyline);
DUNVALE_E bool Polyline3dSetType(DbObjectHandle polyline, int polyType);
DUNVALE_E bool Polyline3dConvertToPolyType(DbObjectHandle polyline, int polyType);
DUNVALE_E bool Polyline3dStraighten(DbObjectHandle polyline);
DUNVALE_E bool Polyline3dSplineFit1(DbObjectHandle polyline);
DUNVALE_E bool Polyline3dSplineFit2(DbObjectHandle polyline, int splineType, int segments);
DUNVALE_E bool Polyline3dAppendVertex1(DbObjectHandle polyline, const double point[3]);
DUNVALE_E bool Polyline3dAppendVertex2(DbObjectHandle polyline, ObjectIdHandle* vertexId,
                                       const double point[3]);

// Multilines: justification 0 top, 1 zero, 2 bottom ---------------------------------------
DUNVALE_E DbObjectHandle AcDbMlineCreate(void);
DUNVALE_E bool AcDbMlineSetStyle(DbObjectHandle mline, ObjectIdHandle style);
// A new id cell of the style.
DUNVALE_E ObjectIdHandle AcDbMlineStyle(DbObjectHandle mline);
DUNVALE_E bool AcDbMlineSetJustification(DbObjectHandle mline, int justification);
DUNVALE_E int AcDbMlineJustification(DbObjectHandle mline);
DUNVALE_E bool AcDbMlineSetScale(DbObjectHandle mline, double scale);
DUNVALE_E double AcDbMlineScale(DbObjectHandle mline);
DUNVALE_E void AcDbMlineNormal(DbObjectHandle mline, double out[3]);
DUNVALE_E bool AcDbMlineSetNormal(DbObjectHandle mline, const double normal[3]);
DUNVALE_E bool AcDbMlineAppendSeg(DbObjectHandle mline, const double point[3]);
// Removes the last vertex; writes it into removed when that is not null.
DUNVALE_E bool AcDbMlineRemoveLastSeg(DbObjectHandle mline, double removed[3]);
DUNVALE_E bool AcDbMlineMoveVertexAt(DbObjectHandle mline, int index, const double point[3]);
DUNVALE_E bool AcDbMlineSetClosedMline(DbObjectHandle mline, bool closed);
DUNVALE_E bool AcDbMlineClosedMline(DbObjectHandle mline);
DUNVALE_E bool AcDbMlineSetSupressStartCaps(DbObjectHandle mline, bool suppress);
DUNVALE_E bool AcDbMlineSupressStartCaps(DbObjectHandle mline);
DUNVALE_E bool AcDbMlineSetSupressEndCaps(DbObjectHandle mline, bool suppress);
DUNVALE_E bool AcDbMlineSupressEndCaps(DbObjectHandle mline);
DUNVALE_E int AcDbMlineNumVertices(DbObjectHandle mline);
// Index of the style element nearest to the point (-1 without elements).
DUNVALE_E int AcDbMlineElement(DbObjectHandle mline, const double point[3]);
DUNVALE_E void AcDbMlineVertexAt(DbObjectHandle mline, int index, double out[3]);
DUNVALE_E void AcDbMlineAxisAt(DbObjectHandle mline, int index, double out[3]);
DUNVALE_E void AcDbMlineMiterAt(DbObjectHandle mline, int index, double out[3]);
// Prints a short listing of the multiline on the command line.
DUNVALE_E void AcDbMlineList(DbObjectHandle mline);
// Closest point of the multiline's elements; written into out when not null.
DUNVALE_E bool AcDbMlineGetClosestPointTo1(DbObjectHandle mline, const double given[3],
                                           double out[3], bool extend);
// The same as seen along the direction (the given point is first moved along
// it into the multiline's plane).
DUNVALE_E bool AcDbMlineGetClosestPointTo2(DbObjectHandle mline, const double given[3],
                                           const double direction[3], double out[3],
                                           bool extend);
// A point of the plane and its normal, each written when not null.
DUNVALE_E bool AcDbMlineGetPlane(DbObjectHandle mline, double point[3], double normal[3]);
DUNVALE_E bool AcDbMlineGetGeomExtents(DbObjectHandle mline, double min[3], double max[3]);
// The host keeps no element parameters: true when the vertex exists.
DUNVALE_E bool AcDbMlineGetParametersAt(DbObjectHandle mline, int index);

#undef DUNVALE_E
