#pragma once
// The evaluator's results as new values on the thread's kept blocks (the
// blocks xReal, xInt and xBool take with new), owned by the caller.
#include "morvask/xVariant.h"

namespace morvask_detail {
xVariant* newReal(double value);
xVariant* newInt(int value);
xVariant* newBool(bool value);
}  // namespace morvask_detail
