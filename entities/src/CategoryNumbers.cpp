// The numbers a drawing category gives its entities, checked where they are
// taken, and the messages a statement leaves for its run.
#include <string>
#include <utility>
#include <vector>

#include "EntityContainer.h"
#include "InterpreterState.h"
#include "StatementAttributes.h"
#include "VantrelNumbers.h"

namespace {

// Messages of the statement running now, for its run.
std::vector<std::wstring>& runNotes() {
    static std::vector<std::wstring> notes;
    return notes;
}

}  // namespace

namespace interpreter {

void noteForRun(std::wstring message) {
    std::vector<std::wstring>& notes = runNotes();
    for (const std::wstring& known : notes)
        if (known == message) return;
    notes.push_back(std::move(message));
}

void takeRunNotes(EntityContainer& container) {
    std::vector<std::wstring> notes;
    notes.swap(runNotes());
    for (const std::wstring& note : notes) addMessageOnce(container, note);
}

bool usableCategoryNumber(const XmlNode& category, const std::wstring& key, xExpression* evaluator) {
    const vantrel::CategoryNumber* number = vantrel::categoryNumber(key);
    if (!number) return true;
    const std::wstring& text = statement::attr(category, number->key);
    if (text.empty()) return true;
    std::wstring fault;
    if (evaluator) {
        try {
            fault = vantrel::numberFault(evaluator->EvalDouble(text), number->need);
        } catch (const xValueLimitError&) {
            throw;  // the run must stop
        } catch (const xExpressionError&) {
            fault = vantrel::kNotANumber;
        }
    } else {
        fault = vantrel::numberTextFault(text, number->need);
    }
    if (fault.empty()) return true;
    noteForRun(L"绘图设置类别“" + statement::attr(category, L"name") + L"”的“" + number->column + L"”值“" +
               vantrel::quotedNumberText(text) + L"”" + fault + L"，未采用：按此类别未设此值绘制");
    return false;
}

}  // namespace interpreter
