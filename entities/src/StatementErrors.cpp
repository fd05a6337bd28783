// The evaluation errors of statements, kept for the callers that report which
// statement of a module failed (the run itself goes on with the next one).
#include <exception>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "InterpreterState.h"
#include "entityOutput.h"
#include "os/codepage.h"

namespace {

// Distinct failing statements kept until taken; a module failing in many
// places is reported by its first ones, the others counted.
constexpr std::size_t kMaxFailures = 100;

// A failure past the ones kept: its statement, referenced module and message,
// so that each distinct one is counted once however often it fails.
using LeftOutKey = std::tuple<const XmlNode*, std::wstring, std::wstring, std::wstring>;

struct Pending {
    bool set = false;
    std::wstring message;
    std::wstring expression;
    std::size_t position = xExpressionError::npos;
};

struct Store {
    Pending pending;  // the error of the statement running now
    // A bound on values was passed or memory ran out: the run must stop.
    bool stopRun = false;
    std::vector<StatementFailure> failures;
    std::vector<const XmlNode*> nodes;  // the statement of each failure
    std::set<LeftOutKey> leftOut;       // the distinct failures past kMaxFailures
    // The referenced modules running now, innermost last (fileName, moduleName).
    std::vector<std::pair<std::wstring, std::wstring>> modules;
};

Store& store() {
    static Store s;
    return s;
}

// The statement's start tag, cut to a length that fits a command-line line.
std::wstring describe(const XmlNode& statement) {
    std::wstring text = L"<" + statement.name;
    for (const auto& [key, value] : statement.properties) {
        if (!statement.HasProperty(key)) continue;
        text += L" " + key + L"=\"" + value + L"\"";
    }
    text += L">";
    constexpr std::size_t kLimit = 160;
    if (text.size() > kLimit) text = text.substr(0, kLimit - 1) + L"…";
    return text;
}

}  // namespace

namespace interpreter {

const wchar_t* const kOutOfMemoryMessage = L"out of memory";

void noteStatementError() {
    Store& s = store();
    // The innermost failure of a statement counts; a stop is noted whatever
    // came before it.
    auto keep = [&s](std::wstring message, std::wstring expression, std::size_t position) {
        if (s.pending.set) return;
        s.pending.set = true;
        s.pending.message = message.empty() ? std::wstring(L"?") : std::move(message);
        s.pending.expression = std::move(expression);
        s.pending.position = position;
    };
    try {
        throw;
    } catch (const xValueLimitError& error) {
        s.stopRun = true;
        keep(error.message(), error.expression(), error.position());
    } catch (const std::bad_alloc&) {
        s.stopRun = true;
        keep(kOutOfMemoryMessage, std::wstring(), xExpressionError::npos);
    } catch (const xExpressionError& error) {
        keep(error.message(), error.expression(), error.position());
    } catch (const std::exception& error) {
        keep(os::from_utf8(error.what()), std::wstring(), xExpressionError::npos);
    } catch (...) {
        keep(std::wstring(), std::wstring(), xExpressionError::npos);
    }
}

void attachStatementError(const XmlNode& statement) {
    Store& s = store();
    if (!s.pending.set) return;
    Pending pending = std::move(s.pending);
    s.pending = Pending();
    std::wstring file, module;
    if (!s.modules.empty()) std::tie(file, module) = s.modules.back();
    for (std::size_t i = 0; i < s.failures.size(); ++i) {
        StatementFailure& known = s.failures[i];
        if (s.nodes[i] == &statement && known.referencedFile == file && known.referencedModule == module &&
            known.message == pending.message) {
            ++known.count;
            return;
        }
    }
    if (s.failures.size() >= kMaxFailures) {
        s.leftOut.emplace(&statement, std::move(file), std::move(module), std::move(pending.message));
        return;
    }
    StatementFailure failure;
    failure.referencedFile = std::move(file);
    failure.referencedModule = std::move(module);
    failure.statement = describe(statement);
    failure.message = std::move(pending.message);
    failure.expression = std::move(pending.expression);
    failure.position = pending.position;
    failure.count = 1;
    s.failures.push_back(std::move(failure));
    s.nodes.push_back(&statement);
}

bool takeRunStop() {
    Store& s = store();
    const bool stop = s.stopRun;
    s.stopRun = false;
    return stop;
}

ReferencedModuleScope::ReferencedModuleScope(const std::wstring& fileName, const std::wstring& moduleName) {
    store().modules.emplace_back(fileName, moduleName);
}

ReferencedModuleScope::~ReferencedModuleScope() { store().modules.pop_back(); }

}  // namespace interpreter

std::vector<StatementFailure> entityOutput::TakeStatementFailures(long long* leftOut) {
    Store& s = store();
    s.pending = Pending();
    s.stopRun = false;
    s.nodes.clear();
    if (leftOut) *leftOut = static_cast<long long>(s.leftOut.size());
    s.leftOut.clear();
    std::vector<StatementFailure> failures;
    failures.swap(s.failures);
    return failures;
}

std::wstring entityOutput::TakeLastError() {
    Store& s = store();
    Pending pending = s.pending;
    std::vector<StatementFailure> failures = TakeStatementFailures();
    if (!failures.empty()) {
        pending.set = true;
        pending.message = failures.front().message;
        pending.expression = failures.front().expression;
        pending.position = failures.front().position;
    }
    if (!pending.set) return std::wstring();
    std::wstring text = pending.message;
    if (!pending.expression.empty()) {
        text += L" in \"" + pending.expression + L"\"";
        if (pending.position != xExpressionError::npos) text += L" at offset " + std::to_wstring(pending.position);
    }
    return text;
}
