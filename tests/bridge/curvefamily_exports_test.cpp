// Both builds export the entity, curve, simple-entity, polyline and multiline
// functions under their exact names.
#include "BridgeTestSupport.h"

namespace {

// The names the library must export, in alphabetical order: the multiline, arc, circle, general
// curve, ellipse, entity, face, line, point, polyline (2D, 3D and plain), spline and
// construction-line functions. Each entry is compared as an exact string against the names the
// file defines in its dynamic symbol table, case included. A name that is missing, or present only
// in mangled form, fails the check. Names ending in 1 or 2 are separate entries, and each is
// looked up on its own.
const char* const kCurveFamilyExports[] = {
    "AcDbMlineAppendSeg", "AcDbMlineAxisAt", "AcDbMlineClosedMline", "AcDbMlineCreate",
    "AcDbMlineElement", "AcDbMlineGetClosestPointTo1", "AcDbMlineGetClosestPointTo2",
    "AcDbMlineGetGeomExtents", "AcDbMlineGetParametersAt", "AcDbMlineGetPlane",
    "AcDbMlineJustification", "AcDbMlineList", "AcDbMlineMiterAt", "AcDbMlineMoveVertexAt",
    "AcDbMlineNormal", "AcDbMlineNumVertices", "AcDbMlineRemoveLastSeg", "AcDbMlineScale",
    "AcDbMlineSetClosedMline", "AcDbMlineSetJustification", "AcDbMlineSetNormal",
    "AcDbMlineSetScale", "AcDbMlineSetStyle", "AcDbMlineSetSupressEndCaps",
    "AcDbMlineSetSupressStartCaps", "AcDbMlineStyle", "AcDbMlineSupressEndCaps",
    "AcDbMlineSupressStartCaps", "AcDbMlineVertexAt", "ArcCenter", "ArcCreate1", "ArcCreate2",
    "ArcCreate3", "ArcEndAngle", "ArcNormal", "ArcRadius", "ArcSetCenter", "ArcSetEndAngle",
    "ArcSetNormal", "ArcSetRadius", "ArcSetStartAngle", "ArcSetThickness", "ArcStartAngle",
    "ArcThickness", "CircleCenter", "CircleCreate1", "CircleCreate2", "CircleNormal",
    "CircleRadius", "CircleSetCenter", "CircleSetNormal", "CircleSetRadius", "CircleSetThickness",
    "CircleThickness", "CurveArea", "CurveClosestPointTo1", "CurveClosestPointTo2",
    "CurveDistAtParam", "CurveDistAtPoint", "CurveEndParam", "CurveEndPoint", "CurveExtend1",
    "CurveExtend2", "CurveFirstDeriv1", "CurveFirstDeriv2", "CurveIsClosed", "CurveIsPeriodic",
    "CurveIsPlanar", "CurveOffset", "CurveOrthoProjected", "CurveParamAtDist",
    "CurveParamAtPoint", "CurvePlane", "CurvePointAtDist", "CurvePointAtParam", "CurveProjected",
    "CurveSecondDeriv1", "CurveSecondDeriv2", "CurveSplit1", "CurveSplit2", "CurveStartParam",
    "CurveStartPoint", "CurveToSpline", "EllipseAngleAtParam", "EllipseCenter", "EllipseCreate",
    "EllipseEndAngle", "EllipseGet", "EllipseIsNull", "EllipseMajorAxis", "EllipseMinorAxis",
    "EllipseNormal", "EllipseParamAtAngle", "EllipseRadiusRatio", "EllipseSet",
    "EllipseSetCenter", "EllipseSetEndAngle", "EllipseSetEndParam", "EllipseSetRadiusRatio",
    "EllipseSetStartAngle", "EllipseSetStartParam", "EllipseStartAngle", "EntityColor",
    "EntityColorIndex", "EntityCompoundObjectTransform", "EntityECS", "EntityExplode",
    "EntityGeomExtents", "EntityIntersectWith1", "EntityIntersectWith2", "EntityLayerId",
    "EntityLayerName", "EntityLineTypeId", "EntityLineTypeName", "EntityLineTypeScale",
    "EntitySetColor", "EntitySetColorIndex", "EntitySetLayerId", "EntitySetLayerName",
    "EntitySetLineTypeId", "EntitySetLineTypeName", "EntitySetLineTypeScale",
    "EntitySetVisibility", "EntityTransformBy", "EntityVisibility", "EntityWorldDraw",
    "FaceCreate1", "FaceCreate2", "FaceCreate3", "FaceGetVertexAt", "FaceIsEdgeVisibleAt",
    "FaceMakeEdgeVisibleAt", "FaceSetVertexAt", "LineCreate", "LineEndPoint", "LineSetEndPoint",
    "LineSetNormal", "LineSetStartPoint", "LineSetThickness", "LineStartPoint", "LineThickness",
    "Linenormal", "PointCreate1", "PointCreate2", "PointEcsRotation", "PointGetClassID",
    "PointIsPlanar", "PointNormal", "PointPosition", "PointSetEcsRotation", "PointSetNormal",
    "PointSetPosition", "PointSetThickness", "PointThickness", "PointViewportDraw",
    "PointWorldDraw", "Polyline2dAppendVertex1", "Polyline2dAppendVertex2",
    "Polyline2dConvertToPolyType", "Polyline2dCreate1", "Polyline2dCreate2",
    "Polyline2dDefaultEndWidth", "Polyline2dDefaultStartWidth", "Polyline2dElevation",
    "Polyline2dIsLinetypeGenerationOn", "Polyline2dMakeClosed", "Polyline2dMakeOpen",
    "Polyline2dNormal", "Polyline2dSetDefaultEndWidth", "Polyline2dSetDefaultStartWidth",
    "Polyline2dSetElevation", "Polyline2dSetLinetypeGeneration", "Polyline2dSetNormal",
    "Polyline2dSetThickness", "Polyline2dSetType", "Polyline2dSplineFit1", "Polyline2dSplineFit2",
    "Polyline2dStraighten", "Polyline2dThickness", "Polyline2dType", "Polyline3dAppendVertex1",
    "Polyline3dAppendVertex2", "Polyline3dConvertToPolyType", "Polyline3dCreate1",
    "Polyline3dCreate2", "Polyline3dMakeClosed", "Polyline3dMakeOpen", "Polyline3dSetType",
    "Polyline3dSplineFit1", "Polyline3dSplineFit2", "Polyline3dStraighten", "Polyline3dType",
    "PolylineAddVertexAt", "PolylineArcSegAt", "PolylineConvertFrom", "PolylineConvertTo",
    "PolylineCreate1", "PolylineCreate2", "PolylineElevation", "PolylineGetConstantWidth",
    "PolylineGetPointAt", "PolylineGetWidthsAt", "PolylineHasBulges", "PolylineHasPlinegen",
    "PolylineHasWidth", "PolylineIsClosed", "PolylineIsOnlyLines", "PolylineLineSegAt",
    "PolylineNormal", "PolylineNumVerts", "PolylineReset", "PolylineSegType",
    "PolylineSetBulgeAt", "PolylineSetClosed", "PolylineSetConstantWidth", "PolylineSetElevation",
    "PolylineSetNormal", "PolylineSetPlinegen", "PolylineSetPointAt", "PolylineSetThickness",
    "PolylineSetWidthsAt", "PolylineThickness", "SplineCreate1", "SplineCreate2",
    "XlineBasePoint", "XlineCreate", "XlineSetBasePoint", "XlineSetUnitDir", "XlineUnitDir",
};

// The array converts to a span over all its entries, so adding a name to the list is enough to
// have it checked. The helper reads the release 16 file first, then the release 15 file. For each,
// it asserts the symbol set is not empty and expects every name in it, reporting a missing name
// alongside the file in the trace. An empty set for a file ends the helper at that point, so a
// later file goes unchecked. This is a plain TEST, so no host reset or error check runs around it.
TEST(CurveFamilyExports, BothBuildsExportEveryName) {
  bridge_test::expectBothBuildsExport(kCurveFamilyExports);
}

}  // namespace
