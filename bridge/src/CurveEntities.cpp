// Lines, arcs, circles, ellipses, points, construction lines, splines and
// faces: create functions and property getters and setters.
#include <memory>
#include <vector>

#include "Bridge.h"
#include "DunvaleCurveEntities.h"
#include "cad/cad.h"

namespace {

// Each accessor casts an opaque handle to one entity class through the cad::Object base without
// any check, so the handle must have been made from an object of exactly that class.
cad::Line* L(DbObjectHandle h) { return dunvale::as<cad::Line>(h); }
cad::Arc* A(DbObjectHandle h) { return dunvale::as<cad::Arc>(h); }
cad::Circle* Ci(DbObjectHandle h) { return dunvale::as<cad::Circle>(h); }
cad::Ellipse* El(DbObjectHandle h) { return dunvale::as<cad::Ellipse>(h); }
cad::PointEntity* P(DbObjectHandle h) { return dunvale::as<cad::PointEntity>(h); }
cad::Xline* X(DbObjectHandle h) { return dunvale::as<cad::Xline>(h); }
cad::Face* F(DbObjectHandle h) { return dunvale::as<cad::Face>(h); }
// Reads three consecutive doubles from the caller's array as x, y and z.
cad::Vec3 V(const double* p) { return cad::Vec3::from(p); }
using cad::ok;
using dunvale::points;
using dunvale::put;

// A full turn in radians (2π), the end angle used to make an ellipse closed.
constexpr double kFullTurn = 6.283185307179586;
// The normal that ArcCreate2 gives its arcs.
const cad::Vec3 kWorldZ{0, 0, 1};

}  // namespace

extern "C" {

// Lines --------------------------------------------------------------------------

DUNVALE_API DbObjectHandle LineCreate(const double start[3], const double end[3]) {
  // The new line goes back to the caller as a handle; nothing in this file keeps a pointer to it.
  return new cad::Line(V(start), V(end));
}
DUNVALE_API void LineStartPoint(DbObjectHandle l, double out[3]) {
  // put writes nothing when out is null, so each getter of this kind tolerates a missing buffer.
  put(L(l)->startPointValue(), out);
}
DUNVALE_API void LineEndPoint(DbObjectHandle l, double out[3]) { put(L(l)->endPointValue(), out); }
DUNVALE_API bool LineSetStartPoint(DbObjectHandle l, const double p[3]) {
  // ok turns the entity's status into the bool the caller sees, so a refused point gives false
  // rather than an error code.
  return ok(L(l)->setStartPoint(V(p)));
}
DUNVALE_API bool LineSetEndPoint(DbObjectHandle l, const double p[3]) {
  return ok(L(l)->setEndPoint(V(p)));
}
DUNVALE_API void Linenormal(DbObjectHandle l, double out[3]) { put(L(l)->normal(), out); }
DUNVALE_API bool LineSetNormal(DbObjectHandle l, const double n[3]) {
  return ok(L(l)->setNormal(V(n)));
}
DUNVALE_API double LineThickness(DbObjectHandle l) { return L(l)->thickness(); }
DUNVALE_API bool LineSetThickness(DbObjectHandle l, double t) { return ok(L(l)->setThickness(t)); }

// Arcs ---------------------------------------------------------------------------

DUNVALE_API DbObjectHandle ArcCreate1(void) { return new cad::Arc(); }
DUNVALE_API DbObjectHandle ArcCreate2(const double center[3], double radius, double startAngle,
                                      double endAngle) {
  // With the world Z normal, the arc lies in the plane through the centre parallel to XY, and its
  // angles are measured in that plane.
  return new cad::Arc(V(center), kWorldZ, radius, startAngle, endAngle);
}
DUNVALE_API DbObjectHandle ArcCreate3(const double center[3], const double normal[3],
                                      double radius, double startAngle, double endAngle) {
  return new cad::Arc(V(center), V(normal), radius, startAngle, endAngle);
}
DUNVALE_API void ArcCenter(DbObjectHandle a, double out[3]) { put(A(a)->center(), out); }
DUNVALE_API void ArcNormal(DbObjectHandle a, double out[3]) { put(A(a)->normal(), out); }
DUNVALE_API double ArcRadius(DbObjectHandle a) { return A(a)->radius(); }
DUNVALE_API double ArcThickness(DbObjectHandle a) { return A(a)->thickness(); }
DUNVALE_API double ArcStartAngle(DbObjectHandle a) { return A(a)->startAngle(); }
DUNVALE_API double ArcEndAngle(DbObjectHandle a) { return A(a)->endAngle(); }
DUNVALE_API bool ArcSetCenter(DbObjectHandle a, const double c[3]) {
  return ok(A(a)->setCenter(V(c)));
}
DUNVALE_API bool ArcSetNormal(DbObjectHandle a, const double n[3]) {
  return ok(A(a)->setNormal(V(n)));
}
DUNVALE_API bool ArcSetRadius(DbObjectHandle a, double r) { return ok(A(a)->setRadius(r)); }
DUNVALE_API bool ArcSetThickness(DbObjectHandle a, double t) { return ok(A(a)->setThickness(t)); }
DUNVALE_API bool ArcSetStartAngle(DbObjectHandle a, double v) {
  return ok(A(a)->setStartAngle(v));
}
DUNVALE_API bool ArcSetEndAngle(DbObjectHandle a, double v) { return ok(A(a)->setEndAngle(v)); }

// Circles ------------------------------------------------------------------------

DUNVALE_API DbObjectHandle CircleCreate1(void) { return new cad::Circle(); }
DUNVALE_API DbObjectHandle CircleCreate2(const double center[3], const double normal[3],
                                         double radius) {
  return new cad::Circle(V(center), V(normal), radius);
}
DUNVALE_API void CircleCenter(DbObjectHandle c, double out[3]) { put(Ci(c)->center(), out); }
DUNVALE_API void CircleNormal(DbObjectHandle c, double out[3]) { put(Ci(c)->normal(), out); }
DUNVALE_API double CircleRadius(DbObjectHandle c) { return Ci(c)->radius(); }
DUNVALE_API double CircleThickness(DbObjectHandle c) { return Ci(c)->thickness(); }
DUNVALE_API bool CircleSetCenter(DbObjectHandle c, const double v[3]) {
  return ok(Ci(c)->setCenter(V(v)));
}
DUNVALE_API bool CircleSetNormal(DbObjectHandle c, const double n[3]) {
  return ok(Ci(c)->setNormal(V(n)));
}
DUNVALE_API bool CircleSetRadius(DbObjectHandle c, double r) { return ok(Ci(c)->setRadius(r)); }
DUNVALE_API bool CircleSetThickness(DbObjectHandle c, double t) {
  return ok(Ci(c)->setThickness(t));
}

// Ellipses -----------------------------------------------------------------------

DUNVALE_API DbObjectHandle EllipseCreate(const double center[3], const double unitNormal[3],
                                         const double majorAxis[3], double radiusRatio) {
  // Geometry the host refuses (a ratio outside (0, 1], a zero or tilted
  // axis) makes no ellipse.
  auto e = std::make_unique<cad::Ellipse>();
  // The ellipse is built with angles 0 to a full turn, so it is closed. When set refuses the
  // geometry, unique_ptr frees the half-made ellipse and null is returned; ownership leaves only
  // through release on success.
  if (!ok(e->set(V(center), V(unitNormal), V(majorAxis), radiusRatio, 0, kFullTurn))) return nullptr;
  return e.release();
}
DUNVALE_API bool EllipseSet(DbObjectHandle e, const double center[3], const double unitNormal[3],
                            const double majorAxis[3], double radiusRatio) {
  // Also resets the start and end angles to 0 and a full turn. For example, an ellipse trimmed to
  // 0..π comes back closed after EllipseSet.
  return ok(El(e)->set(V(center), V(unitNormal), V(majorAxis), radiusRatio, 0, kFullTurn));
}
DUNVALE_API bool EllipseGet(DbObjectHandle e, double center[3], double unitNormal[3],
                            double majorAxis[3], double* radiusRatio, double* startAngle,
                            double* endAngle) {
  // All six outputs are required; if any is null, the result is false and nothing is written.
  if (!center || !unitNormal || !majorAxis || !radiusRatio || !startAngle || !endAngle)
    return false;
  // Here the pointers are known to be non-null, so to() is called directly instead of through put.
  El(e)->center().to(center);
  El(e)->normal().to(unitNormal);
  El(e)->majorAxis().to(majorAxis);
  *radiusRatio = El(e)->radiusRatio();
  *startAngle = El(e)->startAngle();
  *endAngle = El(e)->endAngle();
  return true;
}
DUNVALE_API bool EllipseSetCenter(DbObjectHandle e, const double c[3]) {
  return ok(El(e)->setCenter(V(c)));
}
DUNVALE_API bool EllipseSetStartAngle(DbObjectHandle e, double v) {
  return ok(El(e)->setStartAngle(v));
}
DUNVALE_API bool EllipseSetEndAngle(DbObjectHandle e, double v) {
  return ok(El(e)->setEndAngle(v));
}
// Parameters differ from angles on an ellipse; EllipseAngleAtParam and EllipseParamAtAngle convert
// between the two.
DUNVALE_API bool EllipseSetStartParam(DbObjectHandle e, double v) {
  return ok(El(e)->setStartParam(v));
}
DUNVALE_API bool EllipseSetEndParam(DbObjectHandle e, double v) {
  return ok(El(e)->setEndParam(v));
}
DUNVALE_API bool EllipseSetRadiusRatio(DbObjectHandle e, double v) {
  return ok(El(e)->setRadiusRatio(v));
}
DUNVALE_API void EllipseCenter(DbObjectHandle e, double out[3]) { put(El(e)->center(), out); }
DUNVALE_API void EllipseNormal(DbObjectHandle e, double out[3]) { put(El(e)->normal(), out); }
DUNVALE_API void EllipseMajorAxis(DbObjectHandle e, double out[3]) {
  put(El(e)->majorAxis(), out);
}
DUNVALE_API void EllipseMinorAxis(DbObjectHandle e, double out[3]) {
  put(El(e)->minorAxis(), out);
}
DUNVALE_API double EllipseRadiusRatio(DbObjectHandle e) { return El(e)->radiusRatio(); }
DUNVALE_API double EllipseStartAngle(DbObjectHandle e) { return El(e)->startAngle(); }
DUNVALE_API double EllipseEndAngle(DbObjectHandle e) { return El(e)->endAngle(); }
// Answers from the entity's own isNull, not from whether the handle is null.
DUNVALE_API bool EllipseIsNull(DbObjectHandle e) { return El(e)->isNull(); }
DUNVALE_API double EllipseAngleAtParam(DbObjectHandle e, double t) {
  return El(e)->angleAtParam(t);
}
DUNVALE_API double EllipseParamAtAngle(DbObjectHandle e, double a) {
  return El(e)->paramAtAngle(a);
}

// Points -------------------------------------------------------------------------

DUNVALE_API DbObjectHandle PointCreate1(void) { return new cad::PointEntity(); }
DUNVALE_API DbObjectHandle PointCreate2(const double position[3]) {
  return new cad::PointEntity(V(position));
}
DUNVALE_API void PointPosition(DbObjectHandle p, double out[3]) { put(P(p)->position(), out); }
DUNVALE_API bool PointSetPosition(DbObjectHandle p, const double v[3]) {
  return ok(P(p)->setPosition(V(v)));
}
DUNVALE_API double PointThickness(DbObjectHandle p) { return P(p)->thickness(); }
DUNVALE_API bool PointSetThickness(DbObjectHandle p, double t) {
  return ok(P(p)->setThickness(t));
}
DUNVALE_API void PointNormal(DbObjectHandle p, double out[3]) { put(P(p)->normal(), out); }
DUNVALE_API bool PointSetNormal(DbObjectHandle p, const double n[3]) {
  return ok(P(p)->setNormal(V(n)));
}
DUNVALE_API double PointEcsRotation(DbObjectHandle p) { return P(p)->ecsRotation(); }
DUNVALE_API bool PointSetEcsRotation(DbObjectHandle p, double a) {
  return ok(P(p)->setEcsRotation(a));
}
// Always true, whatever the handle.
DUNVALE_API bool PointIsPlanar(DbObjectHandle) { return true; }
DUNVALE_API bool PointWorldDraw(DbObjectHandle p, void* context) {
  // The context must really be a cad::DrawContext, because the cast is unchecked; a null context
  // gives false without drawing.
  if (!context) return false;
  P(p)->draw(*static_cast<cad::DrawContext*>(context));
  return true;
}
DUNVALE_API void PointViewportDraw(DbObjectHandle p, void* context) {
  // Same drawing as PointWorldDraw, but a null context is silently ignored because there is no
  // result to report.
  if (context) P(p)->draw(*static_cast<cad::DrawContext*>(context));
}
// Always false and writes nothing; no class id is provided.
DUNVALE_API bool PointGetClassID(DbObjectHandle, void*) { return false; }

// Construction lines -------------------------------------------------------------

DUNVALE_API DbObjectHandle XlineCreate(void) { return new cad::Xline(); }
// Always returns true, even when out is null and nothing is written.
DUNVALE_API bool XlineBasePoint(DbObjectHandle x, double out[3]) {
  put(X(x)->basePoint(), out);
  return true;
}
DUNVALE_API void XlineSetBasePoint(DbObjectHandle x, const double p[3]) {
  // Unlike the other setters, the result is not reported; any status from setBasePoint is dropped.
  X(x)->setBasePoint(V(p));
}
DUNVALE_API bool XlineUnitDir(DbObjectHandle x, double out[3]) {
  put(X(x)->unitDir(), out);
  return true;
}
DUNVALE_API void XlineSetUnitDir(DbObjectHandle x, const double d[3]) { X(x)->setUnitDir(V(d)); }

// Splines ------------------------------------------------------------------------

DUNVALE_API DbObjectHandle SplineCreate1(const double* fitPoints, int count, int order,
                                         double fitTolerance) {
  // fitPoints holds count x, y, z triples, so 3 * count doubles. A null array or a count of zero
  // or less gives a spline with no fit points.
  return new cad::Spline(points(fitPoints, count), order, fitTolerance);
}
DUNVALE_API DbObjectHandle SplineCreate2(const double* fitPoints, int count,
                                         const double startTangent[3],
                                         const double endTangent[3], int order,
                                         double fitTolerance) {
  // t0 and t1 are locals so that the addresses passed below stay valid for the whole constructor
  // call.
  const cad::Vec3 t0 = V(startTangent), t1 = V(endTangent);
  // A null tangent argument passes nullptr, so the spline gets no tangent for that end.
  return new cad::Spline(points(fitPoints, count), order, fitTolerance,
                         startTangent ? &t0 : nullptr, endTangent ? &t1 : nullptr);
}

// Faces --------------------------------------------------------------------------

DUNVALE_API DbObjectHandle FaceCreate1(void) { return new cad::Face(); }
DUNVALE_API DbObjectHandle FaceCreate2(const double p1[3], const double p2[3], const double p3[3],
                                       const double p4[3]) {
  // The four corners are taken in the given order.
  return new cad::Face(V(p1), V(p2), V(p3), V(p4));
}
DUNVALE_API DbObjectHandle FaceCreate3(const double p1[3], const double p2[3],
                                       const double p3[3]) {
  // A three-point face repeats p3 as its fourth vertex. For example, (0,0,0), (1,0,0), (0,1,0)
  // gives the vertices (0,0,0), (1,0,0), (0,1,0), (0,1,0).
  return new cad::Face(V(p1), V(p2), V(p3), V(p3));
}
DUNVALE_API bool FaceGetVertexAt(DbObjectHandle f, int index, double point[3]) {
  cad::Point3 p;
  // The vertex is queried before the buffer is checked, so a null point gives false even for a
  // valid index; nothing is written on any failure.
  if (!ok(F(f)->vertexAt(index, p)) || !point) return false;
  p.to(point);
  return true;
}
DUNVALE_API bool FaceSetVertexAt(DbObjectHandle f, int index, const double point[3]) {
  return ok(F(f)->setVertexAt(index, V(point)));
}
DUNVALE_API bool FaceIsEdgeVisibleAt(DbObjectHandle f, int index) {
  // visible starts false, so the result is true only when the query succeeds and the edge is
  // visible. A bad index and a hidden edge both give false and cannot be told apart.
  bool visible = false;
  return ok(F(f)->isEdgeVisibleAt(index, visible)) && visible;
}
DUNVALE_API bool FaceMakeEdgeVisibleAt(DbObjectHandle f, int index, bool visible) {
  // Success reports only that the setting was accepted; read it back with FaceIsEdgeVisibleAt.
  return ok(F(f)->makeEdgeVisibleAt(index, visible));
}

}  // extern "C"
