#pragma once
// The layer names of the working drawing, read through the bridge.
#include <string>
#include <vector>

namespace skarnet {

// Appends the names of the layers of the working drawing, in table order;
// false when the layer table cannot be opened.
bool drawingLayers(std::vector<std::wstring>& names);

}  // namespace skarnet
