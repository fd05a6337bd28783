#pragma once
// The interpreter of script modules: runs the statements of a module's Output
// element one by one against an expression evaluator and a copy of the
// drawing-settings node, and produces entities into an EntityContainer.
#include <cstddef>
#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "Morvask.h"

class EntityContainer;

// Result of a statement.
enum ParserResult {
    prDone = 0,        // go on with the next statement
    prNotHandled = 1,  // no such statement, nothing to do or nothing made; callers go on
    prBreak = 2,       // leave the innermost while
    prContinue = 3,    // end this pass of the innermost while
    prTerminate = 4,   // stop the whole module, referencing modules included
};

// A statement that failed (its expression could not be evaluated) and was
// skipped; the run went on with the next statement.
struct StatementFailure {
    // The referenced module the statement belongs to (its refNode fileName
    // and moduleName); both empty for a statement of the module being run.
    std::wstring referencedFile;
    std::wstring referencedModule;
    // The statement's start tag with its attributes.
    std::wstring statement;
    // What the evaluator said, without the expression text.
    std::wstring message;
    // The expression the fault lies in (empty when unknown) and the offset of
    // the fault in it (npos when unknown).
    std::wstring expression;
    std::size_t position = static_cast<std::size_t>(-1);
    // How often this statement failed (a statement in a loop fails each pass).
    long long count = 0;
};

class BRIVANE_API entityOutput {
public:
    // Every expression text is evaluated here; declared variables are added to it.
    xExpression* expression;
    // A deep copy of the drawing-settings node; statements change only this copy.
    XmlNode settings;
    // Receives the entities.
    EntityContainer* container;
    // True when the constructor created the container (the destructor deletes it).
    bool ownsContainer;

    // With a null container the interpreter creates and owns one, and its
    // settings copy becomes the node that the GetProperty script function reads.
    entityOutput(xExpression& expression, XmlNode& settings, EntityContainer* container);
    // Shares the evaluator and the container (without owning it); copies settings.
    entityOutput(const entityOutput& other);
    entityOutput& operator=(const entityOutput&) = delete;
    virtual ~entityOutput();

    // Runs one statement. Never throws: a statement whose expressions cannot
    // be evaluated is not handled (prNotHandled).
    virtual ParserResult Parse(XmlNode& statement);

    // The statement handlers; like Parse, none of them throws.
    ParserResult ParserIf(XmlNode& statement);
    ParserResult ParserLoop(XmlNode& statement);
    ParserResult ParserEntity(XmlNode& statement);
    ParserResult ParserMsg(XmlNode& statement);
    // Declarations (bool, int, real, point, string, bools, strings, section,
    // binaryOperator, array): add or change a variable of the evaluator.
    ParserResult ParserValue(XmlNode& statement);
    // refNode: runs another module into this interpreter's container.
    ParserResult ParserRefNode(XmlNode& statement);

    // Empties the process-wide caches of module files, archive entries and
    // input defaults, so that the next interpreter reads them again.
    static void ClearRefModuleInfo();

    // The message of the first evaluation error that a statement ran into
    // since the last call (statements go on as not handled); empty when none.
    // Taking it empties it.
    static std::wstring TakeLastError();

    // Every statement that failed since the last call, each once in the order
    // of its first failure (at most a hundred; later ones are left out, and
    // counted into `leftOut` when given, each distinct one once). Taking them
    // empties the list.
    static std::vector<StatementFailure> TakeStatementFailures(long long* leftOut = nullptr);

    // Material-table statements.
    ParserResult ParserMatTable(XmlNode& statement);
    ParserResult ParserEndMatTable(XmlNode& statement);
    ParserResult ParserMatMember(XmlNode& statement);
    ParserResult ParserEndMatMember(XmlNode& statement);
    ParserResult ParserMatPart(XmlNode& statement);

private:
    ParserResult dispatch(XmlNode& statement);
    ParserResult parseVoid(XmlNode& statement);
    ParserResult parseProperty(XmlNode& statement);
    ParserResult parseRect(XmlNode& statement);
    ParserResult parsePolygon(XmlNode& statement);
    ParserResult parseSectionEntity(XmlNode& statement);
};
