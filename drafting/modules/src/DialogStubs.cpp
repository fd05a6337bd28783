// Placeholder dialogs until the dialog layer is in place: every dialog ends
// as cancelled.
#include "DrawCommands.h"
#include "ModuleDialogs.h"

namespace tessary {

DialogOutcome showSingleDialog(const std::wstring&, const PointPreset&) { return DialogOutcome(); }
void cmdSectionDraw() {}
void cmdExprEval() {}
void cmdAbout() {}

}  // namespace tessary
