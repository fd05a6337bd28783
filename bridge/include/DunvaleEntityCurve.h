#pragma once
// Operations on any host entity (Entity*) and on any host curve (Curve*:
// lines, arcs, circles, ellipses, polylines, splines, rays). The object is
// the first argument; points are three doubles; setters and curve queries
// give true on success and leave their out-parameters alone on failure.
#include "DunvaleApi.h"

#define DUNVALE_E DUNVALE_EXTERN_C DUNVALE_API

// Common properties --------------------------------------------------------------
// The packed colour value (method in the top byte, then RGB or the index); a
// value that is no colour is refused; indexes 0 (by block) to 256 (by layer).
DUNVALE_E unsigned EntityColor(DbObjectHandle entity);
DUNVALE_E bool EntitySetColor(DbObjectHandle entity, unsigned colorValue);
DUNVALE_E int EntityColorIndex(DbObjectHandle entity);
DUNVALE_E bool EntitySetColorIndex(DbObjectHandle entity, int colorIndex);
DUNVALE_E bool EntityVisibility(DbObjectHandle entity);
DUNVALE_E bool EntitySetVisibility(DbObjectHandle entity, bool visible);
DUNVALE_E ObjectIdHandle EntityLayerId(DbObjectHandle entity);
DUNVALE_E int EntityLayerName(DbObjectHandle entity, wchar_t* buffer, int bufferLength);
DUNVALE_E bool EntitySetLayerId(DbObjectHandle entity, ObjectIdHandle layer);
DUNVALE_E bool EntitySetLayerName(DbObjectHandle entity, const wchar_t* name);
DUNVALE_E ObjectIdHandle EntityLineTypeId(DbObjectHandle entity);
DUNVALE_E int EntityLineTypeName(DbObjectHandle entity, wchar_t* buffer, int bufferLength);
DUNVALE_E bool EntitySetLineTypeId(DbObjectHandle entity, ObjectIdHandle linetype);
DUNVALE_E bool EntitySetLineTypeName(DbObjectHandle entity, const wchar_t* name);
DUNVALE_E double EntityLineTypeScale(DbObjectHandle entity);
DUNVALE_E bool EntitySetLineTypeScale(DbObjectHandle entity, double scale);

// Geometry -------------------------------------------------------------------------
DUNVALE_E bool EntityTransformBy(DbObjectHandle entity, MatrixHandle matrix);
DUNVALE_E bool EntityGeomExtents(DbObjectHandle entity, double min[3], double max[3]);
// mode 1 extends this entity, 2 the other, 3 both, anything else neither.
// With at least one point: a new array of three doubles a point
// (FreePointArray) and its count; else false and nothing written.
DUNVALE_E bool EntityIntersectWith1(DbObjectHandle entity, DbObjectHandle other, int mode,
                                    double** points, int* count);
// The same with both entities projected onto the plane first.
DUNVALE_E bool EntityIntersectWith2(DbObjectHandle entity, DbObjectHandle other, int mode,
                                    const double planePoint[3], const double planeNormal[3],
                                    double** points, int* count);
// True when the host can explode the entity; the pieces are deleted.
DUNVALE_E bool EntityExplode(DbObjectHandle entity);
// New matrices (FreeMatrix): the block transform of a block reference
// (identity for other entities), and the entity coordinate system.
DUNVALE_E MatrixHandle EntityCompoundObjectTransform(DbObjectHandle entity);
DUNVALE_E MatrixHandle EntityECS(DbObjectHandle entity);
// Draws the entity into the host's draw context (cad::DrawContext*); false
// for a null context.
DUNVALE_E bool EntityWorldDraw(DbObjectHandle entity, void* drawContext);

// Curves ----------------------------------------------------------------------------
DUNVALE_E bool CurveIsClosed(DbObjectHandle curve);
DUNVALE_E bool CurveIsPeriodic(DbObjectHandle curve);
DUNVALE_E bool CurveIsPlanar(DbObjectHandle curve);
DUNVALE_E bool CurvePlane(DbObjectHandle curve, double point[3], double normal[3]);
DUNVALE_E bool CurveStartParam(DbObjectHandle curve, double* out);
DUNVALE_E bool CurveEndParam(DbObjectHandle curve, double* out);
DUNVALE_E bool CurveStartPoint(DbObjectHandle curve, double out[3]);
DUNVALE_E bool CurveEndPoint(DbObjectHandle curve, double out[3]);
DUNVALE_E bool CurvePointAtParam(DbObjectHandle curve, double param, double out[3]);
DUNVALE_E bool CurveParamAtPoint(DbObjectHandle curve, const double point[3], double* out);
DUNVALE_E bool CurveDistAtParam(DbObjectHandle curve, double param, double* out);
DUNVALE_E bool CurveParamAtDist(DbObjectHandle curve, double dist, double* out);
DUNVALE_E bool CurveDistAtPoint(DbObjectHandle curve, const double point[3], double* out);
DUNVALE_E bool CurvePointAtDist(DbObjectHandle curve, double dist, double out[3]);
DUNVALE_E bool CurveFirstDeriv1(DbObjectHandle curve, double param, double out[3]);
DUNVALE_E bool CurveFirstDeriv2(DbObjectHandle curve, const double point[3], double out[3]);
DUNVALE_E bool CurveSecondDeriv1(DbObjectHandle curve, double param, double out[3]);
DUNVALE_E bool CurveSecondDeriv2(DbObjectHandle curve, const double point[3], double out[3]);
DUNVALE_E bool CurveClosestPointTo1(DbObjectHandle curve, const double given[3], double out[3],
                                    bool extend);
DUNVALE_E bool CurveClosestPointTo2(DbObjectHandle curve, const double given[3],
                                    const double direction[3], double out[3], bool extend);
// Projections: a new curve in no database in *out; true only when one was made.
DUNVALE_E bool CurveOrthoProjected(DbObjectHandle curve, const double planePoint[3],
                                   const double planeNormal[3], DbObjectHandle* out);
DUNVALE_E bool CurveProjected(DbObjectHandle curve, const double planePoint[3],
                              const double planeNormal[3], const double direction[3],
                              DbObjectHandle* out);
// The curve as a new spline in no database (a copy of a spline; a line or
// any other bounded curve through its tessellation points); true only when
// one was made.
DUNVALE_E bool CurveToSpline(DbObjectHandle curve, DbObjectHandle* out);
DUNVALE_E bool CurveExtend1(DbObjectHandle curve, double param);
DUNVALE_E bool CurveExtend2(DbObjectHandle curve, bool fromStart, const double toPoint[3]);
DUNVALE_E bool CurveArea(DbObjectHandle curve, double* out);
// New curves in no database: with at least one, a new array of exactly that
// many pointers (FreeCurves, or FreePointArray once the curves are kept) and
// its count; else false and nothing written.
DUNVALE_E bool CurveOffset(DbObjectHandle curve, double distance, DbObjectHandle** curves,
                           int* count);
DUNVALE_E bool CurveSplit1(DbObjectHandle curve, const double* params, int paramCount,
                           DbObjectHandle** curves, int* count);
// Split points: three doubles each.
DUNVALE_E bool CurveSplit2(DbObjectHandle curve, const double* points, int pointCount,
                           DbObjectHandle** curves, int* count);

#undef DUNVALE_E
