// Module evaluation with failing statements skipped and noted.
#include "ModuleRun.h"

#include <algorithm>

#include "Dunvale.h"
#include "EntityContainer.h"
#include "ModuleLibrary.h"
#include "RunLimits.h"
#include "ScriptErrors.h"
#include "VantrelNumbers.h"
#include "os/codepage.h"

namespace tessary {

namespace {

// Failed statements written out one by one; the rest are counted.
constexpr std::size_t kFailuresShown = 5;

// The scale of a drawing whose settings give none it can use: an entity's own.
constexpr double kFallbackScale = 100;

}  // namespace

ModuleRun::ModuleRun(xExpression& context, XmlNode& settings) : entityOutput(context, settings, nullptr) {
    TakeStatementFailures();  // failures left by an earlier evaluation are not this run's
    // An empty scale never gets here: the drawing commands end before a run.
    const std::wstring& scale = this->settings.GetProperty(L"drawingScale");
    if (scale.empty()) return;
    std::wstring fault;
    drawingScaleOf(scale, &fault);
    if (fault.empty()) return;
    container->messages.push_back(L"绘图设置的图纸比例“1:" + vantrel::quotedNumberText(scale) + L"”" + fault + L"，未采用：按 1:" +
                                  lexical_cast<std::wstring>(kFallbackScale) + L" 绘制");
    this->settings.SetProperty(L"drawingScale", lexical_cast<std::wstring>(kFallbackScale));
}

void ModuleRun::run(XmlNode& output) {
    for (XmlNode& statement : output.children)
        if (Parse(statement) == prTerminate) break;
    failures_ = TakeStatementFailures(&failuresLeftOut_);
}

bool ModuleRun::stopped() const { return container && container->statementsRun > interpreter::statementBudget(); }

bool ModuleRun::cutShort() const { return stopped() || (container && container->cutShort); }

std::vector<std::wstring> runReport(const std::wstring& moduleName, const ModuleRun& run) {
    std::vector<std::wstring> lines;
    if (run.container) {
        for (const std::wstring& message : run.container->messages) {
            // The interpreter's messages speak of "模块"; say which one.
            std::wstring text = message;
            if (text.compare(0, 2, L"模块") == 0) text = L"模块 " + moduleName + L" " + text.substr(2);
            lines.push_back(L"\n" + text);
        }
    }
    const auto& failures = run.failures();
    for (std::size_t i = 0; i < failures.size() && i < kFailuresShown; ++i)
        lines.push_back(L"\n" + failureText(moduleName, failures[i]));
    // Every failing statement counts, those past the ones kept included.
    const long long others =
        static_cast<long long>(failures.size()) - static_cast<long long>(std::min(failures.size(), kFailuresShown)) +
        run.failuresLeftOut();
    if (others > 0)
        lines.push_back(L"\n模块 " + moduleName + L" 另有 " + std::to_wstring(others) + L" 条语句出错，已跳过");
    return lines;
}

void reportRun(const std::wstring& moduleName, const ModuleRun& run, std::set<std::wstring>* printed) {
    for (const std::wstring& line : runReport(moduleName, run)) {
        if (printed && !printed->insert(line).second) continue;
        qbPrintf(L"%ls", line.c_str());
    }
}

StatementBudgetScope::StatementBudgetScope(long long budget)
    : saved_(interpreter::statementBudget()), budget_(std::min(budget, saved_)) {
    interpreter::setStatementBudget(budget_);
}

StatementBudgetScope::~StatementBudgetScope() { interpreter::setStatementBudget(saved_); }

bool readDrawingSettings(XmlNode& settings, std::wstring& drawingScale) {
    const std::filesystem::path file = pluginFolder() / "Vantrel.xml";
    if (!settings.ReadFile(os::from_utf8(file.string()))) return false;
    drawingScale = settings.GetProperty(L"drawingScale");
    return !drawingScale.empty();
}

double drawingScaleOf(const std::wstring& text, std::wstring* fault) {
    std::wstring why = vantrel::numberTextFault(text, vantrel::NumberNeed::size);
    const bool usable = why.empty();
    if (fault) *fault = std::move(why);
    return usable ? lexical_cast<double>(text) : kFallbackScale;
}

}  // namespace tessary
