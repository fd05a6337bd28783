#pragma once
// Flat interface of the polygon loops library: the smallest closed loops in a
// network of straight segments, and point-in-polygon tests. The functions have
// C linkage so that they are exported under their plain names.
//
// Handles are opaque; each is freed only by its delete function. The delete
// functions ignore a null handle, and every other function does nothing (or
// returns false) when given one; a freed handle is the caller's error.

#include "ZanthorApi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZanthorPolygonSet* PolygonSetHandle;
typedef struct ZanthorPolygon* PolygonHandle;

// Receives the loops: event 1 for each vertex of the current loop in order
// (coordinates and tag of the vertex), then event 0 (other arguments 0) when
// the loop is complete.
typedef void (*PolygonCallback)(int event, double x, double y, double z, int tag);

ZANTHOR_API PolygonSetHandle PolygonSetCreate(void);
ZANTHOR_API void PolygonSetDelete(PolygonSetHandle set);
// Adds the segment (x1, y1, z1)-(x2, y2, z2); endpoints closer than 0.001 on
// every axis to an existing vertex join that vertex. A new vertex keeps the tag
// of the endpoint that created it.
ZANTHOR_API void PolygonSetAddEdge(PolygonSetHandle set, double x1, double y1, double z1,
                                   double x2, double y2, double z2, int tag1, int tag2);
// Reports every minimal closed loop of the network through `callback`.
ZANTHOR_API void PolygonSetGetPolygon(PolygonSetHandle set, PolygonCallback callback);

ZANTHOR_API PolygonHandle PolygonCreate(void);
ZANTHOR_API void PolygonDelete(PolygonHandle polygon);
ZANTHOR_API void PolygonAddPoint(PolygonHandle polygon, double x, double y);
// True when (x, y) lies strictly inside the closed ring through the points.
ZANTHOR_API bool PolygonIsPointIn(PolygonHandle polygon, double x, double y);

#ifdef __cplusplus
}
#endif
