// The pipe intersection curve command. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdDrawPerforation() {}

}  // namespace tessary
