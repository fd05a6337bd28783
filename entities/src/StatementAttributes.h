#pragma once
// Reading statement attributes: texts by name and expression texts evaluated
// in the interpreter's evaluator. Evaluation errors (xExpressionError) pass
// through to the caller; the interpreter catches them per statement.
#include <string>

#include "GeVecPt3D.h"
#include "Morvask.h"

namespace statement {

// The attribute's text, empty when absent; never adds a placeholder attribute.
inline const std::wstring& attr(const XmlNode& node, const wchar_t* name) {
    return node.GetProperty(std::wstring(name));
}

inline double evalDouble(xExpression& expression, const std::wstring& text) {
    return expression.EvalDouble(text);
}

inline int evalInt(xExpression& expression, const std::wstring& text) {
    return expression.EvalInt(text);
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
    return GeVecPt3D(p.x, p.y, p.z);
}

// A category's text read as a number; text that is no number reads as 0.
inline double numberOf(const std::wstring& text) {
    return lexical_cast<double>(text, 0.0);
}

}  // namespace statement
