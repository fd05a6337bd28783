#pragma once

// The statements of the section-definition script.

#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"

class GeXmlRegion;
struct SectionDrawing;

#include <string>
#include <vector>

// Statements one section creation may run, every loop of every composition
// and property included. Far above any real template; a template that would
// loop for minutes stops here.
constexpr long long kSectionStatementBudget = 10'000'000;
extern const wchar_t* const kSectionBudgetMessage;
// Said once a run when a while loop is cut at its 1000 passes with its
// condition still true: the section holds less than the template asked for.
extern const wchar_t* const kSectionLoopCutMessage;

// The statement count of one run, shared by every context of the run. Once
// spent, every further statement terminates; the first refusal appends
// kSectionBudgetMessage to messages (when set).
struct SectionScriptBudget {
    long long used = 0;
    long long limit = kSectionStatementBudget;
    std::vector<std::wstring>* messages = nullptr;

    bool loopCutTold = false;

    // Counts one statement; false when the budget is spent.
    bool charge();
    // Appends kSectionLoopCutMessage to messages, the first time only.
    void tellLoopCut();
};

// The budget CreateSection gives a run; tests lower it.
long long sectionStatementBudget();
void setSectionStatementBudget(long long limit);

// What a statement runs against: the script variables, the composed region
// being built (or none), the drawing being filled (or none) and the run's
// statement budget (or none: unbounded but for the loop limit).
struct SectionScriptContext {
    xExpression& expression;
    GeXmlRegion* region = nullptr;
    SectionDrawing* drawing = nullptr;
    SectionScriptBudget* budget = nullptr;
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
