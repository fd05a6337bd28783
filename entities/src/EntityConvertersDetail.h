#pragma once
// The converters' working versions, shared with the interpreter's own curve
// statements. Unlike the exported functions they let an evaluation error
// (xExpressionError) pass to the caller, which treats the statement as not
// handled.
#include <memory>

#include "Morvask.h"
#include "qbEntities.h"

namespace converters {

bool setBasicProp(qbEntity& entity, XmlNode& category, const XmlNode& definition,
                  const XmlNode& settings, xExpression& expression);
void setCurvePropFromConfig(qbCurve& curve, const XmlNode& category);
void setCurvePropFromDefinition(qbCurve& curve, const XmlNode& definition,
                                xExpression& expression);
// The curve property sequence: category (when found), then the definition.
void applyCurveProperties(qbCurve& curve, const XmlNode& definition, const XmlNode& settings,
                          xExpression& expression);

std::unique_ptr<qbText> makeText(const XmlNode& definition, xExpression& expression,
                                 const XmlNode& settings);

}  // namespace converters
