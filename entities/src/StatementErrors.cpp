// The last evaluation error of a statement, kept for the callers that report
// which statement of a module failed.
#include <exception>
#include <string>

#include "InterpreterState.h"
#include "entityOutput.h"
#include "os/codepage.h"

namespace {

std::wstring& lastError() {
    static std::wstring text;
    return text;
}

}  // namespace

namespace interpreter {

void noteStatementError() {
    if (!lastError().empty()) return;
    try {
        throw;
    } catch (const std::exception& error) {
        lastError() = os::from_utf8(error.what());
    } catch (...) {
        lastError() = L"?";
    }
    if (lastError().empty()) lastError() = L"?";
}

}  // namespace interpreter

std::wstring entityOutput::TakeLastError() {
    std::wstring text;
    text.swap(lastError());
    return text;
}
