// Polygon sets: difference.
#include "polyset_model.h"

#include <boost/geometry/algorithms/difference.hpp>

namespace cad::polyset {

// Both sets are corrected into Boost.Geometry models first; the result keeps a's parts outside b.
Set subtract(const Set& a, const Set& b) {
  BMulti result;
  bg::difference(toModel(a), toModel(b), result);
  return fromModel(result);
}

}  // namespace cad::polyset
