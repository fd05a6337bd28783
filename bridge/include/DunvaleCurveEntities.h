#pragma once
// Lines, arcs, circles, ellipses, points, construction lines, splines and
// three-dimensional faces. Create functions give a new entity in no database
// (append it, or free it with FreeDbObject); getters give the value or write
// the caller's three doubles; setters give true on success. Angles are in
// radians.
#include "DunvaleApi.h"

#define DUNVALE_E DUNVALE_EXTERN_C DUNVALE_API

// Lines --------------------------------------------------------------------------
DUNVALE_E DbObjectHandle LineCreate(const double start[3], const double end[3]);
DUNVALE_E void LineStartPoint(DbObjectHandle line, double out[3]);
DUNVALE_E void LineEndPoint(DbObjectHandle line, double out[3]);
DUNVALE_E bool LineSetStartPoint(DbObjectHandle line, const double point[3]);
DUNVALE_E bool LineSetEndPoint(DbObjectHandle line, const double point[3]);
DUNVALE_E void Linenormal(DbObjectHandle line, double out[3]);
DUNVALE_E bool LineSetNormal(DbObjectHandle line, const double normal[3]);
DUNVALE_E double LineThickness(DbObjectHandle line);
DUNVALE_E bool LineSetThickness(DbObjectHandle line, double thickness);

// Arcs ---------------------------------------------------------------------------
DUNVALE_E DbObjectHandle ArcCreate1(void);
// In the plane of the world z axis.
DUNVALE_E DbObjectHandle ArcCreate2(const double center[3], double radius, double startAngle,
                                    double endAngle);
DUNVALE_E DbObjectHandle ArcCreate3(const double center[3], const double normal[3],
                                    double radius, double startAngle, double endAngle);
DUNVALE_E void ArcCenter(DbObjectHandle arc, double out[3]);
DUNVALE_E void ArcNormal(DbObjectHandle arc, double out[3]);
DUNVALE_E double ArcRadius(DbObjectHandle arc);
DUNVALE_E double ArcThickness(DbObjectHandle arc);
DUNVALE_E double ArcStartAngle(DbObjectHandle arc);
DUNVALE_E double ArcEndAngle(DbObjectHandle arc);
DUNVALE_E bool ArcSetCenter(DbObjectHandle arc, const double center[3]);
DUNVALE_E bool ArcSetNormal(DbObjectHandle arc, const double normal[3]);
DUNVALE_E bool ArcSetRadius(DbObjectHandle arc, double radius);
DUNVALE_E bool ArcSetThickness(DbObjectHandle arc, double thickness);
DUNVALE_E bool ArcSetStartAngle(DbObjectHandle arc, double angle);
DUNVALE_E bool ArcSetEndAngle(DbObjectHandle arc, double angle);

// Circles ------------------------------------------------------------------------
DUNVALE_E DbObjectHandle CircleCreate1(void);
DUNVALE_E DbObjectHandle CircleCreate2(const double center[3], const double normal[3],
                                       double radius);
DUNVALE_E void CircleCenter(DbObjectHandle circle, double out[3]);
DUNVALE_E void CircleNormal(DbObjectHandle circle, double out[3]);
DUNVALE_E double CircleRadius(DbObjectHandle circle);
DUNVALE_E double CircleThickness(DbObjectHandle circle);
DUNVALE_E bool CircleSetCenter(DbObjectHandle circle, const double center[3]);
DUNVALE_E bool CircleSetNormal(DbObjectHandle circle, const double normal[3]);
DUNVALE_E bool CircleSetRadius(DbObjectHandle circle, double radius);
DUNVALE_E bool CircleSetThickness(DbObjectHandle circle, double thickness);

// Ellipses: create and set always make a whole ellipse (angles 0 to 2 pi); a
// ratio outside (0, 1] or a zero or tilted major axis makes none (null) -----
DUNVALE_E DbObjectHandle EllipseCreate(const double center[3], const double unitNormal[3],
                                       const double majorAxis[3], double radiusRatio);
DUNVALE_E bool EllipseSet(DbObjectHandle ellipse, const double center[3],
                          const double unitNormal[3], const double majorAxis[3],
                          double radiusRatio);
DUNVALE_E bool EllipseGet(DbObjectHandle ellipse, double center[3], double unitNormal[3],
                          double majorAxis[3], double* radiusRatio, double* startAngle,
                          double* endAngle);
DUNVALE_E bool EllipseSetCenter(DbObjectHandle ellipse, const double center[3]);
DUNVALE_E bool EllipseSetStartAngle(DbObjectHandle ellipse, double angle);
DUNVALE_E bool EllipseSetEndAngle(DbObjectHandle ellipse, double angle);
DUNVALE_E bool EllipseSetStartParam(DbObjectHandle ellipse, double param);
DUNVALE_E bool EllipseSetEndParam(DbObjectHandle ellipse, double param);
DUNVALE_E bool EllipseSetRadiusRatio(DbObjectHandle ellipse, double ratio);
DUNVALE_E void EllipseCenter(DbObjectHandle ellipse, double out[3]);
DUNVALE_E void EllipseNormal(DbObjectHandle ellipse, double out[3]);
DUNVALE_E void EllipseMajorAxis(DbObjectHandle ellipse, double out[3]);
DUNVALE_E void EllipseMinorAxis(DbObjectHandle ellipse, double out[3]);
DUNVALE_E double EllipseRadiusRatio(DbObjectHandle ellipse);
DUNVALE_E double EllipseStartAngle(DbObjectHandle ellipse);
DUNVALE_E double EllipseEndAngle(DbObjectHandle ellipse);
DUNVALE_E bool EllipseIsNull(DbObjectHandle ellipse);
DUNVALE_E double EllipseAngleAtParam(DbObjectHandle ellipse, double param);
DUNVALE_E double EllipseParamAtAngle(DbObjectHandle ellipse, double angle);

// Points -------------------------------------------------------------------------
DUNVALE_E DbObjectHandle PointCreate1(void);
DUNVALE_E DbObjectHandle PointCreate2(const double position[3]);
DUNVALE_E void PointPosition(DbObjectHandle point, double out[3]);
DUNVALE_E bool PointSetPosition(DbObjectHandle point, const double position[3]);
DUNVALE_E double PointThickness(DbObjectHandle point);
DUNVALE_E bool PointSetThickness(DbObjectHandle point, double thickness);
DUNVALE_E void PointNormal(DbObjectHandle point, double out[3]);
DUNVALE_E bool PointSetNormal(DbObjectHandle point, const double normal[3]);
DUNVALE_E double PointEcsRotation(DbObjectHandle point);
DUNVALE_E bool PointSetEcsRotation(DbObjectHandle point, double angle);
// A point entity lies in a plane: always true.
DUNVALE_E bool PointIsPlanar(DbObjectHandle point);
// Drawing into the host's draw context (cad::DrawContext*); false / nothing
// for a null context.
DUNVALE_E bool PointWorldDraw(DbObjectHandle point, void* drawContext);
DUNVALE_E void PointViewportDraw(DbObjectHandle point, void* drawContext);
// The host has no class ids: false, nothing written.
DUNVALE_E bool PointGetClassID(DbObjectHandle point, void* classIdOut);

// Construction lines (unbounded both ways) ---------------------------------------------
DUNVALE_E DbObjectHandle XlineCreate(void);
DUNVALE_E bool XlineBasePoint(DbObjectHandle xline, double out[3]);
DUNVALE_E void XlineSetBasePoint(DbObjectHandle xline, const double point[3]);
DUNVALE_E bool XlineUnitDir(DbObjectHandle xline, double out[3]);
DUNVALE_E void XlineSetUnitDir(DbObjectHandle xline, const double direction[3]);

// Splines through fit points (three doubles each) ----------------------------------------
DUNVALE_E DbObjectHandle SplineCreate1(const double* fitPoints, int count, int order,
                                       double fitTolerance);
DUNVALE_E DbObjectHandle SplineCreate2(const double* fitPoints, int count,
                                       const double startTangent[3],
                                       const double endTangent[3], int order,
                                       double fitTolerance);

// Faces: corners 0..3, all edges visible when created ---------------------------------
DUNVALE_E DbObjectHandle FaceCreate1(void);
DUNVALE_E DbObjectHandle FaceCreate2(const double p1[3], const double p2[3], const double p3[3],
                                     const double p4[3]);
DUNVALE_E DbObjectHandle FaceCreate3(const double p1[3], const double p2[3],
                                     const double p3[3]);
DUNVALE_E bool FaceGetVertexAt(DbObjectHandle face, int index, double point[3]);
DUNVALE_E bool FaceSetVertexAt(DbObjectHandle face, int index, const double point[3]);
// False also when the index is out of range.
DUNVALE_E bool FaceIsEdgeVisibleAt(DbObjectHandle face, int index);
DUNVALE_E bool FaceMakeEdgeVisibleAt(DbObjectHandle face, int index, bool visible);

#undef DUNVALE_E
