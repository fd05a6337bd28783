// Drawing a section into the current drawing: outline dragged into place,
// solid along curves, solid between two points, and picking the up direction.
#pragma once

#include <vector>

#include "DunvaleApi.h"
#include "SectionCurves.h"

// Up direction picked in the drawing for the next section dialog.
extern double pickedDirection[3];
extern bool directionPicked;

DbObjectHandle curveToHostCurve(const quorbel::section_curve& curve);
void appendCurveToDrawing(const quorbel::section_curve& curve, std::vector<ObjectIdHandle>& ids);
void freeIdCells(std::vector<ObjectIdHandle>& ids);
bool idCounts(ObjectIdHandle id);

// Regions of the section (non-resident, each freed by the caller with
// FreeDbObject): one per outer loop; an outer loop with a hole inside it is
// one region with the hole (a copy of which is also left in model space).
std::vector<DbObjectHandle> buildSectionRegions(const quorbel::CurveList& curves);

// The unit up vector U for a path direction T and a wished up direction D:
// the part of D at right angles to T, or of another axis when D runs along T.
void placementUp(const double T[3], const double D[3], double U[3]);

// Sweeps copies of the regions along the path from P in direction T.
void sweepRegions(const std::vector<DbObjectHandle>& regions, DbObjectHandle path, const double P[3],
                  const double T[3], const double D[3]);

// The roads of the command; each ends quietly when a prompt is cancelled.
void drawOutline(const quorbel::CurveList& curves);
void drawSolidAlongCurves(const quorbel::CurveList& curves, const double D[3]);
void drawSolidBetweenPoints(const quorbel::CurveList& curves, const double D[3]);
// Asks two points; true when both were given (pickedDirection is set).
bool pickUpDirection();

int dragTranslateSampler(const double point[3], double matrix[4][4]);
