// The text coordinate table command. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdTextCoordTable() {}

}  // namespace tessary
