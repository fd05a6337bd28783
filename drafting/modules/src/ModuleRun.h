#pragma once
// One evaluation of a module's Output statements, noting the first statement
// that failed (an expression that could not be evaluated), so that a failing
// module draws nothing and the user learns which statement to mend.
#include <string>

#include "Morvask.h"
#include "entityOutput.h"

namespace tessary {

// The script constant M_PI of the drawing road and the preview.
inline constexpr double kScriptPi = 3.141592653589193;

class ModuleRun : public entityOutput {
public:
    // An interpreter over the context and settings that owns its container.
    ModuleRun(xExpression& context, XmlNode& settings);

    // Runs every statement of `output` in order until one terminates. True
    // when no statement failed.
    bool run(XmlNode& output);

    ParserResult Parse(XmlNode& statement) override;

    // "<name attr=...>: error" of the first failed statement; empty when none.
    const std::wstring& failure() const { return failure_; }

private:
    std::wstring failure_;
};

// Writes the failure of a module's statement to the command line.
void reportModuleFailure(const std::wstring& moduleName, const std::wstring& failure);

// Writes each message the run left in its container (a run stopped by the
// statement budget says so) to the command line, one line each.
void reportRunMessages(const entityOutput& run);

// Reads Vantrel.xml of the plug-in folder; false when it cannot be read or
// its drawingScale is empty.
bool readDrawingSettings(XmlNode& settings, std::wstring& drawingScale);

}  // namespace tessary
