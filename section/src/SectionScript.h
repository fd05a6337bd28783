#pragma once

// The statements of the section-definition script.

#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"

class GeXmlRegion;
struct SectionDrawing;

// What a statement runs against: the script variables, the composed region
// being built (or none) and the drawing being filled (or none).
struct SectionScriptContext {
    xExpression& expression;
    GeXmlRegion* region = nullptr;
    SectionDrawing* drawing = nullptr;
};

// Result codes of a statement.
enum SectionStatementResult : int {
    kStatementDone = 0,
    kStatementNotHandled = 1,
    kStatementBreak = 2,
    kStatementContinue = 3,
    kStatementTerminate = 4,
};

// Runs one statement. A statement whose expressions cannot be evaluated is
// skipped (result 1); nothing escapes.
int parseSectionStatement(SectionScriptContext& context, XmlNode& statement);
// Runs the children of a list in order until one terminates.
void runSectionStatements(SectionScriptContext& context, XmlNode& list);
