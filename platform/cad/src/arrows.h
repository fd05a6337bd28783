#pragma once
// Arrowheads of dimensions and leaders, drawn by their shape.
#include <string>
#include <vector>

#include "cad/entity.h"

namespace cad::detail {

// The built-in arrow a block name stands for, upper case without its leading
// underscore ("CLOSEDFILLED" and "" are ""): "DOT", "DOTSMALL", "OPEN" ...
std::string arrowShapeName(const std::string& block);

// Whether the arrow is a slash through the end (oblique, architectural tick).
bool isTickArrow(const std::string& block);

// One piece of an arrowhead in its unit frame: the tip at the origin,
// pointing along +x, the line it ends coming in from -x.
struct ArrowPart {
  enum class Kind {
    Lines,    // an open chain through `pts`
    Outline,  // a closed polygon through `pts`, not filled
    Fill,     // a filled convex polygon (three or four corners)
    Circle,   // a circle about (cx, 0) of radius r, not filled
    Disc,     // a filled circle about (cx, 0) of radius r
    Arc,      // an arc about (cx, 0) of radius r from angle a0 over sweep (radians, counter-clockwise)
    Stroke,   // a straight stroke from pts[0] to pts[1], `width` wide
  };
  Kind kind = Kind::Lines;
  std::vector<std::pair<double, double>> pts;
  double cx = 0, r = 0, a0 = 0, sweep = 0, width = 0;
};

// The pieces of the arrowhead named `block` (a built-in arrow name, with or
// without its underscore; "" and names of no built-in arrow: closed
// filled), at unit size. Both the pictures and the arrow blocks of a saved
// drawing are made from them.
std::vector<ArrowPart> arrowParts(const std::string& block);

// Draws the arrowhead named `block` with its tip at `tip`, pointing along
// `dir` (from the line towards the tip) in the plane of `normal`, `size`
// long. Filled parts are polygons, the rest lines. Nothing is drawn for a
// size that is not positive and finite.
void drawArrowHead(DrawContext& ctx, const std::string& block, const Point3& tip, const Vec3& dir,
                   const Vec3& normal, double size);

}  // namespace cad::detail
