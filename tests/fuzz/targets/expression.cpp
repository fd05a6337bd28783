// Expression texts, evaluated with a few variables of each kind and the
// script functions of the entity library.
#include <string>

#include "FuzzTarget.h"
#include "Morvask.h"
#include "os/codepage.h"

QB_FUZZ_TARGET(expression) {
    if (size > 4096) return 0;
    const std::wstring text =
        os::from_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
    xExpression expression;
    expression.AddVariant(new xReal(L"x", 2.5));
    expression.AddVariant(new xInt(L"n", 3));
    expression.AddVariant(new xString(L"s", L"text"));
    expression.AddVariant(new xPoint(L"p", 1, 2, 0));
    expression.AddVariant(new xArray(L"arr"));
    try {
        xVariantPointer value(expression.Eval(text));
        value->toString();
        value->toDouble();
    } catch (const xExpressionError&) {
    } catch (const xBadLexicalCast&) {
    }
    return 0;
}
