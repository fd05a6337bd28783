// Rotated copy and paste commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdCopyRotationSource() {}
void cmdPasteRotationSource1() {}
void cmdPasteRotationSource2() {}
void cmdPasteRotationSource3() {}

}  // namespace tessary
