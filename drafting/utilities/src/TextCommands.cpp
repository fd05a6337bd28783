// Text editing commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdSingleLineTextMerge() {}
void cmdTextAccumulate() {}
void cmdPointsSplitText() {}
void cmdTextNumberAccumulate() {}
void cmdTextStatistics() {}

}  // namespace tessary
