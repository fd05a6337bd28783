// Alignment and arrangement commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdTextAlignCurve() {}
void cmdEntityAlign() {}
void cmdEntityArrange() {}

}  // namespace tessary
