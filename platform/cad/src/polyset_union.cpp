// Polygon sets: union.
#include "polyset_model.h"

#include <boost/geometry/algorithms/union.hpp>

namespace cad::polyset {

// Both operands are corrected by toModel, merged by Boost.Geometry, then converted back through
// fromModel.
Set unite(const Set& a, const Set& b) {
  BMulti result;
  bg::union_(toModel(a), toModel(b), result);
  return fromModel(result);
}

}  // namespace cad::polyset
