#pragma once
// Hatches, regions and three-dimensional solids.
//
// Loop types, pattern types, hatch styles and boolean operations (0 union,
// 1 intersection, 2 subtraction) are the host's codes. Regions and solids
// made here are new entities in no database, owned by the caller. Setters and
// actions give true when the host succeeded; out-parameters are written only
// then. Arrays handed out are freed with FreePointArray (ids: each cell with
// FreeObjectId first), region arrays with FreeRegions.
#include "DunvaleApi.h"

// Hatches -------------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle HatchCreate(void);
DUNVALE_EXTERN_C DUNVALE_API double HatchElevation(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetElevation(DbObjectHandle hatch, double elevation);
DUNVALE_EXTERN_C DUNVALE_API void HatchNormal(DbObjectHandle hatch, double out[3]);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetNormal(DbObjectHandle hatch, const double normal[3]);
DUNVALE_EXTERN_C DUNVALE_API bool HatchIsPlanar(DbObjectHandle hatch);
// A point of the hatch's plane and its normal.
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetPlane(DbObjectHandle hatch, double point[3],
                                               double normal[3]);
DUNVALE_EXTERN_C DUNVALE_API int HatchNumLoops(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API int HatchLoopTypeAt(DbObjectHandle hatch, int index);
// The loop's type and its number of edges (edge loops) or vertices (polyline loops).
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetLoopAt1(DbObjectHandle hatch, int index, int* loopType,
                                                 int* count);
// A polyline loop: its type, vertices (three doubles each) and bulges (one
// each), both new arrays; false for an edge loop or an empty one.
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetLoopAt2(DbObjectHandle hatch, int index, int* loopType,
                                                 double** vertices, double** bulges, int* count);
// A loop of host edges (cad::HatchEdge*), each taking the kind given in
// edgeTypes (1 line, 2 circular arc, 3 elliptic arc, 4 spline).
DUNVALE_EXTERN_C DUNVALE_API bool HatchAppendLoop1(DbObjectHandle hatch, int loopType,
                                                  void** edges, int edgeCount,
                                                  const int* edgeTypes, int typeCount);
// A polyline loop from vertices (three doubles each; z is not read) and bulges.
DUNVALE_EXTERN_C DUNVALE_API bool HatchAppendLoop2(DbObjectHandle hatch, int loopType,
                                                  const double* vertices, int vertexCount,
                                                  const double* bulges, int bulgeCount);
// A loop of boundary entities (closed curves or chains of curves).
DUNVALE_EXTERN_C DUNVALE_API bool HatchAppendLoop3(DbObjectHandle hatch, int loopType,
                                                  ObjectIdHandle* boundaryIds, int count);
DUNVALE_EXTERN_C DUNVALE_API bool HatchInsertLoopAt1(DbObjectHandle hatch, int index,
                                                    int loopType, void** edges, int edgeCount,
                                                    const int* edgeTypes, int typeCount);
DUNVALE_EXTERN_C DUNVALE_API bool HatchInsertLoopAt2(DbObjectHandle hatch, int index,
                                                    int loopType, const double* vertices,
                                                    int vertexCount, const double* bulges,
                                                    int bulgeCount);
DUNVALE_EXTERN_C DUNVALE_API bool HatchInsertLoopAt3(DbObjectHandle hatch, int index,
                                                    int loopType, ObjectIdHandle* boundaryIds,
                                                    int count);
DUNVALE_EXTERN_C DUNVALE_API bool HatchRemoveLoopAt(DbObjectHandle hatch, int index);
DUNVALE_EXTERN_C DUNVALE_API bool HatchAssociative(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetAssociative(DbObjectHandle hatch, bool on);
// New id cells of the boundary entities of all loops / of one loop, by the
// arrays-out convention; true only with at least one id.
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetAssocObjIds(DbObjectHandle hatch, ObjectIdHandle** ids,
                                                     int* count);
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetAssocObjIdsAt(DbObjectHandle hatch, int loopIndex,
                                                       ObjectIdHandle** ids, int* count);
// Forgets the boundary entities of every loop (the loops' geometry stays).
DUNVALE_EXTERN_C DUNVALE_API bool HatchRemoveAssocObjIds(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API int HatchPatternType(DbObjectHandle hatch);
// String-out convention.
DUNVALE_EXTERN_C DUNVALE_API int HatchPatternName(DbObjectHandle hatch, wchar_t* buffer,
                                                 int bufferLength);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetPattern(DbObjectHandle hatch, int patternType,
                                                 const wchar_t* patternName);
DUNVALE_EXTERN_C DUNVALE_API double HatchPatternAngle(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetPatternAngle(DbObjectHandle hatch, double angle);
DUNVALE_EXTERN_C DUNVALE_API double HatchPatternSpace(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetPatternSpace(DbObjectHandle hatch, double space);
DUNVALE_EXTERN_C DUNVALE_API double HatchPatternScale(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetPatternScale(DbObjectHandle hatch, double scale);
DUNVALE_EXTERN_C DUNVALE_API bool HatchPatternDouble(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetPatternDouble(DbObjectHandle hatch, bool on);
DUNVALE_EXTERN_C DUNVALE_API int HatchNumPatternDefinitions(DbObjectHandle hatch);
// One pattern line: angle, base point and offset (each pointer may be null).
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetPatternDefinitionAt(DbObjectHandle hatch, int index,
                                                             double* angle, double* baseX,
                                                             double* baseY, double* offsetX,
                                                             double* offsetY);
DUNVALE_EXTERN_C DUNVALE_API int HatchHatchStyle(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSetHatchStyle(DbObjectHandle hatch, int style);
DUNVALE_EXTERN_C DUNVALE_API bool HatchEvaluateHatch(DbObjectHandle hatch,
                                                    bool underEstimateNumLines);
DUNVALE_EXTERN_C DUNVALE_API int HatchNumHatchLines(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetHatchLineDataAt(DbObjectHandle hatch, int index,
                                                         double start[2], double end[2]);
// Every hatch line as four doubles (start x, y, end x, y) by the arrays-out
// convention; true only with at least one line.
DUNVALE_EXTERN_C DUNVALE_API bool HatchGetHatchLinesData(DbObjectHandle hatch, double** lines,
                                                        int* count);
// Notifications and reference swaps the host does not keep: they do nothing
// (the swaps give false).
DUNVALE_EXTERN_C DUNVALE_API void HatchModifiedGraphics(DbObjectHandle hatch);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSubSwapIdWith(DbObjectHandle hatch, ObjectIdHandle other,
                                                    bool swapXdata, bool swapExtensionDict);
DUNVALE_EXTERN_C DUNVALE_API bool HatchSwapReferences(DbObjectHandle hatch, void* idMap);

// Regions -------------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle RegionCreate(void);
// Regions from the closed loops of the curves. Sets the out-parameters to
// null and 0 first; true only with at least one region (FreeRegions frees
// the array, each region goes by FreeDbObject or by appending it).
DUNVALE_EXTERN_C DUNVALE_API bool RegionCreateFromCurves(DbObjectHandle* curves, int curveCount,
                                                        DbObjectHandle** regions,
                                                        int* regionCount);
DUNVALE_EXTERN_C DUNVALE_API bool RegionGetArea(DbObjectHandle region, double* out);
DUNVALE_EXTERN_C DUNVALE_API bool RegionGetPerimeter(DbObjectHandle region, double* out);
// The host keeps no boundary representation: null.
DUNVALE_EXTERN_C DUNVALE_API void* RegionBody(DbObjectHandle region);
DUNVALE_EXTERN_C DUNVALE_API bool RegionSetBody(DbObjectHandle region, void* body);
// Area properties in the plane of the given axes; every out-pointer may be null.
DUNVALE_EXTERN_C DUNVALE_API bool RegionGetAreaProp(
    DbObjectHandle region, const double origin[3], const double xAxis[3], const double yAxis[3],
    double* perimeter, double* area, double centroid[2], double momentsOfInertia[2],
    double* productOfInertia, double principalMoments[2], double principalAxes[4],
    double radiiOfGyration[2], double extentsLow[2], double extentsHigh[2]);
DUNVALE_EXTERN_C DUNVALE_API bool RegionGetPlane(DbObjectHandle region, double point[3],
                                                double normal[3]);
DUNVALE_EXTERN_C DUNVALE_API bool RegionGetNormal(DbObjectHandle region, double normal[3]);
DUNVALE_EXTERN_C DUNVALE_API bool RegionIsNull(DbObjectHandle region);
DUNVALE_EXTERN_C DUNVALE_API int RegionNumChanges(DbObjectHandle region);
DUNVALE_EXTERN_C DUNVALE_API bool RegionBooleanOper(DbObjectHandle region, int operation,
                                                   DbObjectHandle other);
// Intersection points with another entity (mode 1 extend this, 2 the other,
// 3 both, else neither), three doubles a point; true only with a point.
DUNVALE_EXTERN_C DUNVALE_API bool RegionIntersectWith1(DbObjectHandle region,
                                                      DbObjectHandle other, int mode,
                                                      double** points, int* count);
// The same with both projected onto a plane first.
DUNVALE_EXTERN_C DUNVALE_API bool RegionIntersectWith2(DbObjectHandle region,
                                                      DbObjectHandle other, int mode,
                                                      const double planePoint[3],
                                                      const double planeNormal[3],
                                                      double** points, int* count);

// Solids -------------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle Solid3dCreate(void);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCreateBox(DbObjectHandle solid, double x, double y,
                                                  double z);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCreateWedge(DbObjectHandle solid, double x, double y,
                                                    double z);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCreateFrustum(DbObjectHandle solid, double height,
                                                      double xRadius, double yRadius,
                                                      double topXRadius);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCreateSphere(DbObjectHandle solid, double radius);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCreateTorus(DbObjectHandle solid, double majorRadius,
                                                    double minorRadius);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dExtrude(DbObjectHandle solid, DbObjectHandle region,
                                                double height, double taperAngle);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dExtrudeAlongPath(DbObjectHandle solid,
                                                         DbObjectHandle region,
                                                         DbObjectHandle path);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dRevolve(DbObjectHandle solid, DbObjectHandle region,
                                                const double axisPoint[3],
                                                const double axisDirection[3], double angle);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dGetArea(DbObjectHandle solid, double* out);
// Every out-pointer may be null; axes as three vectors, extents as the
// minimum then the maximum corner.
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dGetMassProp(
    DbObjectHandle solid, double* volume, double centroid[3], double momentsOfInertia[3],
    double productsOfInertia[3], double principalMoments[3], double principalAxes[9],
    double radiiOfGyration[3], double extents[6]);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dIsNull(DbObjectHandle solid);
DUNVALE_EXTERN_C DUNVALE_API int Solid3dNumChanges(DbObjectHandle solid);
// The host has no listing of solids: does nothing.
DUNVALE_EXTERN_C DUNVALE_API void Solid3dList(DbObjectHandle solid);
// The solid's drawing into a host drawing context (cad::DrawContext*); true.
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dWorldDraw(DbObjectHandle solid, void* context);
DUNVALE_EXTERN_C DUNVALE_API void Solid3dViewportDraw(DbObjectHandle solid, void* context);
// Operations on a boundary representation, which the host does not keep:
// they change nothing and give false (null, or no result).
DUNVALE_EXTERN_C DUNVALE_API void* Solid3dBody(DbObjectHandle solid);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dSetBody(DbObjectHandle solid, void* body);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dBooleanOper(DbObjectHandle solid, int operation,
                                                    DbObjectHandle other);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCheckInterference(DbObjectHandle solid,
                                                          DbObjectHandle other,
                                                          bool createNewSolid,
                                                          bool* solidsInterfere,
                                                          DbObjectHandle* commonSolid);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dGetSection(DbObjectHandle solid,
                                                   const double planePoint[3],
                                                   const double planeNormal[3],
                                                   DbObjectHandle* sectionRegion);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dGetSlice1(DbObjectHandle solid,
                                                  const double planePoint[3],
                                                  const double planeNormal[3],
                                                  bool getNegHalfToo,
                                                  DbObjectHandle* negativeHalf);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dStlOut(DbObjectHandle solid, const wchar_t* fileName,
                                               bool ascii);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dImprintEntity(DbObjectHandle solid,
                                                      DbObjectHandle entity);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dCleanBody(DbObjectHandle solid);
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dOffsetBody(DbObjectHandle solid, double distance);
// The host's classes have no class ids: false, nothing written.
DUNVALE_EXTERN_C DUNVALE_API bool Solid3dGetClassID(DbObjectHandle solid, void* classId);
