// Operations on any entity (common properties, transform, extents,
// intersections, explode, drawing) and on any curve (parameters, points,
// derivatives, closest points, projection, extension, offset, split).
#include <memory>
#include <vector>

#include "Bridge.h"
#include "DunvaleEntityCurve.h"
#include "cad/cad.h"

namespace {

// The handle is converted through dunvale::as. These helpers keep each export to a single line.
cad::Entity* E(DbObjectHandle h) { return dunvale::as<cad::Entity>(h); }
cad::Curve* C(DbObjectHandle h) { return dunvale::as<cad::Curve>(h); }
// Reads three consecutive doubles from the array.
cad::Vec3 V(const double* p) { return cad::Vec3::from(p); }
using cad::ok;

cad::Extend extendMode(int mode) {
  // Modes 1, 2 and 3 choose which side is extended. Any other value, including 0, negatives or 4,
  // means no extension.
  switch (mode) {
    case 1: return cad::Extend::This;
    case 2: return cad::Extend::Other;
    case 3: return cad::Extend::Both;
    default: return cad::Extend::None;
  }
}

// Hands out the points as a new array of three doubles each; false (nothing
// written) when there are none.
bool handOutPoints(const std::vector<cad::Point3>& pts, double** points, int* count) {
  if (pts.empty() || !points || !count) return false;
  // The array holds three doubles per point, x, y and z in turn. For example, two points give six
  // doubles and a count of 2, so count is points, not doubles.
  auto* array = static_cast<double*>(dunvale::allocArray(pts.size() * 3 * sizeof(double)));
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i].to(array + 3 * i);
  *points = array;
  *count = static_cast<int>(pts.size());
  return true;
}

// Hands out the curves as a new pointer array (the caller owns the curves);
// with none, or nowhere to write, the curves are deleted and false returned.
bool handOutCurves(cad::Curve::CurveList& list, DbObjectHandle** curves, int* count) {
  if (list.empty() || !curves || !count) return false;
  auto* array = static_cast<DbObjectHandle*>(dunvale::allocArray(list.size() * sizeof(void*)));
  // release hands each curve over, so the list's destructor no longer deletes it.
  for (std::size_t i = 0; i < list.size(); ++i) array[i] = list[i].release();
  *curves = array;
  *count = static_cast<int>(list.size());
  return true;
}

bool intersect(DbObjectHandle a, DbObjectHandle b, int mode, const cad::Plane* plane,
               double** points, int* count) {
  // A null handle on either side gives false without calling the host.
  if (!a || !b) return false;
  std::vector<cad::Point3> pts;
  // A null plane asks for the plain intersection. A failed intersection gives false, and the
  // outputs stay untouched.
  if (!ok(E(a)->intersectWith(*E(b), extendMode(mode), pts, plane))) return false;
  return handOutPoints(pts, points, count);
}

// The value arguments are references: they are read after the host call that
// fills them (argument evaluation order is unspecified).
bool pointOut(cad::Status s, const cad::Point3& p, double* out) {
  if (!ok(s) || !out) return false;
  p.to(out);
  return true;
}

bool valueOut(cad::Status s, const double& v, double* out) {
  if (!ok(s) || !out) return false;
  *out = v;
  return true;
}

bool curveOut(cad::Status s, std::unique_ptr<cad::Curve>& made, DbObjectHandle* out) {
  // false also when the host reports success but made no curve. In every false case the curve
  // still belongs to made and is deleted with it.
  if (!ok(s) || !made || !out) return false;
  *out = made.release();
  return true;
}

}  // namespace

extern "C" {

// Common properties --------------------------------------------------------------

DUNVALE_API unsigned EntityColor(DbObjectHandle e) { return E(e)->color().value(); }

DUNVALE_API bool EntitySetColor(DbObjectHandle e, unsigned value) {
  // The value is checked first, and && stops there, so an invalid value never reaches the host.
  return cad::Color::isValidValue(value) && ok(E(e)->setColor(cad::Color::fromValue(value)));
}

DUNVALE_API int EntityColorIndex(DbObjectHandle e) { return E(e)->colorIndex(); }

DUNVALE_API bool EntitySetColorIndex(DbObjectHandle e, int index) {
  return ok(E(e)->setColorIndex(index));
}

DUNVALE_API bool EntityVisibility(DbObjectHandle e) { return E(e)->isVisible(); }

DUNVALE_API bool EntitySetVisibility(DbObjectHandle e, bool visible) {
  return ok(E(e)->setVisibility(visible));
}

DUNVALE_API ObjectIdHandle EntityLayerId(DbObjectHandle e) {
  // Each call allocates a new id cell.
  return dunvale::newCell(E(e)->layerId());
}

DUNVALE_API int EntityLayerName(DbObjectHandle e, wchar_t* buffer, int length) {
  // The host's layer name is converted to wide text before it is copied into the caller's buffer
  // of length characters.
  return dunvale::copyOut(dunvale::fromHost(E(e)->layerName().c_str()), buffer, length);
}

DUNVALE_API bool EntitySetLayerId(DbObjectHandle e, ObjectIdHandle layer) {
  return ok(E(e)->setLayer(dunvale::idOf(layer)));
}

DUNVALE_API bool EntitySetLayerName(DbObjectHandle e, const wchar_t* name) {
  return ok(E(e)->setLayer(dunvale::toHost(name)));
}

DUNVALE_API ObjectIdHandle EntityLineTypeId(DbObjectHandle e) {
  return dunvale::newCell(E(e)->linetypeId());
}

DUNVALE_API int EntityLineTypeName(DbObjectHandle e, wchar_t* buffer, int length) {
  return dunvale::copyOut(dunvale::fromHost(E(e)->linetypeName().c_str()), buffer, length);
}

DUNVALE_API bool EntitySetLineTypeId(DbObjectHandle e, ObjectIdHandle linetype) {
  return ok(E(e)->setLinetype(dunvale::idOf(linetype)));
}

DUNVALE_API bool EntitySetLineTypeName(DbObjectHandle e, const wchar_t* name) {
  return ok(E(e)->setLinetype(dunvale::toHost(name)));
}

DUNVALE_API double EntityLineTypeScale(DbObjectHandle e) { return E(e)->linetypeScale(); }

DUNVALE_API bool EntitySetLineTypeScale(DbObjectHandle e, double scale) {
  return ok(E(e)->setLinetypeScale(scale));
}

// Geometry -------------------------------------------------------------------------

DUNVALE_API bool EntityTransformBy(DbObjectHandle e, MatrixHandle m) {
  // A null matrix gives false without touching the entity.
  if (!m) return false;
  return ok(E(e)->transformBy(*static_cast<const cad::Matrix3d*>(m)));
}

DUNVALE_API bool EntityGeomExtents(DbObjectHandle e, double min[3], double max[3]) {
  cad::Extents3d ext;
  // false for a failed or empty extents and for a missing output array. In those cases neither
  // array is written.
  if (!ok(E(e)->geomExtents(ext)) || ext.isEmpty() || !min || !max) return false;
  ext.min.to(min);
  ext.max.to(max);
  return true;
}

DUNVALE_API bool EntityIntersectWith1(DbObjectHandle e, DbObjectHandle other, int mode,
                                      double** points, int* count) {
  return intersect(e, other, mode, nullptr, points, count);
}

DUNVALE_API bool EntityIntersectWith2(DbObjectHandle e, DbObjectHandle other, int mode,
                                      const double planePoint[3], const double planeNormal[3],
                                      double** points, int* count) {
  // The plane is built from the given point and normal.
  cad::Plane plane{V(planePoint), V(planeNormal)};
  return intersect(e, other, mode, &plane, points, count);
}

DUNVALE_API bool EntityExplode(DbObjectHandle e) {
  std::vector<std::unique_ptr<cad::Entity>> pieces;
  return ok(E(e)->explode(pieces));  // the pieces go with the vector
}

DUNVALE_API MatrixHandle EntityCompoundObjectTransform(DbObjectHandle e) {
  // Only a block reference has a transform of its own. Every other entity gets the identity.
  // Either way the caller receives a newly allocated matrix.
  if (E(e)->isKindOf(cad::BlockReference::desc()))
    return new cad::Matrix3d(static_cast<cad::BlockReference*>(E(e))->blockTransform());
  return new cad::Matrix3d(cad::Matrix3d::identity());
}

// A new matrix is allocated on every call.
DUNVALE_API MatrixHandle EntityECS(DbObjectHandle e) { return new cad::Matrix3d(E(e)->ecs()); }

DUNVALE_API bool EntityWorldDraw(DbObjectHandle e, void* context) {
  // context must be a cad::DrawContext, because it is cast without a check.
  if (!context) return false;
  E(e)->draw(*static_cast<cad::DrawContext*>(context));
  return true;
}

// Curves ----------------------------------------------------------------------------

DUNVALE_API bool CurveIsClosed(DbObjectHandle c) { return C(c)->isClosed(); }
DUNVALE_API bool CurveIsPeriodic(DbObjectHandle c) { return C(c)->isPeriodic(); }
DUNVALE_API bool CurveIsPlanar(DbObjectHandle c) { return C(c)->isPlanar(); }

DUNVALE_API bool CurvePlane(DbObjectHandle c, double point[3], double normal[3]) {
  cad::Plane plane;
  // Both outputs are written only when the host gives the plane and both arrays are present.
  if (!ok(C(c)->getPlane(plane)) || !point || !normal) return false;
  plane.origin.to(point);
  plane.normal.to(normal);
  return true;
}

DUNVALE_API bool CurveStartParam(DbObjectHandle c, double* out) {
  double v = 0;
  // valueOut reads v only after startParam has filled it.
  return valueOut(C(c)->startParam(v), v, out);
}

DUNVALE_API bool CurveEndParam(DbObjectHandle c, double* out) {
  double v = 0;
  return valueOut(C(c)->endParam(v), v, out);
}

DUNVALE_API bool CurveStartPoint(DbObjectHandle c, double out[3]) {
  cad::Point3 p;
  return pointOut(C(c)->startPoint(p), p, out);
}

DUNVALE_API bool CurveEndPoint(DbObjectHandle c, double out[3]) {
  cad::Point3 p;
  return pointOut(C(c)->endPoint(p), p, out);
}

DUNVALE_API bool CurvePointAtParam(DbObjectHandle c, double param, double out[3]) {
  cad::Point3 p;
  return pointOut(C(c)->pointAtParam(param, p), p, out);
}

DUNVALE_API bool CurveParamAtPoint(DbObjectHandle c, const double point[3], double* out) {
  double v = 0;
  return valueOut(C(c)->paramAtPoint(V(point), v), v, out);
}

DUNVALE_API bool CurveDistAtParam(DbObjectHandle c, double param, double* out) {
  double v = 0;
  return valueOut(C(c)->distAtParam(param, v), v, out);
}

DUNVALE_API bool CurveParamAtDist(DbObjectHandle c, double dist, double* out) {
  double v = 0;
  return valueOut(C(c)->paramAtDist(dist, v), v, out);
}

DUNVALE_API bool CurveDistAtPoint(DbObjectHandle c, const double point[3], double* out) {
  double v = 0;
  return valueOut(C(c)->distAtPoint(V(point), v), v, out);
}

DUNVALE_API bool CurvePointAtDist(DbObjectHandle c, double dist, double out[3]) {
  cad::Point3 p;
  return pointOut(C(c)->pointAtDist(dist, p), p, out);
}

DUNVALE_API bool CurveFirstDeriv1(DbObjectHandle c, double param, double out[3]) {
  cad::Vec3 d;
  // Derivative vectors are handed out the same way as points.
  return pointOut(C(c)->firstDeriv(param, d), d, out);
}

DUNVALE_API bool CurveFirstDeriv2(DbObjectHandle c, const double point[3], double out[3]) {
  cad::Vec3 d;
  return pointOut(C(c)->firstDeriv(V(point), d), d, out);
}

DUNVALE_API bool CurveSecondDeriv1(DbObjectHandle c, double param, double out[3]) {
  cad::Vec3 d;
  return pointOut(C(c)->secondDeriv(param, d), d, out);
}

DUNVALE_API bool CurveSecondDeriv2(DbObjectHandle c, const double point[3], double out[3]) {
  cad::Vec3 d;
  return pointOut(C(c)->secondDeriv(V(point), d), d, out);
}

DUNVALE_API bool CurveClosestPointTo1(DbObjectHandle c, const double given[3], double out[3],
                                      bool extend) {
  cad::Point3 p;
  // extend is passed on to the host as given.
  return pointOut(C(c)->closestPointTo(V(given), p, extend), p, out);
}

DUNVALE_API bool CurveClosestPointTo2(DbObjectHandle c, const double given[3],
                                      const double direction[3], double out[3], bool extend) {
  cad::Point3 p;
  return pointOut(C(c)->closestPointTo(V(given), V(direction), p, extend), p, out);
}

DUNVALE_API bool CurveOrthoProjected(DbObjectHandle c, const double planePoint[3],
                                     const double planeNormal[3], DbObjectHandle* out) {
  std::unique_ptr<cad::Curve> made;
  cad::Plane plane{V(planePoint), V(planeNormal)};
  // A null direction asks the host for the orthogonal projection.
  return curveOut(C(c)->project(plane, nullptr, made), made, out);
}

DUNVALE_API bool CurveProjected(DbObjectHandle c, const double planePoint[3],
                                const double planeNormal[3], const double direction[3],
                                DbObjectHandle* out) {
  std::unique_ptr<cad::Curve> made;
  cad::Plane plane{V(planePoint), V(planeNormal)};
  const cad::Vec3 dir = V(direction);
  return curveOut(C(c)->project(plane, &dir, made), made, out);
}

// The host has no conversion to a spline: a spline is copied; a bounded curve
// becomes the cubic spline through its tessellation points (a line the
// straight spline through its ends, others an approximation within the
// tessellation tolerance); an unbounded construction line has none.
DUNVALE_API bool CurveToSpline(DbObjectHandle c, DbObjectHandle* out) {
  if (!out) return false;
  if (C(c)->isKindOf(cad::Spline::desc())) {
    *out = C(c)->clone();
    // A failed clone returns false.
    return *out != nullptr;
  }
  // A construction line is unbounded, so it has nothing to tessellate and gives false.
  if (C(c)->isKindOf(cad::Xline::desc())) return false;
  std::vector<cad::Point3> points;
  // 1e-4 is the tessellation tolerance that the approximation keeps to.
  C(c)->tessellate(points, 1e-4);
  auto spline = std::make_unique<cad::Spline>(points, 4, 0.0);
  // A spline with fewer than two fit points is rejected, for example when the curve tessellates to
  // a single point. unique_ptr then frees it.
  if (spline->fitPoints().size() < 2) return false;
  *out = spline.release();
  return true;
}

DUNVALE_API bool CurveExtend1(DbObjectHandle c, double param) {
  return ok(C(c)->extendToParam(param));
}

DUNVALE_API bool CurveExtend2(DbObjectHandle c, bool fromStart, const double toPoint[3]) {
  return ok(C(c)->extendTo(fromStart, V(toPoint)));
}

DUNVALE_API bool CurveArea(DbObjectHandle c, double* out) {
  double v = 0;
  return valueOut(C(c)->area(v), v, out);
}

DUNVALE_API bool CurveOffset(DbObjectHandle c, double distance, DbObjectHandle** curves,
                             int* count) {
  cad::Curve::CurveList list;
  // A failed offset gives false. A successful offset with no curves also gives false, through
  // handOutCurves.
  if (!ok(C(c)->offset(distance, list))) return false;
  return handOutCurves(list, curves, count);
}

DUNVALE_API bool CurveSplit1(DbObjectHandle c, const double* params, int paramCount,
                             DbObjectHandle** curves, int* count) {
  std::vector<double> at;
  // With a null array or a count of zero or less, the host receives an empty parameter list.
  if (params && paramCount > 0) at.assign(params, params + paramCount);
  cad::Curve::CurveList list;
  if (!ok(C(c)->splitAt(at, list))) return false;
  return handOutCurves(list, curves, count);
}

DUNVALE_API bool CurveSplit2(DbObjectHandle c, const double* points, int pointCount,
                             DbObjectHandle** curves, int* count) {
  // The split points are built from the flat array of pointCount points.
  std::vector<cad::Point3> at = dunvale::points(points, pointCount);
  cad::Curve::CurveList list;
  // Same hand-out as the parameter split: the caller owns every piece it receives.
  if (!ok(C(c)->splitAt(at, list))) return false;
  return handOutCurves(list, curves, count);
}

}  // extern "C"
