#pragma once
// The module dialogs as the drawing commands use them: shown modally, they
// hand back the chosen module and its inputs' values.
#include <string>

#include "DrawModule.h"
#include "Morvask.h"

namespace tessary {

struct DialogOutcome {
    bool hasModule = false;  // closed with OK and a module was current
    XmlNode module;          // a copy of the chosen module node
    InputRecords records;
};

// The module dialog (qbDrawScript), with points picked for a points input.
DialogOutcome showModuleDialog(const PointPreset& preset);
// The single-category dialog (qbDrawMultiScript).
DialogOutcome showSingleDialog(const std::wstring& category, const PointPreset& preset);

}  // namespace tessary
