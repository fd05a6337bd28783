#pragma once
// Arrowheads of dimensions and leaders, drawn by their shape.
#include <string>

#include "cad/entity.h"

namespace cad::detail {

// The built-in arrow a block name stands for, upper case without its leading
// underscore ("CLOSEDFILLED" and "" are ""): "DOT", "DOTSMALL", "OPEN" ...
std::string arrowShapeName(const std::string& block);

// Whether the arrow is a slash through the end (oblique, architectural tick).
bool isTickArrow(const std::string& block);

// Draws the arrowhead named `block` (a built-in arrow name, with or without
// its underscore; "" and names of no built-in arrow: closed filled) with its
// tip at `tip`, pointing along `dir` (from the line towards the tip) in the
// plane of `normal`, `size` long. Filled parts are polygons, the rest lines.
// Nothing is drawn for a size that is not positive and finite.
void drawArrowHead(DrawContext& ctx, const std::string& block, const Point3& tip, const Vec3& dir,
                   const Vec3& normal, double size);

}  // namespace cad::detail
