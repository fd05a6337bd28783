// Polygon sets: intersection.
#include "polyset_model.h"

#include <boost/geometry/algorithms/intersection.hpp>

namespace cad::polyset {

// Each operand is converted and corrected by toModel; the overlap comes back as a plain set.
Set intersect(const Set& a, const Set& b) {
  BMulti result;
  bg::intersection(toModel(a), toModel(b), result);
  return fromModel(result);
}

}  // namespace cad::polyset
