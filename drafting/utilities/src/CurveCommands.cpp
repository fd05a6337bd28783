// Curve editing commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdMakeZCoordZero() {}
void cmdSplitCurve() {}
void cmdPointsSplitCurve() {}
void cmdSplitCurveAtIntersects() {}
void cmdDualOffsetCurve() {}
void cmdDualExtendLine() {}
void cmdZoomDrawingNode() {}
void cmdLinkIntersectionWithLineSeg() {}
void cmdPropStatistics() {}
void cmdPolylineMerge() {}

}  // namespace tessary
