// Polygon sets: area and perimeter.
#include "polyset_model.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>
#include <cmath>

namespace cad::polyset {

double area(const Set& s) { return std::fabs(bg::area(toModel(s))); }
double perimeter(const Set& s) { return bg::perimeter(toModel(s)); }

}  // namespace cad::polyset
