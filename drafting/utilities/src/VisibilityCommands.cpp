// Visibility, lock and set-current commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdShowAllEntities() {}
void cmdShowSelectedEntities() {}
void cmdHideSelectedEntities() {}
void cmdShowBySelectedLayers() {}
void cmdHideBySelectedLayers() {}
void cmdShowBySelectedColors() {}
void cmdHideBySelectedColors() {}
void cmdShowBySelectedLineTypes() {}
void cmdHideBySelectedLineTypes() {}
void cmdShowBySelectedTypes() {}
void cmdHideBySelectedTypes() {}
void cmdLockSelectedLayers() {}
void cmdSetCurrentLayer() {}
void cmdSetCurrentDimStyle() {}
void cmdSetCurrentTextStyle() {}
void cmdSetCurrentLineType() {}
void cmdSetCurrentLineTypeScale() {}

}  // namespace tessary
