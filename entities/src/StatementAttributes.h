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
// translates it).
inline const wchar_t* const kNotFiniteMessage = L"value is not finite";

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

inline int evalInt(xExpression& expression, const std::wstring& text) {
    xVariantPointer value(expression.Eval(text));
    checkFinite(*value, text);
    return value->toInt();
}

inline bool evalBool(xExpression& expression, const std::wstring& text) {
    return expression.EvalBool(text);
}

inline std::wstring evalString(xExpression& expression, const std::wstring& text) {
    xVariantPointer value(expression.Eval(text));
    return value->toString();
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
