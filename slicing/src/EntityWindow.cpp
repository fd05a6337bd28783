// Taking the entities of an id set that lie inside a window.
#include "EntityWindow.h"

#include <vector>

namespace skarnet {

namespace {

bool inside(const double p[3], const double tl[2], const double br[2]) {
  // Comparisons are strict and z is ignored. For window (0,10)-(10,0), point (5,5) is inside, but
  // (0,5) on the edge is not.
  return tl[0] < p[0] && p[0] < br[0] && br[1] < p[1] && p[1] < tl[1];
}

}  // namespace

void takeEntitiesInWindow(const double topLeft[2], const double bottomRight[2], IdSet& target,
                          IdSet& source) {
  // Ids are gathered first and moved after the walk, because moveTo erases from source and would
  // break the loop's iterator.
  std::vector<ObjectIdHandle> taken;
  for (ObjectIdHandle id : source) {
    OpenObject e(id, false);
    // Ids that cannot be opened, and entities of other kinds, stay in source.
    if (!e) continue;
    double p[3] = {0, 0, 0};
    bool in = false;
    if (e.is(typeDbText)) {
      TextPosition(e.get(), p);
      in = inside(p, topLeft, bottomRight);
      // The alignment point is tried only when the insertion position falls outside.
      if (!in) {
        TextAlignmentPoint(e.get(), p);
        in = inside(p, topLeft, bottomRight);
      }
    } else if (e.is(typeDbLine)) {
      LineStartPoint(e.get(), p);
      in = inside(p, topLeft, bottomRight);
    } else if (e.is(typeDbCircle)) {
      CircleCenter(e.get(), p);
      in = inside(p, topLeft, bottomRight);
    } else if (e.is(typeDbArc)) {
      ArcCenter(e.get(), p);
      in = inside(p, topLeft, bottomRight);
    }
    if (in) taken.push_back(id);
  }
  for (ObjectIdHandle id : taken) source.moveTo(id, target);
}

bool textPosition(ObjectIdHandle id, double out[3]) {
  OpenObject e(id, false);
  // out is written only for a text; otherwise it is left untouched.
  if (!e.is(typeDbText)) return false;
  TextPosition(e.get(), out);
  return true;
}

}  // namespace skarnet
