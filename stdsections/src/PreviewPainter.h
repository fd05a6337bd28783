// Painting a container of light entities into a preview surface.
#pragma once

#include <string>

class LightEntityContainer;
namespace gfx {
class Surface;
}

// Clears to black and draws the entities in green, fitted into width x height
// pixels with y up, and the insertion point (the origin) as a red dot.
void paintSectionPreview(gfx::Surface* surface, const LightEntityContainer* container, int width, int height);

// The text of a real value in a property item: the shortest text of the
// number with at most three decimals (cut, not rounded), its exponent kept.
std::wstring realValueText(double value);
