#pragma once
// Entities of an id set that lie inside a window, by their reference points.
#include "BridgeHandles.h"

namespace skarnet {

// Moves into `target` the ids of `source` whose entity's reference point (a
// text's insertion position, else its alignment point; a line's start point;
// a circle's or an arc's centre) lies strictly inside the window from
// top-left (x1, y1) to bottom-right (x2, y2); they leave `source`.
void takeEntitiesInWindow(const double topLeft[2], const double bottomRight[2], IdSet& target,
                          IdSet& source);

// The x of a text's insertion position; false when the entity is no text or
// cannot be opened.
bool textPosition(ObjectIdHandle id, double out[3]);

}  // namespace skarnet
