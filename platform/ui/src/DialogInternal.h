#pragma once
// Internal hooks between the dialog loop and the transcript / picture code.
#include <memory>

#include "ui/Dialog.h"

namespace ui {

// A new control object for a template kind.
std::unique_ptr<Window> makeControl(Kind kind);
// Transcript line of a modal run's start.
void dialogOpened(Dialog& dialog);
// Picture, transcript line and run record of a modal run's end.
void dialogEnded(Dialog& dialog);

}  // namespace ui
