// Developer test commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdMyTest() {}
void cmdMyTest2() {}
void cmdMyTest3() {}
void cmdMyTest4() {}

}  // namespace tessary
