#pragma once

// The drawing that CreateSection returns: the records of one section in the
// order they were made and the box that encloses them.

#include <memory>
#include <string>
#include <vector>

#include "GeVecPt3D.h"
#include "SectionEntities.h"

struct SectionDrawing {
    std::vector<std::unique_ptr<qbEntityBase>> entities;
    double maxX = 0;
    double minX = 0;
    double maxY = 0;
    double minY = 0;
    // What the script reports about the run (a run stopped at its statement
    // budget says so here).
    std::vector<std::wstring> messages;
};

// Widens the box by the record and appends it; the drawing owns it from then
// on. An arc with isThreePoint gets its centre, radius and angles here.
void addEntityToList(SectionDrawing& drawing, qbEntityBase* record);

struct ArcGeometry {
    GeVecPt3D center;
    double radius = 0;
    double startAngle = 0;  // degrees, clockwise, endAngle >= startAngle
    double endAngle = 0;
};

// The arc through three points (first, middle, last), angles as qbArc2d keeps them.
ArcGeometry arcFromThreePoints(const GeVecPt3D& first, const GeVecPt3D& second,
                               const GeVecPt3D& third);
