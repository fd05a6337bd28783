// Line-segment checks and clean-up commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdMoveDupLineSeg() {}
void cmdShowEndPointsNearNotEqual() {}
void cmdShowEndPointsNearOtherCurve() {}
void cmdMergeLineSegNearEndPoints() {}
void cmdMakeLineSegEndPointsInt() {}

}  // namespace tessary
