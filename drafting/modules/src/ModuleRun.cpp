// Module evaluation with the first failing statement noted.
#include "ModuleRun.h"

#include "Dunvale.h"
#include "EntityContainer.h"
#include "ModuleLibrary.h"
#include "os/codepage.h"

namespace tessary {

namespace {

// The statement's start tag, cut to a length that fits a command-line line.
std::wstring describe(const XmlNode& statement) {
    std::wstring text = L"<" + statement.name;
    for (const auto& [key, value] : statement.properties) {
        if (!statement.HasProperty(key)) continue;
        text += L" " + key + L"=\"" + value + L"\"";
    }
    text += L">";
    constexpr std::size_t kLimit = 120;
    if (text.size() > kLimit) text = text.substr(0, kLimit - 3) + L"...";
    return text;
}

}  // namespace

ModuleRun::ModuleRun(xExpression& context, XmlNode& settings) : entityOutput(context, settings, nullptr) {
    TakeLastError();  // an error left by an earlier evaluation is not this run's
}

ParserResult ModuleRun::Parse(XmlNode& statement) {
    const ParserResult result = entityOutput::Parse(statement);
    // Nested statements come through here first, so the innermost failing
    // statement takes the error.
    std::wstring error = TakeLastError();
    if (!error.empty() && failure_.empty()) failure_ = describe(statement) + L": " + error;
    return result;
}

bool ModuleRun::run(XmlNode& output) {
    for (XmlNode& statement : output.children)
        if (Parse(statement) == prTerminate) break;
    return failure_.empty();
}

void reportModuleFailure(const std::wstring& moduleName, const std::wstring& failure) {
    std::wstring text = failure;
    if (text.size() > 200) text = text.substr(0, 197) + L"...";
    qbPrintf(L"\n模块 %ls 的语句出错，未绘制: %ls", moduleName.c_str(), text.c_str());
}

void reportRunMessages(const entityOutput& run) {
    if (!run.container) return;
    for (const std::wstring& message : run.container->messages) qbPrintf(L"\n%ls", message.c_str());
}

bool readDrawingSettings(XmlNode& settings, std::wstring& drawingScale) {
    const std::filesystem::path file = pluginFolder() / "Vantrel.xml";
    if (!settings.ReadFile(os::from_utf8(file.string()))) return false;
    drawingScale = settings.GetProperty(L"drawingScale");
    return !drawingScale.empty();
}

}  // namespace tessary
