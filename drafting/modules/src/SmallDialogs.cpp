// The expression dialog (qbExprEval) and the about dialog (qbAbout).
#include <numbers>

#include "DrawCommands.h"
#include "GuardedCommand.h"
#include "InputItem.h"
#include "Morvask.h"
#include "ScriptErrors.h"
#include "SmallDialogs.h"

namespace tessary {

namespace {

constexpr int kExpression = 6006, kResult = 6007, kEvaluate = 6035;

const ui::DialogTemplate& expressionTemplate() {
    static const ui::DialogTemplate tpl{
        // The result field wraps and is tall enough for a whole error message
        // (what went wrong, the expression and the place of the fault).
        6055, L"表达式求值", 364, 72,
        {
            {-1, ui::Kind::Static, {5, 12, 24, 8}, L"表达式"},
            {kExpression, ui::Kind::Edit, {33, 10, 322, 13}, L"", ui::style_border},
            {kEvaluate, ui::Kind::DefaultButton, {305, 25, 50, 14}, L"求值"},
            {-1, ui::Kind::Static, {5, 29, 24, 8}, L"结果"},
            {kResult, ui::Kind::Edit, {33, 27, 266, 38}, L"",
             ui::style_border | ui::style_readonly | ui::style_multiline},
        }};
    return tpl;
}

const ui::DialogTemplate& aboutTemplate() {
    static const ui::DialogTemplate tpl{
        6060, L"关于", 220, 80,
        {
            {-1, ui::Kind::Static, {10, 10, 200, 10}, L"砺衡钢结构绘图工具  脚本绘图"},
            {-1, ui::Kind::Static, {10, 24, 200, 10}, L"模块库、构件详图与节点详图的参数化绘制"},
            {6061, ui::Kind::Link, {10, 38, 200, 10}, kHelpAddress},
            {ui::kIdOk, ui::Kind::DefaultButton, {160, 60, 50, 14}, L"确定"},
        }};
    return tpl;
}

}  // namespace

CExpressionEvalDlg::CExpressionEvalDlg() : Dialog(expressionTemplate()) {
    handleCommand(kEvaluate, ui::Notify::Clicked, [this] { evaluate(); });
    // The expression is kept in the settings file: a character it cannot
    // hold (a vertical tab pasted from a word processor) is refused here.
    handleCommand(kExpression, ui::Notify::TextChange, [this] {
        auto* edit = control<ui::Edit>(kExpression);
        std::wstring text = edit->text();
        if (RefuseUnstorableCharacters(text, this)) edit->setText(text);
    });
}

bool CExpressionEvalDlg::onInit() {
    std::wstring stored = AppConfigReadString(L"CExpressionEvalDlg", L"Expr", std::wstring());
    if (trim(stored).empty()) stored = L"1+2/3*4-5*cos(M_PI)";
    control<ui::Edit>(kExpression)->setText(stored);
    return true;
}

void CExpressionEvalDlg::onDestroy() {
    // The last expression is offered again next time.
    std::wstring text = control<ui::Edit>(kExpression)->text();
    if (!trim(text).empty()) AppConfigWriteString(L"CExpressionEvalDlg", L"Expr", text);
}

void CExpressionEvalDlg::evaluate() {
    std::wstring text = control<ui::Edit>(kExpression)->text();
    if (trim(text).empty()) {
        control<ui::Edit>(kResult)->setText(L"表示为空");
        return;
    }
    xExpression context;
    context.AddVariant(new xReal(L"M_PI", std::numbers::pi));
    try {
        xVariantPointer result(context.Eval(text));
        control<ui::Edit>(kResult)->setText(lexical_cast<std::wstring>(result->toDouble()));
    } catch (const std::exception& error) {
        // A typo shows what the evaluator said instead of a number.
        control<ui::Edit>(kResult)->setText(errorText(error));
    }
}

CQBAboutDlg::CQBAboutDlg() : Dialog(aboutTemplate()) {}

void cmdExprEval() {
    guardedCommand([] {
        CExpressionEvalDlg dialog;
        dialog.runModal();
    });
}

void cmdAbout() {
    guardedCommand([] {
        CQBAboutDlg dialog;
        dialog.runModal();
    });
}

}  // namespace tessary
