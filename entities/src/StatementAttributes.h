#pragma once
// Reading statement attributes: texts by name and expression texts evaluated
// in the interpreter's evaluator. Evaluation errors (xExpressionError) pass
// through to the caller; the interpreter catches them per statement. A number
// that is not finite (a division by zero, an overflow) is such an error too:
// the statement fails instead of drawing clamped geometry.
#include <cmath>
#include <string>

#include "GeVecPt3D.h"
#include "Morvask.h"

namespace statement {

// The attribute's text, empty when absent; never adds a placeholder attribute.
inline const std::wstring& attr(const XmlNode& node, const wchar_t* name) {
    return node.GetProperty(std::wstring(name));
}

// The message of a value that is not finite (ScriptErrors of the plug-in
// translates it); the base library raises it too for a number written as
// text.
inline const wchar_t* const kNotFiniteMessage = xExpressionError::kNotFinite;

// The message of an entity with a value beyond what a drawing holds
// (+-1e30), which the container would replace by another.
inline const wchar_t* const kBeyondRangeMessage = L"value beyond the range of a drawing";

// The leads of the messages of an entity with a size (radius, text height,
// width factor) not above 0, or a width below 0; the attribute's name follows.
inline const wchar_t* const kNotPositiveLead = L"not above 0: ";
inline const wchar_t* const kNegativeLead = L"negative: ";

[[noreturn]] inline void notFinite(const std::wstring& text) { throw xExpressionError(kNotFiniteMessage, text); }

inline double finite(double value, const std::wstring& text) {
    if (!std::isfinite(value)) notFinite(text);
    return value;
}

// Raises the not-finite error when `value` is a number or point that is not
// finite; any other value passes.
inline void checkFinite(const xVariant& value, const std::wstring& text) {
    if (value.IsKindOf("xReal")) {
        finite(value.toDouble(), text);
    } else if (value.IsKindOf("xPoint")) {
        const xPoint3D p = value.toPoint();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) notFinite(text);
    }
}

inline double evalDouble(xExpression& expression, const std::wstring& text) {
    return finite(expression.EvalDouble(text), text);
}

// A conversion of a value evaluated from `text` that the value refuses (a
// number that is not finite written as text, one beyond the int range taken
// as an int) raises its error naming `text`.
template <class Conversion>
auto converted(const std::wstring& text, Conversion conversion) {
    try {
        return conversion();
    } catch (const xValueLimitError&) {
        throw;
    } catch (const xExpressionError& error) {
        if (!error.expression().empty()) throw;
        throw xExpressionError(error.message(), text);
    }
}

// The value as an int; one beyond the int range raises the error instead of
// being clamped.
inline int checkedInt(const xVariant& value, const std::wstring& text) {
    return converted(text, [&] { return xCheckedInt(value); });
}

inline int evalInt(xExpression& expression, const std::wstring& text) {
    xVariantPointer value(expression.Eval(text));
    checkFinite(*value, text);
    return checkedInt(*value, text);
}

inline bool evalBool(xExpression& expression, const std::wstring& text) {
    return expression.EvalBool(text);
}

// The value's text; a number that is not finite has none: the statement fails.
inline std::wstring evalString(xExpression& expression, const std::wstring& text) {
    xVariantPointer value(expression.Eval(text));
    return converted(text, [&] { return value->toString(); });
}

inline GeVecPt3D evalPoint(xExpression& expression, const std::wstring& text) {
    xVariantPointer value(expression.Eval(text));
    const xPoint3D p = value->toPoint();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) notFinite(text);
    return GeVecPt3D(p.x, p.y, p.z);
}

// A category's text read as a number; text that is no number reads as 0.
inline double numberOf(const std::wstring& text) {
    return lexical_cast<double>(text, 0.0);
}

}  // namespace statement
