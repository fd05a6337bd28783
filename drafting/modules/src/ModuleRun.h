#pragma once
// One evaluation of a module's Output statements. A statement that fails (an
// expression that cannot be evaluated) is skipped and the run goes on, so
// everything else the module makes is drawn; the failures are kept so that
// the user learns which statements to mend.
#include <set>
#include <string>
#include <vector>

#include "Morvask.h"
#include "entityOutput.h"

namespace tessary {

// The script constant M_PI of the drawing road and the preview.
inline constexpr double kScriptPi = 3.141592653589193;

class ModuleRun : public entityOutput {
public:
    // An interpreter over the context and settings that owns its container.
    // A drawingScale of the settings that a drawing cannot use becomes 100
    // in its copy (what referenced modules read), and the run says so; the
    // caller gives the context drawingScaleOf the same text.
    ModuleRun(xExpression& context, XmlNode& settings);

    // Runs every statement of `output` in order until one terminates.
    void run(XmlNode& output);

    // The statements that failed and were skipped, referenced modules' included.
    const std::vector<StatementFailure>& failures() const { return failures_; }
    // The failing statements past those kept in failures(), each counted once.
    long long failuresLeftOut() const { return failuresLeftOut_; }

    // True when the run was stopped (by the statement budget, the entity
    // ceiling or a bound on values) rather than ending on its own.
    bool stopped() const;

    // True when the run was stopped, or a limit left part of the drawing out
    // while the run went on (referenced modules nested too deep, a while cut
    // at its 1000 passes).
    bool cutShort() const;

private:
    std::vector<StatementFailure> failures_;
    long long failuresLeftOut_ = 0;
};

// The lines of what the run of `moduleName` reports: a stop by a limit,
// naming the module, then each failed statement (the first few; the number
// of the others). Each line starts with a line feed.
std::vector<std::wstring> runReport(const std::wstring& moduleName, const ModuleRun& run);

// Writes runReport to the command line; with `printed`, only the lines not in
// it, which are then added (so that passes of one placement repeat nothing).
void reportRun(const std::wstring& moduleName, const ModuleRun& run, std::set<std::wstring>* printed = nullptr);

// Lowers the statement budget while it lives (never raises it).
class StatementBudgetScope {
public:
    explicit StatementBudgetScope(long long budget);
    ~StatementBudgetScope();
    StatementBudgetScope(const StatementBudgetScope&) = delete;
    StatementBudgetScope& operator=(const StatementBudgetScope&) = delete;

    // True when this scope lowered the budget below the one in force.
    bool lowered() const { return budget_ < saved_; }

private:
    long long saved_;
    long long budget_;
};

// Reads Vantrel.xml of the plug-in folder; false when it cannot be read or
// its drawingScale is empty.
bool readDrawingSettings(XmlNode& settings, std::wstring& drawingScale);

// The scale a run draws at for the settings' drawingScale text: its number
// when a drawing can use it (finite, above 0, within the drawn range), else
// 100, the scale an entity takes when it is given none; `fault` (when given)
// says why the text was not used, empty when it was. A run over such
// settings says so once (ModuleRun).
double drawingScaleOf(const std::wstring& text, std::wstring* fault = nullptr);

}  // namespace tessary
