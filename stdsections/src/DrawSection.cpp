// Host entities for the section: outlines, regions and swept solids, made
// through the bridge's flat functions.
#include "DrawSection.h"

#include <algorithm>
#include <cmath>

#include "Dunvale.h"
#include "SectionProperties.h"

// Stays (0,0,1) until pickUpDirection succeeds, which also sets directionPicked; a cancelled pick
// changes neither value.
double pickedDirection[3] = {0, 0, 1};
bool directionPicked = false;

namespace {

using quorbel::section_curve;

// The selection set being dragged by the outline road.
long gDragSet[2] = {0, 0};

// The components go into temporaries first, so out may be the same array as a or b.
void cross(const double a[3], const double b[3], double out[3]) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

// Largest coordinate the drawing stores (its file writer's limit).
constexpr double kMaxCoordinate = 1e100;

// Very large components can overflow this length to infinity, which is why sweepRegions scales D
// before using it.
double norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The vector is emptied, so a second call frees nothing twice.
void freeAll(std::vector<DbObjectHandle>& objects) {
  for (DbObjectHandle o : objects) FreeDbObject(o);
  objects.clear();
}

// Writes a fixed text to the command line, never as a format.
void print(const wchar_t* text) { qbPrintf(L"%ls", text); }

}  // namespace

bool idCounts(ObjectIdHandle id) { return id && !ObjectIdEqual(id, nullObjectId); }

// Three curve kinds are mapped to host entities and any other kind gives nullptr. Circles always
// get a +z normal, whatever the plane of the section.
DbObjectHandle curveToHostCurve(const section_curve& curve) {
  if (quorbel::is_curve(curve, "section_line")) {
    const auto& l = static_cast<const quorbel::section_line&>(curve);
    const double s[3] = {l.start.x, l.start.y, l.start.z}, e[3] = {l.end.x, l.end.y, l.end.z};
    return LineCreate(s, e);
  }
  if (quorbel::is_curve(curve, "section_arc")) {
    const auto& a = static_cast<const quorbel::section_arc&>(curve);
    const double c[3] = {a.center.x, a.center.y, a.center.z};
    return ArcCreate2(c, a.radius, a.start_angle, a.end_angle);
  }
  if (quorbel::is_curve(curve, "section_circle")) {
    const auto& ci = static_cast<const quorbel::section_circle&>(curve);
    const double c[3] = {ci.center.x, ci.center.y, ci.center.z}, n[3] = {0, 0, 1};
    return CircleCreate2(c, n, ci.radius);
  }
  return nullptr;
}

void appendCurveToDrawing(const section_curve& curve, std::vector<ObjectIdHandle>& ids) {
  DbObjectHandle entity = curveToHostCurve(curve);
  if (!entity) return;
  ObjectIdHandle id = AppendEntityToCurDbs2(entity);
  if (idCounts(id)) ids.push_back(id);
}

void freeIdCells(std::vector<ObjectIdHandle>& ids) {
  for (ObjectIdHandle id : ids)
    if (idCounts(id)) FreeObjectId(id);
  ids.clear();
}

// One region is returned as one body. Two nested loops give the larger region combined with the
// smaller by RegionBooleanOper with operation 2, and two separate loops give two bodies. Three or
// more regions, or a failed creation, give an empty result. The caller frees the returned handles
// with freeAll.
std::vector<DbObjectHandle> buildSectionRegions(const quorbel::CurveList& curves) {
  std::vector<DbObjectHandle> hostCurves;
  for (const auto& c : curves)
    if (DbObjectHandle h = curveToHostCurve(*c)) hostCurves.push_back(h);
  std::vector<DbObjectHandle> result;
  if (hostCurves.empty()) return result;
  DbObjectHandle* regions = nullptr;
  int count = 0;
  if (RegionCreateFromCurves(hostCurves.data(), static_cast<int>(hostCurves.size()), &regions, &count) &&
      regions) {
    if (count == 1) {
      result.push_back(DbObjectClone(regions[0]));
    } else if (count == 2) {
      if (quorbel::loops_nested(curves)) {
        double a0 = 0, a1 = 0;
        RegionGetArea(regions[0], &a0);
        RegionGetArea(regions[1], &a1);
        // The larger region is chosen by absolute area; when both areas are equal, regions[0] is
        // taken.
        DbObjectHandle larger = std::abs(a0) >= std::abs(a1) ? regions[0] : regions[1];
        DbObjectHandle smaller = larger == regions[0] ? regions[1] : regions[0];
        if (RegionBooleanOper(larger, 2, smaller)) {
          // One clone of the result is appended to the drawing to be shown, and a second clone is
          // returned for sweeping.
          if (DbObjectHandle shown = DbObjectClone(larger)) AppendEntityToCurDbs1(shown);
          result.push_back(DbObjectClone(larger));
        }
      } else {
        // Two separate loops are two bodies, not a body and a hole.
        result.push_back(DbObjectClone(regions[0]));
        result.push_back(DbObjectClone(regions[1]));
      }
    }
    for (int i = 0; i < count; ++i)
      if (regions[i]) FreeDbObject(regions[i]);
    FreeRegions(regions);
  }
  // The host curves are freed whether or not region creation succeeded, and clones that failed are
  // dropped from the result.
  freeAll(hostCurves);
  std::erase(result, nullptr);
  return result;
}

// U is (T×D)×T, the part of D perpendicular to T. For T=(0,0,1) and D=(1,0,0), T×D=(0,1,0) and
// U=(1,0,0). When D is parallel to T, the fallback for T=(0,0,1) uses F=(0,1,0): T×F=(-1,0,0), so
// U=(0,1,0). A zero T leaves U zero and it is not normalized.
void placementUp(const double T[3], const double D[3], double U[3]) {
  double tmp[3];
  cross(T, D, tmp);
  cross(tmp, T, U);
  if (norm(U) < 1e-8) {
    // D along the path: take world z, or world y for a path along z, so the
    // up vector is never parallel to the path.
    const double t = norm(T);
    // A path counts as vertical when |T.z|/|T| is above 0.99.
    const bool vertical = t > 0 && std::abs(T[2]) / t > 0.99;
    const double F[3] = {0, vertical ? 1.0 : 0.0, vertical ? 0.0 : 1.0};
    cross(T, F, tmp);
    cross(tmp, T, U);
  }
  const double n = norm(U);
  if (n > 0) U[0] /= n, U[1] /= n, U[2] /= n;
}

void sweepRegions(const std::vector<DbObjectHandle>& regions, DbObjectHandle path, const double P[3],
                  const double T[3], const double D[3]) {
  // A path of no length, or one the drawing cannot hold, gives no solid:
  // said as a failed sweep, once per region, as the sweep itself would.
  const double t = norm(T);
  bool placeable = std::isfinite(t) && t > 0;
  for (int i = 0; i < 3; ++i) placeable = placeable && std::abs(P[i]) <= kMaxCoordinate;
  // The wished up direction is taken at a scale of its own largest
  // component, so that no size of it overflows or vanishes in the products;
  // one that is not finite or is zero places nothing (the solid kernel
  // would not end on the axes it gives).
  double scale = 0;
  for (int i = 0; i < 3; ++i) scale = std::max(scale, std::abs(D[i]));
  placeable = placeable && std::isfinite(scale) && scale > 0;
  double Z[3] = {0, 0, 0}, U[3] = {0, 0, 0}, X[3] = {0, 0, 0};
  if (placeable) {
    // D=(0,0,1e-300) becomes (0,0,1), so the cross products do not underflow.
    const double up[3] = {D[0] / scale, D[1] / scale, D[2] / scale};
    for (int i = 0; i < 3; ++i) Z[i] = T[i] / t;
    placementUp(Z, up, U);
    // X = U×Z completes a right-handed frame (X, U, Z). The unit checks below reject frames built
    // from a zero or degenerate U.
    cross(U, Z, X);
    placeable = std::isfinite(norm(U)) && std::abs(norm(U) - 1) < 1e-6 && std::isfinite(norm(X)) &&
                std::abs(norm(X) - 1) < 1e-6;
  }
  if (!placeable) {
    for (std::size_t i = 0; i < regions.size(); ++i) print(L"\n形成实体失败，可能是CAD版本太低引起的。");
    return;
  }
  for (DbObjectHandle region : regions) {
    // Each path sweeps a transformed clone, so the caller's regions stay in section coordinates
    // for the next path.
    DbObjectHandle copy = DbObjectClone(region);
    if (!copy) continue;
    // The section's x, y and z axes go to U x T, U and T at P.
    MatrixHandle m = CreateMatrix(nullptr);
    MatrixSetCoordSystem(m, P, X, U, Z);
    EntityTransformBy(copy, m);
    FreeMatrix(m);
    DbObjectHandle solid = Solid3dCreate();
    if (solid && Solid3dExtrudeAlongPath(solid, copy, path)) {
      // The solid counts only once the drawing kept it.
      if (ObjectIdHandle id = AppendEntityToCurDbs2(solid))
        FreeObjectId(id);
      else
        print(L"\n形成实体失败，可能是CAD版本太低引起的。");
    } else {
      if (solid) FreeDbObject(solid);
      print(L"\n形成实体失败，可能是CAD版本太低引起的。");
    }
    FreeDbObject(copy);
  }
}

// The sampler redraws every entity of gDragSet with mode 2 and returns a pure translation to the
// cursor point, so gDragSet must be filled before qbDragGen starts.
int dragTranslateSampler(const double point[3], double matrix[4][4]) {
  long length = 0;
  if (qbSSLength(gDragSet, &length) == DUNVALE_RTNORM) {
    for (long i = 0; i < length; ++i) {
      long name[2];
      if (qbSSName(gDragSet, i, name) == DUNVALE_RTNORM) qbRedraw(name, 2);
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1 : 0;
  matrix[0][3] = point[0], matrix[1][3] = point[1], matrix[2][3] = point[2];
  return DUNVALE_RTNORM;
}

// Each round appends a fresh copy of the outline and drags it. An accepted point moves that copy
// there and starts another round; any other reply erases the copy and ends the loop. Every
// accepted placement stays, and drawing no curves at all returns at once.
void drawOutline(const quorbel::CurveList& curves) {
  for (bool again = true; again;) {
    std::vector<ObjectIdHandle> ids;
    for (const auto& c : curves) appendCurveToDrawing(*c, ids);
    if (ids.empty()) return;
    long set[2] = {0, 0};
    bool haveSet = false;
    for (ObjectIdHandle id : ids) {
      long name[2];
      if (!qbGetAdsName(name, id)) continue;
      long out[2];
      // The first add passes nullptr to start a new set, and later adds extend it through set.
      if (qbSSAdd(name, haveSet ? set : nullptr, out) == DUNVALE_RTNORM) {
        set[0] = out[0], set[1] = out[1];
        haveSet = true;
      }
    }
    gDragSet[0] = set[0], gDragSet[1] = set[1];
    double point[3] = {0, 0, 0};
    // Without a set, the round is treated as cancelled, so its copy is erased.
    const int rc = haveSet ? qbDragGen(set, L"\n插入点:", 0, dragTranslateSampler, point) : DUNVALE_RTCAN;
    if (rc == DUNVALE_RTNORM) {
      MatrixHandle m = CreateMatrix(nullptr);
      MatrixSetToTranslation(m, point);
      for (ObjectIdHandle id : ids)
        if (DbObjectHandle e = OpenDbEntity(id, true)) {
          EntityTransformBy(e, m);
          CloseDbObject(e);
        }
      FreeMatrix(m);
    } else {
      for (ObjectIdHandle id : ids)
        if (DbObjectHandle e = OpenDbEntity(id, true)) {
          EraseDbObject(e);
          CloseDbObject(e);
        }
      again = false;
    }
    if (haveSet) qbSSFree(set);
    // The global is cleared after the set is freed, so the sampler never reads a freed set.
    gDragSet[0] = gDragSet[1] = 0;
    freeIdCells(ids);
  }
}

void drawSolidAlongCurves(const quorbel::CurveList& curves, const double D[3]) {
  std::vector<DbObjectHandle> regions = buildSectionRegions(curves);
  if (regions.empty()) return;
  long set[2] = {0, 0};
  // The implied selection "I" is tried first; only when it reports an error is the user prompted.
  int rc = qbSSGet(L"I", nullptr, nullptr, nullptr, set);
  if (rc == DUNVALE_RTERROR) {
    const wchar_t* const prompts[2] = {L"\n选择曲线:", L""};
    rc = qbSSGet(L":$", prompts, nullptr, nullptr, set);
  }
  if (rc != DUNVALE_RTNORM) {
    freeAll(regions);
    return;
  }
  long length = 0;
  qbSSLength(set, &length);
  for (long i = 0; i < length; ++i) {
    long name[2];
    if (qbSSName(set, i, name) != DUNVALE_RTNORM) continue;
    ObjectIdHandle id = nullptr;
    if (!GetObjectId(&id, name)) continue;
    DbObjectHandle path = idCounts(id) ? OpenDbEntity(id, false) : nullptr;
    if (id) FreeObjectId(id);
    if (!path) continue;
    // Only these curve types serve as paths; other selected entities are closed and skipped.
    const bool isPath = IsKindOf(path, typeDbLine) || IsKindOf(path, typeDbCircle) || IsKindOf(path, typeDbArc) ||
                        IsKindOf(path, typeDbEllipse) || IsKindOf(path, typeDbSpline) ||
                        IsKindOf(path, typeDbPolyline) || IsKindOf(path, typeDb2dPolyline) ||
                        IsKindOf(path, typeDb3dPolyline);
    if (isPath) {
      double P[3] = {0, 0, 0}, T[3] = {0, 0, 0};
      // The frame's origin is the curve's start point, and its z axis is the first derivative
      // there.
      if (CurveStartPoint(path, P) && CurveFirstDeriv2(path, P, T)) sweepRegions(regions, path, P, T, D);
    }
    CloseDbObject(path);
  }
  qbSSFree(set);
  freeAll(regions);
}

// Each pair of picked points gets a temporary line that is appended, swept along and then erased.
// The loop ends on a cancel, on points less than 1e-8 apart, or when the line cannot be kept or
// reopened.
void drawSolidBetweenPoints(const quorbel::CurveList& curves, const double D[3]) {
  std::vector<DbObjectHandle> regions = buildSectionRegions(curves);
  if (regions.empty()) return;
  for (;;) {
    double a[3], b[3];
    if (qbGetPoint(nullptr, L"\n输入起点:", a) != DUNVALE_RTNORM) break;
    if (qbGetPoint(a, L"\n输入终点:", b) != DUNVALE_RTNORM) break;
    const double T[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double len = norm(T);
    if (len < 1e-8) {
      print(L"\n距离太小.");
      break;
    }
    const double unit[3] = {T[0] / len, T[1] / len, T[2] / len};
    ObjectIdHandle id = AppendEntityToCurDbs2(LineCreate(a, b));
    if (!idCounts(id)) break;
    DbObjectHandle line = OpenDbEntity(id, false);
    if (!line) {
      FreeObjectId(id);
      break;
    }
    sweepRegions(regions, line, a, unit, D);
    CloseDbObject(line);
    // The line was opened for reading for the sweep, so it is closed and reopened for writing
    // before it is erased.
    DbObjectHandle again = OpenDbEntity(id, true);
    if (!again) {
      FreeObjectId(id);
      break;
    }
    EraseDbObject(again);
    CloseDbObject(again);
    FreeObjectId(id);
  }
  freeAll(regions);
}

bool pickUpDirection() {
  double a[3], b[3];
  if (qbGetPoint(nullptr, L"\n输入方向起点:", a) != DUNVALE_RTNORM) return false;
  if (qbGetPoint(a, L"\n输入方向终点:", b) != DUNVALE_RTNORM) return false;
  // The direction is the raw difference b−a. Picking the same point twice gives a zero vector, for
  // which sweepRegions reports every region as failed.
  for (int i = 0; i < 3; ++i) pickedDirection[i] = b[i] - a[i];
  directionPicked = true;
  return true;
}
