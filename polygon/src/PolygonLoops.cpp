// The exported flat functions: thin wrappers that guard against null handles
// and keep every exception inside the library.
#include "PolygonLoops.h"

#include "Polygon.h"
#include "PolygonSet.h"

namespace {

zanthor::PolygonSet* toSet(PolygonSetHandle h) { return reinterpret_cast<zanthor::PolygonSet*>(h); }
zanthor::Polygon* toPolygon(PolygonHandle h) { return reinterpret_cast<zanthor::Polygon*>(h); }

}  // namespace

extern "C" {

PolygonSetHandle PolygonSetCreate(void) {
  try {
    return reinterpret_cast<PolygonSetHandle>(new zanthor::PolygonSet);
  } catch (...) {
    return nullptr;
  }
}

void PolygonSetDelete(PolygonSetHandle set) { delete toSet(set); }

void PolygonSetAddEdge(PolygonSetHandle set, double x1, double y1, double z1, double x2,
                       double y2, double z2, int tag1, int tag2) {
  if (!set) return;
  try {
    toSet(set)->addSegment(x1, y1, z1, x2, y2, z2, tag1, tag2);
  } catch (...) {
    // Out of memory: the segment is not added; what was added before stays.
  }
}

void PolygonSetGetPolygon(PolygonSetHandle set, PolygonCallback callback) {
  if (!set) return;
  try {
    std::vector<zanthor::Loop> loops = toSet(set)->findLoops();
    if (!callback) return;
    for (const zanthor::Loop& loop : loops) {
      for (const zanthor::LoopVertex& v : loop) callback(1, v.x, v.y, v.z, v.tag);
      callback(0, 0, 0, 0, 0);
    }
  } catch (...) {
    // Out of memory, or a callback that threw: report nothing further.
  }
}

PolygonHandle PolygonCreate(void) {
  try {
    return reinterpret_cast<PolygonHandle>(new zanthor::Polygon);
  } catch (...) {
    return nullptr;
  }
}

void PolygonDelete(PolygonHandle polygon) { delete toPolygon(polygon); }

void PolygonAddPoint(PolygonHandle polygon, double x, double y) {
  if (!polygon) return;
  try {
    toPolygon(polygon)->addPoint(x, y);
  } catch (...) {
  }
}

bool PolygonIsPointIn(PolygonHandle polygon, double x, double y) {
  if (!polygon) return false;
  try {
    return toPolygon(polygon)->contains(x, y);
  } catch (...) {
    return false;
  }
}

}  // extern "C"
