// Hatches, regions and three-dimensional solids.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bridge.h"
#include "DunvaleHatches.h"
#include "cad/cad.h"

namespace {

// The three casts below turn an opaque handle into its typed object through dunvale::as. The
// exported functions further down reach their hatch, region or solid through one of them.
cad::Hatch* hatch(DbObjectHandle h) { return dunvale::as<cad::Hatch>(h); }
cad::Region* region(DbObjectHandle h) { return dunvale::as<cad::Region>(h); }
cad::Solid3d* solid(DbObjectHandle h) { return dunvale::as<cad::Solid3d>(h); }

// Writes a two-component result such as an x,y pair. A null out pointer means the caller did not
// ask for that value, so nothing is written.
void put2(double* out, double a, double b) {
  if (!out) return;
  out[0] = a;
  out[1] = b;
}

// The same for groups of `width` doubles (points, lines): the count is of groups.
bool handOutGroups(const std::vector<double>& flat, int width, double** out, int* count) {
  // handOut sets count to the number of doubles, and dividing by width turns that into a group
  // count. Example: two points flatten to 6 doubles, handOut reports 6, and dividing by width 3
  // gives 2.
  if (!dunvale::handOut(flat, out, count)) return false;
  *count /= width;
  return true;
}

// Loop builders for the three loop forms; false on bad arguments.
bool edgeLoop(int loopType, void** edges, int edgeCount, const int* edgeTypes, int typeCount,
              cad::HatchLoop& loop) {
  // Each edge pointer needs its own type code. A type array whose length differs from the edge
  // count is rejected before anything is copied.
  if (!edges || edgeCount <= 0 || !edgeTypes || typeCount != edgeCount) return false;
  loop.type = loopType;
  loop.isPolyline = false;
  for (int i = 0; i < edgeCount; ++i) {
    // A null edge, or a type code outside LineEdge..SplineEdge, aborts the whole loop. The partly
    // filled loop is then dropped, because insertLoop sees built as false.
    if (!edges[i] || edgeTypes[i] < cad::HatchEdge::LineEdge ||
        edgeTypes[i] > cad::HatchEdge::SplineEdge)
      return false;
    // The edge is copied out of the caller's memory and its kind is then overwritten from
    // edgeTypes. The caller's type code therefore wins over whatever kind the struct held.
    cad::HatchEdge edge = *static_cast<const cad::HatchEdge*>(edges[i]);
    edge.kind = static_cast<cad::HatchEdge::Kind>(edgeTypes[i]);
    loop.edges.push_back(edge);
  }
  return true;
}

bool polylineLoop(int loopType, const double* vertices, int vertexCount, const double* bulges,
                  int bulgeCount, cad::HatchLoop& loop) {
  // Bulges may be absent (count zero, pointer null), but a positive bulge count requires a
  // pointer.
  if (!vertices || vertexCount <= 0 || bulgeCount < 0 || (bulgeCount > 0 && !bulges)) return false;
  // Bit value 2 is ORed into the caller's loop type for every polyline loop, whatever bits the
  // caller already set.
  loop.type = loopType | 2;
  loop.isPolyline = true;
  // Vertices are read as x,y,z triples, but only x and y are kept and z is set to 0. Example:
  // vertexCount 2 reads indices 0,1 and 3,4, skipping 2 and 5.
  for (int i = 0; i < vertexCount; ++i)
    loop.vertices.push_back(cad::Point3(vertices[3 * i], vertices[3 * i + 1], 0));
  // With 4 vertices and 2 bulges the list becomes b0,b1,0,0. With 6 bulges it is cut to the first
  // 4, and with none it stays empty.
  loop.bulges.assign(bulges, bulges + bulgeCount);
  // Missing bulges are straight segments; surplus ones are not read.
  if (!loop.bulges.empty()) loop.bulges.resize(loop.vertices.size(), 0.0);
  return true;
}

// A null cells array gives an empty list, as does a count of zero or less.
std::vector<cad::ObjectId> ids(ObjectIdHandle* cells, int count) {
  std::vector<cad::ObjectId> out;
  for (int i = 0; cells && i < count; ++i) out.push_back(dunvale::idOf(cells[i]));
  return out;
}

// built carries the loop builder's result. When it is false the hatch is not touched and the call
// returns false.
bool insertLoop(DbObjectHandle h, int index, bool built, const cad::HatchLoop& loop) {
  return built && cad::ok(hatch(h)->insertLoopAt(index, loop));
}

// Inserts a loop of boundary entities: built by the host's append, then moved
// to its place.
bool insertBoundaryLoop(DbObjectHandle h, int index, int loopType, ObjectIdHandle* cells,
                        int count) {
  cad::Hatch* hh = hatch(h);
  // n is the loop count before the append, so after appendLoop the new loop sits at index n.
  // Example: with 3 loops and index 1, the append creates loop 3, which is then read, removed and
  // inserted at 1.
  const int n = hh->numLoops();
  if (index < 0 || index > n) return false;
  if (!cad::ok(hh->appendLoop(loopType, ids(cells, count)))) return false;
  // Appending has already placed the loop at the end, so no move is needed when index equals n.
  if (index == n) return true;
  cad::HatchLoop loop;
  // The loop is read back from the hatch rather than built here, so the move keeps whatever the
  // host's append stored. If reading or removing fails, false is returned and the appended loop
  // stays last.
  if (!cad::ok(hh->loopAt(n, loop)) || !cad::ok(hh->removeLoopAt(n))) return false;
  return cad::ok(hh->insertLoopAt(index, loop));
}

bool assocIds(const std::vector<cad::ObjectId>& found, ObjectIdHandle** out, int* count) {
  std::vector<ObjectIdHandle> cells;
  // An empty id list is reported as failure, not as an empty array. Callers therefore see false
  // for a hatch or loop with no associated objects.
  if (found.empty() || !out || !count) return false;
  // One new cell is made per id, and the array is passed to the caller through dunvale::handOut.
  for (const cad::ObjectId& id : found) cells.push_back(dunvale::newCell(id));
  return dunvale::handOut(cells, out, count);
}

bool intersect(DbObjectHandle a, DbObjectHandle b, int mode, const cad::Plane* plane,
               double** points, int* count) {
  // Modes 1 to 3 map onto cad::Extend by value. Any other mode, for example 0 or 7, means no
  // extension.
  const cad::Extend extend = mode >= 1 && mode <= 3 ? static_cast<cad::Extend>(mode)
                                                    : cad::Extend::None;
  std::vector<cad::Point3> found;
  // b is treated as a cad::Entity without a kind check. plane is null for the plain intersection.
  if (!cad::ok(region(a)->intersectWith(*static_cast<cad::Entity*>(b), extend, found, plane)))
    return false;
  std::vector<double> flat;
  // Each intersection point becomes three doubles, so count ends up as the number of points.
  for (const cad::Point3& p : found) flat.insert(flat.end(), {p.x, p.y, p.z});
  return handOutGroups(flat, 3, points, count);
}

}  // namespace

extern "C" {

// Hatches -------------------------------------------------------------------------

DUNVALE_API DbObjectHandle HatchCreate(void) { return new cad::Hatch(); }
DUNVALE_API double HatchElevation(DbObjectHandle h) { return hatch(h)->elevation(); }
DUNVALE_API bool HatchSetElevation(DbObjectHandle h, double e) {
  return cad::ok(hatch(h)->setElevation(e));
}
DUNVALE_API void HatchNormal(DbObjectHandle h, double out[3]) {
  if (out) hatch(h)->normal().to(out);
}
DUNVALE_API bool HatchSetNormal(DbObjectHandle h, const double n[3]) {
  return n && cad::ok(hatch(h)->setNormal(cad::Vec3::from(n)));
}
DUNVALE_API bool HatchIsPlanar(DbObjectHandle) { return true; }
DUNVALE_API bool HatchGetPlane(DbObjectHandle h, double point[3], double normal[3]) {
  // The plane's normal is Vec3::normal() applied to the hatch normal. Its point is that vector
  // scaled by the elevation, which puts it along the normal from the origin.
  const cad::Vec3 n = hatch(h)->normal().normal();
  if (point) (n * hatch(h)->elevation()).to(point);
  if (normal) n.to(normal);
  return true;
}
DUNVALE_API int HatchNumLoops(DbObjectHandle h) { return hatch(h)->numLoops(); }
DUNVALE_API int HatchLoopTypeAt(DbObjectHandle h, int index) { return hatch(h)->loopTypeAt(index); }
// count reports vertices for a polyline loop and edges otherwise, matching the two forms the loop
// builders produce.
DUNVALE_API bool HatchGetLoopAt1(DbObjectHandle h, int index, int* loopType, int* count) {
  cad::HatchLoop loop;
  if (!cad::ok(hatch(h)->loopAt(index, loop))) return false;
  if (loopType) *loopType = loop.type;
  if (count)
    *count = static_cast<int>(loop.isPolyline ? loop.vertices.size() : loop.edges.size());
  return true;
}
DUNVALE_API bool HatchGetLoopAt2(DbObjectHandle h, int index, int* loopType, double** vertices,
                                 double** bulges, int* count) {
  cad::HatchLoop loop;
  // Only polyline loops with at least one vertex are returned here, and all three output pointers
  // must be present. Edge loops fail.
  if (!cad::ok(hatch(h)->loopAt(index, loop)) || !loop.isPolyline || loop.vertices.empty() ||
      !vertices || !bulges || !count)
    return false;
  std::vector<double> flat;
  for (const cad::Point3& p : loop.vertices) flat.insert(flat.end(), {p.x, p.y, p.z});
  std::vector<double> b = loop.bulges;
  // Bulges are padded with zeros or cut back to one per vertex, so both arrays have the same
  // length.
  b.resize(loop.vertices.size(), 0.0);
  int n = 0;
  // n receives the vertex count but is not passed out. count is set instead by the bulge hand-out,
  // which after the resize also equals the vertex count.
  handOutGroups(flat, 3, vertices, &n);
  dunvale::handOut(b, bulges, count);
  if (loopType) *loopType = loop.type;
  return true;
}
DUNVALE_API bool HatchAppendLoop1(DbObjectHandle h, int loopType, void** edges, int edgeCount,
                                  const int* edgeTypes, int typeCount) {
  // Appending is insertion at the current loop count, so the index check and the loop builders are
  // shared with the insert functions.
  return HatchInsertLoopAt1(h, hatch(h)->numLoops(), loopType, edges, edgeCount, edgeTypes,
                            typeCount);
}
DUNVALE_API bool HatchAppendLoop2(DbObjectHandle h, int loopType, const double* vertices,
                                  int vertexCount, const double* bulges, int bulgeCount) {
  return HatchInsertLoopAt2(h, hatch(h)->numLoops(), loopType, vertices, vertexCount, bulges,
                            bulgeCount);
}
DUNVALE_API bool HatchAppendLoop3(DbObjectHandle h, int loopType, ObjectIdHandle* boundaryIds,
                                  int count) {
  // Unlike HatchInsertLoopAt3, this goes straight to the host's appendLoop with no move
  // afterwards.
  return cad::ok(hatch(h)->appendLoop(loopType, ids(boundaryIds, count)));
}
DUNVALE_API bool HatchInsertLoopAt1(DbObjectHandle h, int index, int loopType, void** edges,
                                    int edgeCount, const int* edgeTypes, int typeCount) {
  cad::HatchLoop loop;
  return insertLoop(h, index, edgeLoop(loopType, edges, edgeCount, edgeTypes, typeCount, loop),
                    loop);
}
DUNVALE_API bool HatchInsertLoopAt2(DbObjectHandle h, int index, int loopType,
                                    const double* vertices, int vertexCount,
                                    const double* bulges, int bulgeCount) {
  cad::HatchLoop loop;
  return insertLoop(
      h, index, polylineLoop(loopType, vertices, vertexCount, bulges, bulgeCount, loop), loop);
}
DUNVALE_API bool HatchInsertLoopAt3(DbObjectHandle h, int index, int loopType,
                                    ObjectIdHandle* boundaryIds, int count) {
  return insertBoundaryLoop(h, index, loopType, boundaryIds, count);
}
DUNVALE_API bool HatchRemoveLoopAt(DbObjectHandle h, int index) {
  return cad::ok(hatch(h)->removeLoopAt(index));
}
DUNVALE_API bool HatchAssociative(DbObjectHandle h) { return hatch(h)->associative(); }
DUNVALE_API bool HatchSetAssociative(DbObjectHandle h, bool on) {
  return cad::ok(hatch(h)->setAssociative(on));
}
DUNVALE_API bool HatchGetAssocObjIds(DbObjectHandle h, ObjectIdHandle** out, int* count) {
  return assocIds(hatch(h)->associatedObjectIds(), out, count);
}
DUNVALE_API bool HatchGetAssocObjIdsAt(DbObjectHandle h, int loopIndex, ObjectIdHandle** out,
                                       int* count) {
  cad::HatchLoop loop;
  // Lists the boundary ids stored with one loop. A bad index or an empty boundary gives false.
  return cad::ok(hatch(h)->loopAt(loopIndex, loop)) && assocIds(loop.boundary, out, count);
}
DUNVALE_API bool HatchRemoveAssocObjIds(DbObjectHandle h) {
  cad::Hatch* hh = hatch(h);
  // numLoops is read on each pass. Removing and reinserting at i leaves the count and the order
  // unchanged, so the walk visits every loop once.
  for (int i = 0; i < hh->numLoops(); ++i) {
    cad::HatchLoop loop;
    if (!cad::ok(hh->loopAt(i, loop))) return false;
    // Loops with no boundary ids are left in place untouched.
    if (loop.boundary.empty()) continue;
    loop.boundary.clear();
    // The loop is replaced by removing it and inserting the cleared copy at the same index. A
    // failure stops the walk, and loops before it stay cleared.
    if (!cad::ok(hh->removeLoopAt(i)) || !cad::ok(hh->insertLoopAt(i, loop))) return false;
  }
  return true;
}
DUNVALE_API int HatchPatternType(DbObjectHandle h) { return hatch(h)->patternType(); }
DUNVALE_API int HatchPatternName(DbObjectHandle h, wchar_t* buffer, int length) {
  // The host's pattern name is converted with fromHost and copied into the caller's buffer of
  // length wide characters. The return value is whatever copyOut returns.
  return dunvale::copyOut(dunvale::fromHost(hatch(h)->patternName().c_str()), buffer, length);
}
DUNVALE_API bool HatchSetPattern(DbObjectHandle h, int type, const wchar_t* name) {
  return cad::ok(hatch(h)->setPattern(type, dunvale::toHost(name)));
}
DUNVALE_API double HatchPatternAngle(DbObjectHandle h) { return hatch(h)->patternAngle(); }
DUNVALE_API bool HatchSetPatternAngle(DbObjectHandle h, double a) {
  return cad::ok(hatch(h)->setPatternAngle(a));
}
DUNVALE_API double HatchPatternSpace(DbObjectHandle h) { return hatch(h)->patternSpace(); }
DUNVALE_API bool HatchSetPatternSpace(DbObjectHandle h, double s) {
  return cad::ok(hatch(h)->setPatternSpace(s));
}
DUNVALE_API double HatchPatternScale(DbObjectHandle h) { return hatch(h)->patternScale(); }
DUNVALE_API bool HatchSetPatternScale(DbObjectHandle h, double s) {
  return cad::ok(hatch(h)->setPatternScale(s));
}
DUNVALE_API bool HatchPatternDouble(DbObjectHandle h) { return hatch(h)->patternDouble(); }
DUNVALE_API bool HatchSetPatternDouble(DbObjectHandle h, bool on) {
  return cad::ok(hatch(h)->setPatternDouble(on));
}
DUNVALE_API int HatchNumPatternDefinitions(DbObjectHandle h) {
  return hatch(h)->numPatternDefinitions();
}
DUNVALE_API bool HatchGetPatternDefinitionAt(DbObjectHandle h, int index, double* angle,
                                             double* baseX, double* baseY, double* offsetX,
                                             double* offsetY) {
  cad::PatternLine line;
  // Each output is optional. Only non-null pointers are written, and only after the definition was
  // read successfully.
  if (!cad::ok(hatch(h)->patternDefinitionAt(index, line))) return false;
  if (angle) *angle = line.angle;
  if (baseX) *baseX = line.base.x;
  if (baseY) *baseY = line.base.y;
  if (offsetX) *offsetX = line.offset.x;
  if (offsetY) *offsetY = line.offset.y;
  return true;
}
DUNVALE_API int HatchHatchStyle(DbObjectHandle h) { return hatch(h)->hatchStyle(); }
DUNVALE_API bool HatchSetHatchStyle(DbObjectHandle h, int style) {
  return cad::ok(hatch(h)->setHatchStyle(style));
}
DUNVALE_API bool HatchEvaluateHatch(DbObjectHandle h, bool underEstimateNumLines) {
  return cad::ok(hatch(h)->evaluate(underEstimateNumLines));
}
DUNVALE_API int HatchNumHatchLines(DbObjectHandle h) { return hatch(h)->numHatchLines(); }
DUNVALE_API bool HatchGetHatchLineDataAt(DbObjectHandle h, int index, double start[2],
                                         double end[2]) {
  cad::Point3 a, b;
  // Only x and y of the two endpoints are handed out; z is dropped.
  if (!cad::ok(hatch(h)->hatchLineAt(index, a, b))) return false;
  put2(start, a.x, a.y);
  put2(end, b.x, b.y);
  return true;
}
DUNVALE_API bool HatchGetHatchLinesData(DbObjectHandle h, double** lines, int* count) {
  std::vector<double> flat;
  const int n = hatch(h)->numHatchLines();
  for (int i = 0; i < n; ++i) {
    cad::Point3 a, b;
    // A line that cannot be read is skipped rather than failing the call, so the returned count
    // can be smaller than numHatchLines. Each line takes four doubles: start x,y, then end x,y.
    if (cad::ok(hatch(h)->hatchLineAt(i, a, b))) flat.insert(flat.end(), {a.x, a.y, b.x, b.y});
  }
  return handOutGroups(flat, 4, lines, count);
}
DUNVALE_API void HatchModifiedGraphics(DbObjectHandle) {}
DUNVALE_API bool HatchSubSwapIdWith(DbObjectHandle, ObjectIdHandle, bool, bool) { return false; }
DUNVALE_API bool HatchSwapReferences(DbObjectHandle, void*) { return false; }

// Regions -------------------------------------------------------------------------

DUNVALE_API DbObjectHandle RegionCreate(void) { return new cad::Region(); }

DUNVALE_API bool RegionCreateFromCurves(DbObjectHandle* curves, int curveCount,
                                        DbObjectHandle** regions, int* regionCount) {
  // Outputs are cleared first, so every failure path leaves a null array and a zero count.
  if (regions) *regions = nullptr;
  if (regionCount) *regionCount = 0;
  if (!curves || curveCount <= 0 || !regions || !regionCount) return false;
  std::vector<const cad::Curve*> in;
  for (int i = 0; i < curveCount; ++i) {
    auto* o = static_cast<cad::Object*>(curves[i]);
    // Each handle must pass isKindOf for a curve before it is cast. One bad entry rejects the
    // whole call.
    if (!o || !o->isKindOf(cad::Curve::desc())) return false;
    in.push_back(static_cast<const cad::Curve*>(o));
  }
  std::vector<std::unique_ptr<cad::Region>> made;
  // A call that succeeds but produces no region is still treated as failure.
  if (!cad::ok(cad::Region::fromCurves(in, made)) || made.empty()) return false;
  std::vector<DbObjectHandle> out;
  // Each region is released from its unique_ptr, so the caller owns the returned objects.
  for (auto& r : made) out.push_back(r.release());
  return dunvale::handOut(out, regions, regionCount);
}

DUNVALE_API bool RegionGetArea(DbObjectHandle r, double* out) {
  double a = 0;
  // out is written only on success and may be null.
  if (!cad::ok(region(r)->area(a))) return false;
  if (out) *out = a;
  return true;
}
DUNVALE_API bool RegionGetPerimeter(DbObjectHandle r, double* out) {
  double p = 0;
  if (!cad::ok(region(r)->perimeter(p))) return false;
  if (out) *out = p;
  return true;
}
DUNVALE_API void* RegionBody(DbObjectHandle) { return nullptr; }
DUNVALE_API bool RegionSetBody(DbObjectHandle, void*) { return false; }

DUNVALE_API bool RegionGetAreaProp(DbObjectHandle r, const double origin[3],
                                   const double xAxis[3], const double yAxis[3],
                                   double* perimeter, double* area, double centroid[2],
                                   double momentsOfInertia[2], double* productOfInertia,
                                   double principalMoments[2], double principalAxes[4],
                                   double radiiOfGyration[2], double extentsLow[2],
                                   double extentsHigh[2]) {
  double perim = 0, a = 0, moments[2] = {0, 0}, product = 0;
  cad::Point3 c, lo, hi;
  // The axes are passed as given. The library fills perimeter, area, centroid, the two moments,
  // the product of inertia and the extents.
  if (!cad::ok(region(r)->areaProperties(cad::Vec3::from(origin), cad::Vec3::from(xAxis),
                                    cad::Vec3::from(yAxis), perim, a, c, moments, product, lo,
                                    hi)))
    return false;
  if (perimeter) *perimeter = perim;
  if (area) *area = a;
  put2(centroid, c.x, c.y);
  put2(momentsOfInertia, moments[0], moments[1]);
  if (productOfInertia) *productOfInertia = product;
  // Principal moments and axes about the centroid, from the moments about
  // the origin by the parallel-axis rule.
  const double ixx = moments[0] - a * c.y * c.y;
  // This is a parallel-axis shift to the centroid: moments[0] loses a·cy² and moments[1] loses
  // a·cx². Example: with area 2, centroid (1,3) and moments[0] 20, ixx is 20 − 18 = 2.
  const double iyy = moments[1] - a * c.x * c.x;
  const double ixy = product - a * c.x * c.y;
  // The principal moments are mean ± radius, as on Mohr's circle. Example: ixx 4, iyy 2 and ixy 0
  // give mean 3 and radius 1, so the principal moments are 4 and 2.
  const double mean = (ixx + iyy) / 2, radius = std::hypot((ixx - iyy) / 2, ixy);
  // This is the angle of the first principal axis. With ixy 0 and ixx greater than iyy it is 0,
  // which gives axes (1,0) and (0,1).
  const double angle = 0.5 * std::atan2(-2 * ixy, ixx - iyy);
  put2(principalMoments, mean + radius, mean - radius);
  if (principalAxes) {
    // principalAxes holds two unit vectors in order: the first at angle, the second a quarter turn
    // from it.
    principalAxes[0] = std::cos(angle);
    principalAxes[1] = std::sin(angle);
    principalAxes[2] = -std::sin(angle);
    principalAxes[3] = std::cos(angle);
  }
  // Radii of gyration use the moments about the origin, not the centroidal ixx and iyy. A zero or
  // negative area reports 0,0 instead of dividing by it.
  if (a > 0) put2(radiiOfGyration, std::sqrt(moments[0] / a), std::sqrt(moments[1] / a));
  else put2(radiiOfGyration, 0, 0);
  put2(extentsLow, lo.x, lo.y);
  put2(extentsHigh, hi.x, hi.y);
  return true;
}

DUNVALE_API bool RegionGetPlane(DbObjectHandle r, double point[3], double normal[3]) {
  cad::Plane plane;
  if (!cad::ok(region(r)->getPlane(plane))) return false;
  if (point) plane.origin.to(point);
  if (normal) plane.normal.to(normal);
  return true;
}
DUNVALE_API bool RegionGetNormal(DbObjectHandle r, double normal[3]) {
  // A null region reports false and leaves normal unwritten.
  if (region(r)->isNull()) return false;
  if (normal) region(r)->normal().to(normal);
  return true;
}
DUNVALE_API bool RegionIsNull(DbObjectHandle r) { return region(r)->isNull(); }
DUNVALE_API int RegionNumChanges(DbObjectHandle) { return 0; }
DUNVALE_API bool RegionBooleanOper(DbObjectHandle r, int operation, DbObjectHandle other) {
  // other is cast with region() without a kind check.
  return other && cad::ok(region(r)->booleanOper(operation, *region(other)));
}
DUNVALE_API bool RegionIntersectWith1(DbObjectHandle r, DbObjectHandle other, int mode,
                                      double** points, int* count) {
  return other && intersect(r, other, mode, nullptr, points, count);
}
DUNVALE_API bool RegionIntersectWith2(DbObjectHandle r, DbObjectHandle other, int mode,
                                      const double planePoint[3], const double planeNormal[3],
                                      double** points, int* count) {
  // The plane is built from the caller's point and normal and passed on to intersectWith.
  cad::Plane plane{cad::Vec3::from(planePoint), cad::Vec3::from(planeNormal)};
  return other && intersect(r, other, mode, &plane, points, count);
}

// Solids -------------------------------------------------------------------------

DUNVALE_API DbObjectHandle Solid3dCreate(void) { return new cad::Solid3d(); }
DUNVALE_API bool Solid3dCreateBox(DbObjectHandle s, double x, double y, double z) {
  return cad::ok(solid(s)->createBox(x, y, z));
}
DUNVALE_API bool Solid3dCreateWedge(DbObjectHandle s, double x, double y, double z) {
  return cad::ok(solid(s)->createWedge(x, y, z));
}
DUNVALE_API bool Solid3dCreateFrustum(DbObjectHandle s, double height, double xRadius,
                                      double yRadius, double topXRadius) {
  return cad::ok(solid(s)->createFrustum(height, xRadius, yRadius, topXRadius));
}
DUNVALE_API bool Solid3dCreateSphere(DbObjectHandle s, double radius) {
  return cad::ok(solid(s)->createSphere(radius));
}
DUNVALE_API bool Solid3dCreateTorus(DbObjectHandle s, double majorRadius, double minorRadius) {
  return cad::ok(solid(s)->createTorus(majorRadius, minorRadius));
}
DUNVALE_API bool Solid3dExtrude(DbObjectHandle s, DbObjectHandle r, double height,
                                double taperAngle) {
  return r && cad::ok(solid(s)->extrude(*region(r), height, taperAngle));
}
DUNVALE_API bool Solid3dExtrudeAlongPath(DbObjectHandle s, DbObjectHandle r, DbObjectHandle path) {
  auto* curve = static_cast<cad::Object*>(path);
  // The path must pass isKindOf for a curve. The call always passes a taper of 0.0.
  if (!r || !curve || !curve->isKindOf(cad::Curve::desc())) return false;
  return cad::ok(solid(s)->extrudeAlongPath(*region(r), *static_cast<cad::Curve*>(curve), 0.0));
}
DUNVALE_API bool Solid3dRevolve(DbObjectHandle s, DbObjectHandle r, const double axisPoint[3],
                                const double axisDirection[3], double angle) {
  return r && cad::ok(solid(s)->revolve(*region(r), cad::Vec3::from(axisPoint),
                                   cad::Vec3::from(axisDirection), angle));
}
DUNVALE_API bool Solid3dGetArea(DbObjectHandle s, double* out) {
  double a = 0;
  if (!cad::ok(solid(s)->surfaceArea(a))) return false;
  if (out) *out = a;
  return true;
}
DUNVALE_API bool Solid3dGetMassProp(DbObjectHandle s, double* volume, double centroid[3],
                                    double momentsOfInertia[3], double productsOfInertia[3],
                                    double principalMoments[3], double principalAxes[9],
                                    double radiiOfGyration[3], double extents[6]) {
  // The library fills these locals first, so each caller array is optional.
  double v = 0, moments[3], products[3], principal[3], radii[3];
  cad::Point3 c;
  cad::Vec3 axes[3];
  cad::Extents3d e;
  if (!cad::ok(solid(s)->massProperties(v, c, moments, products, principal, axes, radii, e)))
    return false;
  if (volume) *volume = v;
  if (centroid) c.to(centroid);
  for (int i = 0; i < 3; ++i) {
    if (momentsOfInertia) momentsOfInertia[i] = moments[i];
    if (productsOfInertia) productsOfInertia[i] = products[i];
    if (principalMoments) principalMoments[i] = principal[i];
    // principalAxes takes one axis per three doubles: axes[0] at 0..2, axes[1] at 3..5 and axes[2]
    // at 6..8.
    if (principalAxes) axes[i].to(principalAxes + 3 * i);
    if (radiiOfGyration) radiiOfGyration[i] = radii[i];
  }
  if (extents) {
    // extents holds min x,y,z followed by max x,y,z.
    e.min.to(extents);
    e.max.to(extents + 3);
  }
  return true;
}
DUNVALE_API bool Solid3dIsNull(DbObjectHandle s) { return solid(s)->isNull(); }
DUNVALE_API int Solid3dNumChanges(DbObjectHandle s) { return solid(s)->numChanges(); }
DUNVALE_API void Solid3dList(DbObjectHandle) {}
DUNVALE_API bool Solid3dWorldDraw(DbObjectHandle s, void* context) {
  // With a null context nothing is drawn, but true is still returned.
  if (context) solid(s)->draw(*static_cast<cad::DrawContext*>(context));
  return true;
}
DUNVALE_API void Solid3dViewportDraw(DbObjectHandle, void*) {}
// const_cast removes const from the library's body pointer so it can be returned through the C
// interface.
DUNVALE_API void* Solid3dBody(DbObjectHandle s) { return const_cast<void*>(solid(s)->body()); }
DUNVALE_API bool Solid3dSetBody(DbObjectHandle s, void* body) {
  return cad::ok(solid(s)->setBody(body));
}
DUNVALE_API bool Solid3dBooleanOper(DbObjectHandle s, int operation, DbObjectHandle other) {
  // A solid is never combined with itself: other equal to s is rejected.
  return other && other != s && cad::ok(solid(s)->booleanOper(operation, *solid(other)));
}
DUNVALE_API bool Solid3dCheckInterference(DbObjectHandle s, DbObjectHandle other,
                                          bool createNewSolid, bool* solidsInterfere,
                                          DbObjectHandle* commonSolid) {
  if (!other) return false;
  bool interferes = false;
  std::unique_ptr<cad::Solid3d> common;
  // The common solid is requested only when createNewSolid is set.
  if (!cad::ok(solid(s)->checkInterference(*solid(other), interferes,
                                           createNewSolid ? &common : nullptr)))
    return false;
  if (solidsInterfere) *solidsInterfere = interferes;
  // Ownership passes to the caller. commonSolid gets null when no common solid was requested or
  // made. If commonSolid itself is null, the made solid is destroyed when common goes out of
  // scope.
  if (commonSolid) *commonSolid = common.release();
  return true;
}
DUNVALE_API bool Solid3dGetSection(DbObjectHandle s, const double planePoint[3],
                                   const double planeNormal[3], DbObjectHandle* sectionRegion) {
  if (!planePoint || !planeNormal) return false;
  std::unique_ptr<cad::Region> r;
  cad::Plane plane{cad::Vec3::from(planePoint), cad::Vec3::from(planeNormal)};
  if (!cad::ok(solid(s)->getSection(plane, r))) return false;
  // If sectionRegion is null, the section region is deleted on return.
  if (sectionRegion) *sectionRegion = r.release();
  return true;
}
DUNVALE_API bool Solid3dGetSlice1(DbObjectHandle s, const double planePoint[3],
                                  const double planeNormal[3], bool getNegHalfToo,
                                  DbObjectHandle* negativeHalf) {
  if (!planePoint || !planeNormal) return false;
  std::unique_ptr<cad::Solid3d> other;
  cad::Plane plane{cad::Vec3::from(planePoint), cad::Vec3::from(planeNormal)};
  // The negative half is requested only when getNegHalfToo is set.
  if (!cad::ok(solid(s)->getSlice(plane, getNegHalfToo ? &other : nullptr))) return false;
  // Ownership passes to the caller. negativeHalf receives null when no half was requested.
  if (negativeHalf) *negativeHalf = other.release();
  return true;
}
DUNVALE_API bool Solid3dStlOut(DbObjectHandle s, const wchar_t* fileName, bool ascii) {
  // The file name is converted with toHostPlain before it reaches stlOut.
  return fileName && cad::ok(solid(s)->stlOut(dunvale::toHostPlain(fileName), ascii));
}
DUNVALE_API bool Solid3dImprintEntity(DbObjectHandle s, DbObjectHandle entity) {
  auto* e = static_cast<cad::Object*>(entity);
  // The handle must pass isKindOf for an entity before it is cast.
  if (!e || !e->isKindOf(cad::Entity::desc())) return false;
  return cad::ok(solid(s)->imprintEntity(*static_cast<cad::Entity*>(e)));
}
DUNVALE_API bool Solid3dCleanBody(DbObjectHandle s) { return cad::ok(solid(s)->cleanBody()); }
DUNVALE_API bool Solid3dOffsetBody(DbObjectHandle s, double distance) {
  return cad::ok(solid(s)->offsetBody(distance));
}
// The class id of the host's solids: a GUID of our own, 16 bytes.
DUNVALE_API bool Solid3dGetClassID(DbObjectHandle, void* classId) {
  static const unsigned char kSolidClassId[16] = {0x5b, 0x1e, 0x3a, 0x71, 0x0c, 0x4d, 0x4f, 0x2a,
                                                  0x9e, 0x63, 0x11, 0xd0, 0x8a, 0x27, 0x3d, 0x50};
  // classId must point to at least 16 writable bytes, since the whole table is copied.
  if (!classId) return false;
  std::memcpy(classId, kSolidClassId, sizeof kSolidClassId);
  return true;
}

}  // extern "C"
