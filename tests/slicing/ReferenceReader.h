#pragma once
// A straightforward reader of the 3D3S text export, line by line, kept as the
// reference the model store's reader is checked against (and timed against).
#include <string_view>

#include "Model3D3S.h"

namespace slicing_test {

// Reads `bytes` into `model` as the model store's reader does, by the
// simplest means: each line cut out first, then read token by token.
void referenceRead3D3S(std::string_view bytes, skarnet::ModelStore& model);

}  // namespace slicing_test
