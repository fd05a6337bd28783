// Lightweight polylines, two- and three-dimensional polylines and multilines.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Bridge.h"
#include "DunvalePolylines.h"
#include "cad/cad.h"

namespace {

// These casts do no checks; each handle must be a live object of the named type.
cad::Polyline* Pl(DbObjectHandle h) { return dunvale::as<cad::Polyline>(h); }
// The shared chain type lets appendVertex serve both 2-D and 3-D polylines.
cad::PolylineChain* Ch(DbObjectHandle h) { return dunvale::as<cad::PolylineChain>(h); }
cad::Polyline2d* P2(DbObjectHandle h) { return dunvale::as<cad::Polyline2d>(h); }
cad::Polyline3d* P3(DbObjectHandle h) { return dunvale::as<cad::Polyline3d>(h); }
cad::Mline* Ml(DbObjectHandle h) { return dunvale::as<cad::Mline>(h); }
cad::Vec3 V(const double* p) { return cad::Vec3::from(p); }
using cad::ok;
using dunvale::points;
using dunvale::put;

// A vertex index from the caller's int; negative ones name no vertex.
bool index(int i, unsigned& out) {
  // Rejects negatives before any unsigned conversion, e.g. -1 gives false instead of wrapping to
  // 4294967295; 3 gives 3.
  if (i < 0) return false;
  out = static_cast<unsigned>(i);
  return true;
}

// Appends a vertex to a 2-D or 3-D polyline, handing out its id when asked.
bool appendVertex(DbObjectHandle polyline, ObjectIdHandle* idOut, const double point[3]) {
  cad::ObjectId id;
  // An id is asked for only when the caller wants one back.
  const bool appended = ok(Ch(polyline)->appendVertex(V(point), idOut ? &id : nullptr));
  // Even on failure the caller gets a cell, holding the null id, so it has a cell to free either
  // way.
  if (idOut) *idOut = dunvale::newCell(appended ? id : cad::ObjectId());
  return appended;
}

// Bulge of segment i of a chain from its host piece: the tangent of a quarter
// of the included angle, positive counter-clockwise about the chain normal.
double bulgeOf(const cad::Entity::Piece& piece, const cad::Point3& from, const cad::Vec3& normal) {
  // Straight pieces, and any other non-arc kind, carry no bulge.
  if (piece.kind != cad::Entity::Piece::Arc) return 0;
  // A quarter of the swept angle: a semicircle, with endAngle minus startAngle equal to pi, gives
  // tan(pi/4) = 1; a quarter circle gives tan(pi/8), about 0.414.
  double b = std::tan((piece.endAngle - piece.startAngle) / 4);
  // An arc whose normal faces away from the chain's normal turns the other way in the chain's
  // plane, so its sign flips.
  if (piece.normal.dot(normal) < 0) b = -b;
  if (!piece.a.isEqualTo(from)) b = -b;  // the piece runs from the far end
  return b;
}


// Colour, layer, linetype, linetype scale and visibility of one entity given
// to another (a conversion's result).
void copyProperties(const cad::Entity& from, cad::Entity& to) {
  // Colour, linetype scale and visibility are always copied; layer and linetype only when the
  // source has a non-null id, otherwise the target keeps its own.
  to.setColor(from.color());
  if (!from.layerId().isNull()) to.setLayer(from.layerId());
  if (!from.linetypeId().isNull()) to.setLinetype(from.linetypeId());
  to.setLinetypeScale(from.linetypeScale());
  to.setVisibility(from.isVisible());
}

}  // namespace

extern "C" {

// Lightweight polylines ------------------------------------------------------------

DUNVALE_API DbObjectHandle PolylineCreate1(void) { return new cad::Polyline(); }
DUNVALE_API DbObjectHandle PolylineCreate2(unsigned count) { return new cad::Polyline(count); }

DUNVALE_API bool PolylineAddVertexAt(DbObjectHandle p, unsigned i, const double point[2],
                                     double bulge, double startWidth, double endWidth) {
  // A null point gives false before the polyline is touched.
  if (!point) return false;
  // Only x and y are read; the polyline's elevation gives the height.
  return ok(Pl(p)->addVertexAt(i, point[0], point[1], bulge, startWidth, endWidth));
}

DUNVALE_API void PolylineSetClosed(DbObjectHandle p, bool closed) { Pl(p)->setClosed(closed); }
DUNVALE_API void PolylineSetElevation(DbObjectHandle p, double e) { Pl(p)->setElevation(e); }
DUNVALE_API bool PolylineSetConstantWidth(DbObjectHandle p, double w) {
  return ok(Pl(p)->setConstantWidth(w));
}
DUNVALE_API bool PolylineSetNormal(DbObjectHandle p, const double n[3]) {
  return ok(Pl(p)->setNormal(V(n)));
}

DUNVALE_API bool PolylineConvertFrom(DbObjectHandle p, DbObjectHandle polyline2d,
                                     bool transferId) {
  // Converting a polyline into itself is refused, as is a null source.
  if (!polyline2d || p == polyline2d) return false;
  cad::Polyline2d* from = P2(polyline2d);
  // The source is cast first and then checked to really be a 2-D polyline.
  if (!from->isKindOf(cad::Polyline2d::desc())) return false;
  cad::Polyline* to = Pl(p);
  // The target must be open for write, since it is rebuilt.
  if (!to->isWriteEnabled()) return false;
  // Taking over the identity needs a resident 2-D polyline open for write
  // and this polyline in no database.
  cad::Database* db = from->database();
  if (transferId && (!db || !from->isWriteEnabled() || to->database())) return false;
  const cad::Vec3 normal = from->normal();
  // Maps world vertices into the coordinates of the source's plane, so x and y become the
  // lightweight vertex and z gives the height.
  const cad::Matrix3d toPlane = cad::Matrix3d::worldToPlane(normal);
  std::vector<cad::Entity::Piece> pieces;
  from->pieces(pieces);
  const unsigned n = from->numVerts();
  std::vector<cad::Polyline::Vertex> vertices;
  // Stays at the source's elevation only when it has no vertices; otherwise the first vertex's
  // height in the plane replaces it.
  double elevation = from->elevation();
  for (unsigned i = 0; i < n; ++i) {
    cad::Point3 world;
    // All reading is done before the target is reset, so a failing vertex or width read returns
    // false with the target unchanged.
    if (!ok(from->vertexAt(i, world))) return false;
    const cad::Point3 q = toPlane.apply(world);
    if (i == 0) elevation = q.z;
    cad::Polyline::Vertex v;
    v.x = q.x;
    v.y = q.y;
    // Piece i is taken as the segment starting at vertex i; a single vertex or a vertex with no
    // matching piece gets bulge 0.
    v.bulge = (n > 1 && i < pieces.size()) ? bulgeOf(pieces[i], world, normal) : 0;
    if (!ok(from->widthsAt(i, v.startWidth, v.endWidth))) return false;
    vertices.push_back(v);
  }
  // Clears the target; from here on it holds the rebuilt geometry even when the hand-over below
  // fails.
  if (!ok(to->reset(false, 0))) return false;
  to->setNormal(normal);
  to->setElevation(elevation);
  to->setThickness(from->thickness());
  to->setPlinegen(from->isLinetypeGenerationOn());
  for (unsigned i = 0; i < vertices.size(); ++i) {
    const auto& v = vertices[i];
    to->addVertexAt(i, v.x, v.y, v.bulge, v.startWidth, v.endWidth);
  }
  // Closedness is set only after all vertices are added.
  to->setClosed(from->isClosed());
  if (transferId) {
    // Properties are carried over only when the identity is taken over.
    copyProperties(*from, *to);
    // The vertex ids are collected before the hand-over so that the erase loop below can reach
    // them.
    std::vector<cad::ObjectId> oldVertices = from->vertexIds();
    // A failing hand-over gives false; the target keeps its new geometry and the source's vertices
    // are left alone.
    if (!ok(db->handOver(from, to))) return false;
    // The 2-D polyline's vertex objects go with it.
    for (const cad::ObjectId& id : oldVertices) {
      cad::Object* v = nullptr;
      // A vertex that is null or cannot be opened for write is skipped.
      if (!id.isNull() && ok(db->open(id, cad::OpenMode::Write, v))) {
        v->erase();
        v->close();
      }
    }
  }
  return true;
}

// On success *out is a new 2-D polyline; unless transferId handed it the source's identity, it is
// the caller's to free.
DUNVALE_API bool PolylineConvertTo(DbObjectHandle p, DbObjectHandle* out, bool transferId) {
  if (!out) return false;
  cad::Polyline* from = Pl(p);
  cad::Database* db = from->database();
  // Taking over the identity needs a source in a database and open for write.
  if (transferId && (!db || !from->isWriteEnabled())) return false;
  std::vector<cad::Point3> vertices;
  std::vector<double> bulges;
  for (const auto& v : from->vertices()) {
    // Each vertex gets the polyline's elevation as z, in the polyline's own plane coordinates.
    vertices.emplace_back(v.x, v.y, from->elevation());
    bulges.push_back(v.bulge);
  }
  // A constant width becomes the default widths; every vertex keeps its own.
  double constant = 0;
  // When the widths are not constant the default widths are 0, e.g. vertices of widths 1 and 2
  // give defaults of 0.
  if (!from->constantWidth(constant)) constant = 0;
  // Held in a unique_ptr so that a failing hand-over below destroys it and leaves *out untouched.
  auto made = std::make_unique<cad::Polyline2d>(cad::Polyline2d::Simple, vertices, from->elevation(),
                                                from->isClosed(), constant, constant, &bulges);
  made->setNormal(from->normal());
  made->setThickness(from->thickness());
  made->setLinetypeGeneration(from->hasPlinegen());
  const auto& vs = from->vertices();
  // Per-vertex widths override the defaults passed to the constructor.
  for (unsigned i = 0; i < vs.size(); ++i) made->setWidthsAt(i, vs[i].startWidth, vs[i].endWidth);
  copyProperties(*from, *made);
  if (transferId && !ok(db->handOver(from, made.get()))) return false;
  *out = made.release();
  return true;
}

DUNVALE_API void PolylineReset(DbObjectHandle p, bool reuse, unsigned count) {
  Pl(p)->reset(reuse, count);
}

// A negative index gives false without reaching the polyline.
DUNVALE_API bool PolylineSetBulgeAt(DbObjectHandle p, int i, double bulge) {
  unsigned u;
  return index(i, u) && ok(Pl(p)->setBulgeAt(u, bulge));
}

// A null point or a negative index gives false before any change.
DUNVALE_API bool PolylineSetPointAt(DbObjectHandle p, int i, const double point[2]) {
  unsigned u;
  return point && index(i, u) && ok(Pl(p)->setPointAt(u, point[0], point[1]));
}

DUNVALE_API bool PolylineSetWidthsAt(DbObjectHandle p, int i, double startWidth,
                                     double endWidth) {
  unsigned u;
  return index(i, u) && ok(Pl(p)->setWidthsAt(u, startWidth, endWidth));
}

DUNVALE_API bool PolylineSetPlinegen(DbObjectHandle p, bool on) {
  return ok(Pl(p)->setPlinegen(on));
}
DUNVALE_API bool PolylineSetThickness(DbObjectHandle p, double t) {
  return ok(Pl(p)->setThickness(t));
}

// A negative index reports the Empty segment type instead of failing.
DUNVALE_API int PolylineSegType(DbObjectHandle p, int i) {
  unsigned u;
  if (!index(i, u)) return static_cast<int>(cad::Polyline::SegType::Empty);
  return static_cast<int>(Pl(p)->segType(u));
}

DUNVALE_API unsigned PolylineNumVerts(DbObjectHandle p) { return Pl(p)->numVerts(); }

// False when the widths are not constant; out may be null to test only.
DUNVALE_API bool PolylineGetConstantWidth(DbObjectHandle p, double* out) {
  double w = 0;
  if (!Pl(p)->constantWidth(w)) return false;
  if (out) *out = w;
  return true;
}

// Both outputs are needed, and they are written only when widthsAt succeeds.
DUNVALE_API bool PolylineGetWidthsAt(DbObjectHandle p, int i, double* startWidth,
                                     double* endWidth) {
  unsigned u;
  double s = 0, e = 0;
  if (!startWidth || !endWidth || !index(i, u) || !ok(Pl(p)->widthsAt(u, s, e))) return false;
  *startWidth = s;
  *endWidth = e;
  return true;
}

// world chooses world coordinates rather than plane coordinates; out takes three doubles and is
// written only on success.
DUNVALE_API bool PolylineGetPointAt(DbObjectHandle p, int i, double out[3], bool world) {
  unsigned u;
  cad::Point3 q;
  if (!out || !index(i, u) || !ok(Pl(p)->pointAt(u, q, world))) return false;
  q.to(out);
  return true;
}

// Line segment i, as start and end points; false for a negative index, null outputs or a segment
// lineSegAt rejects.
DUNVALE_API bool PolylineLineSegAt(DbObjectHandle p, int i, double start[3], double end[3],
                                   bool world) {
  unsigned u;
  cad::Point3 a, b;
  if (!start || !end || !index(i, u) || !ok(Pl(p)->lineSegAt(u, a, b, world))) return false;
  a.to(start);
  b.to(end);
  return true;
}

// All five outputs must be non-null, and they are written only when arcSegAt succeeds.
DUNVALE_API bool PolylineArcSegAt(DbObjectHandle p, int i, double center[3], double normal[3],
                                  double* radius, double* startAngle, double* endAngle,
                                  bool world) {
  unsigned u;
  cad::Point3 c;
  cad::Vec3 n;
  double r = 0, sa = 0, ea = 0;
  if (!center || !normal || !radius || !startAngle || !endAngle || !index(i, u) ||
      !ok(Pl(p)->arcSegAt(u, c, n, r, sa, ea, world)))
    return false;
  c.to(center);
  n.to(normal);
  *radius = r;
  *startAngle = sa;
  *endAngle = ea;
  return true;
}

DUNVALE_API bool PolylineIsOnlyLines(DbObjectHandle p) { return Pl(p)->isOnlyLines(); }
DUNVALE_API bool PolylineHasPlinegen(DbObjectHandle p) { return Pl(p)->hasPlinegen(); }
DUNVALE_API bool PolylineHasBulges(DbObjectHandle p) { return Pl(p)->hasBulges(); }
DUNVALE_API bool PolylineHasWidth(DbObjectHandle p) { return Pl(p)->hasWidth(); }
DUNVALE_API double PolylineElevation(DbObjectHandle p) { return Pl(p)->elevation(); }
DUNVALE_API double PolylineThickness(DbObjectHandle p) { return Pl(p)->thickness(); }
DUNVALE_API void PolylineNormal(DbObjectHandle p, double out[3]) { put(Pl(p)->normal(), out); }
DUNVALE_API bool PolylineIsClosed(DbObjectHandle p) { return Pl(p)->isClosed(); }

// Two-dimensional polylines ------------------------------------------------------------

DUNVALE_API DbObjectHandle Polyline2dCreate1(void) { return new cad::Polyline2d(); }

// count bulges are copied from the caller's array. A non-null bulges pointer with a count of zero
// or less still passes an empty vector rather than null.
DUNVALE_API DbObjectHandle Polyline2dCreate2(int polyType, const double* vertices, int count,
                                             double elevation, bool closed,
                                             double defaultStartWidth, double defaultEndWidth,
                                             const double* bulges) {
  std::vector<double> b;
  if (bulges && count > 0) b.assign(bulges, bulges + count);
  return new cad::Polyline2d(polyType, points(vertices, count), elevation, closed,
                             defaultStartWidth, defaultEndWidth, bulges ? &b : nullptr);
}

DUNVALE_API int Polyline2dType(DbObjectHandle p) { return P2(p)->polyType(); }
DUNVALE_API bool Polyline2dSetType(DbObjectHandle p, int t) { return ok(P2(p)->setPolyType(t)); }
DUNVALE_API bool Polyline2dConvertToPolyType(DbObjectHandle p, int t) {
  return ok(P2(p)->convertToPolyType(t));
}
DUNVALE_API bool Polyline2dMakeClosed(DbObjectHandle p) { return ok(P2(p)->makeClosed()); }
DUNVALE_API bool Polyline2dMakeOpen(DbObjectHandle p) { return ok(P2(p)->makeOpen()); }
DUNVALE_API double Polyline2dDefaultStartWidth(DbObjectHandle p) {
  return P2(p)->defaultStartWidth();
}
DUNVALE_API bool Polyline2dSetDefaultStartWidth(DbObjectHandle p, double w) {
  return ok(P2(p)->setDefaultStartWidth(w));
}
DUNVALE_API double Polyline2dDefaultEndWidth(DbObjectHandle p) { return P2(p)->defaultEndWidth(); }
DUNVALE_API bool Polyline2dSetDefaultEndWidth(DbObjectHandle p, double w) {
  return ok(P2(p)->setDefaultEndWidth(w));
}
DUNVALE_API double Polyline2dThickness(DbObjectHandle p) { return P2(p)->thickness(); }
DUNVALE_API bool Polyline2dSetThickness(DbObjectHandle p, double t) {
  return ok(P2(p)->setThickness(t));
}
DUNVALE_API void Polyline2dNormal(DbObjectHandle p, double out[3]) { put(P2(p)->normal(), out); }
// Returns the raw status as an int rather than a bool, unlike the other setters.
DUNVALE_API int Polyline2dSetNormal(DbObjectHandle p, const double n[3]) {
  return cad::toInt(P2(p)->setNormal(V(n)));
}
DUNVALE_API double Polyline2dElevation(DbObjectHandle p) { return P2(p)->elevation(); }
DUNVALE_API bool Polyline2dSetElevation(DbObjectHandle p, double e) {
  return ok(P2(p)->setElevation(e));
}
DUNVALE_API bool Polyline2dIsLinetypeGenerationOn(DbObjectHandle p) {
  return P2(p)->isLinetypeGenerationOn();
}
DUNVALE_API bool Polyline2dSetLinetypeGeneration(DbObjectHandle p, bool on) {
  return ok(P2(p)->setLinetypeGeneration(on));
}
DUNVALE_API bool Polyline2dStraighten(DbObjectHandle p) { return ok(P2(p)->straighten()); }
DUNVALE_API bool Polyline2dSplineFit1(DbObjectHandle p) { return ok(P2(p)->splineFit()); }
// splineType and segments go straight to splineFit; the one-argument variant uses its defaults.
DUNVALE_API bool Polyline2dSplineFit2(DbObjectHandle p, int splineType, int segments) {
  return ok(P2(p)->splineFit(splineType, segments));
}
// Both append variants share the chain helper; this one asks for no vertex id.
DUNVALE_API bool Polyline2dAppendVertex1(DbObjectHandle p, const double point[3]) {
  return appendVertex(p, nullptr, point);
}
DUNVALE_API bool Polyline2dAppendVertex2(DbObjectHandle p, ObjectIdHandle* vertexId,
                                         const double point[3]) {
  return appendVertex(p, vertexId, point);
}

// Three-dimensional polylines ----------------------------------------------------------

DUNVALE_API DbObjectHandle Polyline3dCreate1(void) { return new cad::Polyline3d(); }
// Built from count points, like Polyline2dCreate2, but without elevation, widths or bulges.
DUNVALE_API DbObjectHandle Polyline3dCreate2(int polyType, const double* vertices, int count,
                                             bool closed) {
  return new cad::Polyline3d(polyType, points(vertices, count), closed);
}
DUNVALE_API bool Polyline3dMakeClosed(DbObjectHandle p) { return ok(P3(p)->makeClosed()); }
DUNVALE_API bool Polyline3dMakeOpen(DbObjectHandle p) { return ok(P3(p)->makeOpen()); }
DUNVALE_API int Polyline3dType(DbObjectHandle p) { return P3(p)->polyType(); }
DUNVALE_API bool Polyline3dSetType(DbObjectHandle p, int t) { return ok(P3(p)->setPolyType(t)); }
DUNVALE_API bool Polyline3dConvertToPolyType(DbObjectHandle p, int t) {
  return ok(P3(p)->convertToPolyType(t));
}
DUNVALE_API bool Polyline3dStraighten(DbObjectHandle p) { return ok(P3(p)->straighten()); }
DUNVALE_API bool Polyline3dSplineFit1(DbObjectHandle p) { return ok(P3(p)->splineFit()); }
DUNVALE_API bool Polyline3dSplineFit2(DbObjectHandle p, int splineType, int segments) {
  return ok(P3(p)->splineFit(splineType, segments));
}
DUNVALE_API bool Polyline3dAppendVertex1(DbObjectHandle p, const double point[3]) {
  return appendVertex(p, nullptr, point);
}
DUNVALE_API bool Polyline3dAppendVertex2(DbObjectHandle p, ObjectIdHandle* vertexId,
                                         const double point[3]) {
  return appendVertex(p, vertexId, point);
}

// Multilines ---------------------------------------------------------------------------

DUNVALE_API DbObjectHandle AcDbMlineCreate(void) { return new cad::Mline(); }
// The style is read from its cell through idOf.
DUNVALE_API bool AcDbMlineSetStyle(DbObjectHandle m, ObjectIdHandle style) {
  return ok(Ml(m)->setStyle(dunvale::idOf(style)));
}
// A new cell on every call, for the caller to free.
DUNVALE_API ObjectIdHandle AcDbMlineStyle(DbObjectHandle m) {
  return dunvale::newCell(Ml(m)->style());
}
DUNVALE_API bool AcDbMlineSetJustification(DbObjectHandle m, int j) {
  return ok(Ml(m)->setJustification(j));
}
DUNVALE_API int AcDbMlineJustification(DbObjectHandle m) { return Ml(m)->justification(); }
DUNVALE_API bool AcDbMlineSetScale(DbObjectHandle m, double s) { return ok(Ml(m)->setScale(s)); }
DUNVALE_API double AcDbMlineScale(DbObjectHandle m) { return Ml(m)->scale(); }
DUNVALE_API void AcDbMlineNormal(DbObjectHandle m, double out[3]) { put(Ml(m)->normal(), out); }
DUNVALE_API bool AcDbMlineSetNormal(DbObjectHandle m, const double n[3]) {
  return ok(Ml(m)->setNormal(V(n)));
}
DUNVALE_API bool AcDbMlineAppendSeg(DbObjectHandle m, const double point[3]) {
  return ok(Ml(m)->appendSegment(V(point)));
}
// The removed point is written only when removal succeeds.
DUNVALE_API bool AcDbMlineRemoveLastSeg(DbObjectHandle m, double removed[3]) {
  cad::Point3 p;
  if (!ok(Ml(m)->removeLastSegment(p))) return false;
  put(p, removed);
  return true;
}
DUNVALE_API bool AcDbMlineMoveVertexAt(DbObjectHandle m, int i, const double point[3]) {
  return ok(Ml(m)->moveVertexAt(i, V(point)));
}
DUNVALE_API bool AcDbMlineSetClosedMline(DbObjectHandle m, bool closed) {
  return ok(Ml(m)->setClosed(closed));
}
DUNVALE_API bool AcDbMlineClosedMline(DbObjectHandle m) { return Ml(m)->isClosed(); }
DUNVALE_API bool AcDbMlineSetSupressStartCaps(DbObjectHandle m, bool on) {
  return ok(Ml(m)->setSuppressStartCaps(on));
}
DUNVALE_API bool AcDbMlineSupressStartCaps(DbObjectHandle m) {
  return Ml(m)->suppressStartCaps();
}
DUNVALE_API bool AcDbMlineSetSupressEndCaps(DbObjectHandle m, bool on) {
  return ok(Ml(m)->setSuppressEndCaps(on));
}
DUNVALE_API bool AcDbMlineSupressEndCaps(DbObjectHandle m) { return Ml(m)->suppressEndCaps(); }
DUNVALE_API int AcDbMlineNumVertices(DbObjectHandle m) { return Ml(m)->numVertices(); }
DUNVALE_API int AcDbMlineElement(DbObjectHandle m, const double point[3]) {
  return Ml(m)->element(V(point));
}
// When vertexAt fails, out is left as it was, so the caller cannot tell a failure from an old
// value.
DUNVALE_API void AcDbMlineVertexAt(DbObjectHandle m, int i, double out[3]) {
  cad::Point3 p;
  if (ok(Ml(m)->vertexAt(i, p))) put(p, out);
}
// Like AcDbMlineVertexAt: out stays unchanged when axisAt fails.
DUNVALE_API void AcDbMlineAxisAt(DbObjectHandle m, int i, double out[3]) {
  cad::Vec3 v;
  if (ok(Ml(m)->axisAt(i, v))) put(v, out);
}
DUNVALE_API void AcDbMlineMiterAt(DbObjectHandle m, int i, double out[3]) {
  cad::Vec3 v;
  if (ok(Ml(m)->miterAt(i, v))) put(v, out);
}

// Prints a listing to the editor; std::to_string gives six decimals, e.g. a scale of 1.5 prints as
// 1.500000. Vertices that cannot be read are skipped, while the header still shows numVertices.
DUNVALE_API void AcDbMlineList(DbObjectHandle m) {
  const cad::Mline* ml = Ml(m);
  std::string text = "\nMLINE  layer: " + ml->layerName();
  text += "  scale: " + std::to_string(ml->scale());
  text += "  vertices: " + std::to_string(ml->numVertices());
  text += ml->isClosed() ? "  closed" : "  open";
  for (int i = 0; i < ml->numVertices(); ++i) {
    cad::Point3 p;
    if (!ok(ml->vertexAt(i, p))) continue;
    text += "\n  " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
            std::to_string(p.z);
  }
  cad::host().editor().print(text);
}

DUNVALE_API bool AcDbMlineGetClosestPointTo1(DbObjectHandle m, const double given[3],
                                             double out[3], bool extend) {
  // extend goes straight to closestPointTo; out is written only on success.
  cad::Point3 p;
  if (!ok(Ml(m)->closestPointTo(V(given), p, extend))) return false;
  put(p, out);
  return true;
}

DUNVALE_API bool AcDbMlineGetClosestPointTo2(DbObjectHandle m, const double given[3],
                                             const double direction[3], double out[3],
                                             bool extend) {
  cad::Plane plane;
  if (!ok(Ml(m)->getPlane(plane))) return false;
  cad::Point3 from = V(given);
  // The direction is normalised, so its length does not matter. For the plane z = 0, a given point
  // (1,1,5) and direction (0,0,1), if distanceTo gives 5, from becomes (1,1,0).
  const cad::Vec3 dir = V(direction).normal();
  const cad::Vec3 n = plane.normal.normal();
  // Along the direction into the plane; a direction in the plane projects
  // perpendicularly.
  if (std::fabs(dir.dot(n)) > cad::kTol)
    from = from - dir * (plane.distanceTo(from) / dir.dot(n));
  else
    from = plane.project(from);
  cad::Point3 p;
  if (!ok(Ml(m)->closestPointTo(from, p, extend))) return false;
  put(p, out);
  return true;
}

// The plane's origin and normal are written only when getPlane succeeds.
DUNVALE_API bool AcDbMlineGetPlane(DbObjectHandle m, double point[3], double normal[3]) {
  cad::Plane plane;
  if (!ok(Ml(m)->getPlane(plane))) return false;
  put(plane.origin, point);
  put(plane.normal, normal);
  return true;
}

// Empty extents count as failure, and nothing is written.
DUNVALE_API bool AcDbMlineGetGeomExtents(DbObjectHandle m, double min[3], double max[3]) {
  cad::Extents3d ext;
  if (!ok(Ml(m)->geomExtents(ext)) || ext.isEmpty()) return false;
  put(ext.min, min);
  put(ext.max, max);
  return true;
}

// Reports only whether vertex i can be read; no parameter is given back.
DUNVALE_API bool AcDbMlineGetParametersAt(DbObjectHandle m, int i) {
  cad::Point3 p;
  return ok(Ml(m)->vertexAt(i, p));
}

}  // extern "C"
