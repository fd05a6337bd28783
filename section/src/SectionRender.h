#pragma once

// The preview renderer of a section drawing.

#include <string>

struct SectionDrawing;
class qbDimLength;
namespace gfx {
class Surface;
}

// Paints the drawing fitted into width x height pixels at the surface's origin.
void renderSection(SectionDrawing& drawing, gfx::Surface& surface, int width, int height);
// The measured length printed with the record's decimals.
std::wstring lengthText(double value, const qbDimLength& record);
// Polar angle of (x, y, z) in [0, 2pi).
double polarAngle(double x, double y, double z);
