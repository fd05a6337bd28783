#pragma once
// Vertical scrolling of controls that show rows: how many rows fit, the
// first shown row kept in range, and moved so that a chosen row shows.
#include <algorithm>
#include <cmath>

namespace ui::scroll {

// Width of a vertical scroll bar in pixels.
constexpr double kBarWidth = 17.0;

// Whole rows of `rowHeight` that fit into `height` (at least one).
inline int fitting(double height, double rowHeight) {
  if (!(rowHeight > 0)) return 1;
  return std::max(1, static_cast<int>(std::floor((height + 1e-9) / rowHeight)));
}

// The first shown row within range: never past the row that shows a full
// last page, never before the first.
inline int clampTop(int top, int fit, int total) { return std::max(0, std::min(top, total - fit)); }

// The first shown row after scrolling `index` into view as a person would:
// unchanged when the row shows already, else just far enough (the row at
// the top when scrolling up, at the bottom when scrolling down).
inline int follow(int top, int index, int fit, int total) {
  if (index >= 0 && index < total) {
    if (index < top) top = index;
    else if (index >= top + fit) top = index - fit + 1;
  }
  return clampTop(top, fit, total);
}

}  // namespace ui::scroll
