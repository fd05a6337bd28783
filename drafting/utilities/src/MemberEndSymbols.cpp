// Member end symbols. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdSDBByTwoPts() {}
void cmdSDBByLines() {}
void cmdSDBByThreePtsArc() {}
void cmdSDBByArcs() {}

}  // namespace tessary
