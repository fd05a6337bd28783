#pragma once
// Sets of planar polygons (outer ring then holes, counter-clockwise outer
// rings, open rings): area, perimeter and booleans. Boost.Geometry does the
// work behind this plain interface, one translation unit per operation, so
// that no source pays for more of it than it uses.
#include <utility>
#include <vector>

namespace cad::polyset {

using Ring = std::vector<std::pair<double, double>>;
using Polygon = std::vector<Ring>;  // outer ring, then its holes
using Set = std::vector<Polygon>;

double area(const Set& s);
double perimeter(const Set& s);
Set unite(const Set& a, const Set& b);
Set intersect(const Set& a, const Set& b);
Set subtract(const Set& a, const Set& b);

}  // namespace cad::polyset
