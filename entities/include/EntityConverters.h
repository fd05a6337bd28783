#pragma once
// Entity statement converters: a statement element of a script module (line,
// arc, text, dimLen, hatch ...) becomes one entity, with the drawing category
// named by its propName applied (layer, colour, line style and width, text and
// point settings) and then the statement's own overrides.
//
// Every converter returns a new heap entity owned by the caller, or null when
// the statement makes none. None of these functions throws: a statement whose
// expressions cannot be evaluated gives null (the property functions then
// leave the entity as far as they got).
#include "BrivaneApi.h"

class XmlNode;
class xExpression;
class qbEntity;
class qbCurve;
class qbPoint;
class qbLine;
class qbCircle2d;
class qbArc2d;
class qbPolyLine;
class qbText;
class qbDimAng;
class qbDimLength;
class qbDimLead;
class qbHatch;

// Sets the entity's drawing and block scales from the evaluator, finds the
// category named by the definition's propName among the children of settings,
// copies it into category and applies its colour and layer, then the
// definition's own. True when a category was found.
BRIVANE_API bool SetBasicProp(qbEntity& entity, XmlNode& category, XmlNode& definition,
                              XmlNode& settings, xExpression& expression);
// Line style and width of a curve from a category node.
BRIVANE_API void SetCurvePropFromConfig(qbCurve& curve, XmlNode& category);
// The definition's own line style, width and end widths.
BRIVANE_API void SetCurvePropFromDefinition(qbCurve& curve, XmlNode& definition,
                                            xExpression& expression);

BRIVANE_API qbPoint* toPoint(XmlNode& definition, xExpression& expression, XmlNode& settings);
BRIVANE_API qbLine* toLine(XmlNode& definition, xExpression& expression, XmlNode& settings);
BRIVANE_API qbCircle2d* toCircle(XmlNode& definition, xExpression& expression, XmlNode& settings);
BRIVANE_API qbArc2d* toArc(XmlNode& definition, xExpression& expression, XmlNode& settings);
BRIVANE_API qbPolyLine* toPolyLine(XmlNode& definition, xExpression& expression,
                                   XmlNode& settings);
BRIVANE_API qbText* toText(XmlNode& definition, xExpression& expression, XmlNode& settings);
BRIVANE_API qbDimAng* toDimAng(XmlNode& definition, xExpression& expression, XmlNode& settings);
BRIVANE_API qbDimLength* toDimLength(XmlNode& definition, xExpression& expression,
                                     XmlNode& settings);
BRIVANE_API qbDimLead* toDimLead(XmlNode& definition, xExpression& expression,
                                 XmlNode& settings);
BRIVANE_API qbHatch* toHatch(XmlNode& definition, xExpression& expression, XmlNode& settings);
