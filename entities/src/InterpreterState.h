#pragma once
// Process-wide state of the module interpreter shared inside the library.
#include <filesystem>

#include "Morvask.h"
#include "entityOutput.h"

class EntityContainer;

namespace interpreter {

// Keeps the message of the exception being handled as the last statement
// error (the first one kept until entityOutput::TakeLastError takes it).
// Call only inside a catch block.
void noteStatementError();

// Statements one run may execute into one container (a module's drawing with
// every loop and referenced module in it). Far above what any real module
// runs; a hostile or broken module stops here instead of running for hours.
constexpr long long kStatementBudget = 10'000'000;

// Counts one statement (or `cost` statements) against the container's budget.
// False once the budget is spent: the run must stop. The first refusal adds
// the message kBudgetMessage to the container.
bool chargeStatements(EntityContainer& container, long long cost = 1);
extern const wchar_t* const kBudgetMessage;

// The budget in force; tests lower it to keep hostile modules quick (exported
// so that tests of the plug-ins over the shared library can lower it too).
BRIVANE_API long long statementBudget();
BRIVANE_API void setStatementBudget(long long budget);

// Runs a statement handler; an evaluation error (or any other failure) ends
// the statement as not handled, so nothing escapes the interpreter.
template <class Handler>
ParserResult guarded(Handler handler) {
    try {
        return handler();
    } catch (...) {
        noteStatementError();
        return prNotHandled;
    }
}

// The settings copy of the most recent interpreter constructed without a
// container, while that interpreter exists; null otherwise. The GetProperty
// script function reads presets from it.
const XmlNode* registeredSettings();

// Applies a property statement to a settings node: copies the statement's
// attributes onto the first child whose name attribute matches, or appends a
// copy of the statement as a new child. False when the statement has no name.
bool applyProperty(XmlNode& settings, const XmlNode& statement);

// Reads every module archive of the Modules folder into the module cache,
// the first time it is called after library load or ClearRefModuleInfo.
void loadArchivesOnce();

// The folder that holds the Modules folder: the library's own folder unless
// a test has set another one.
std::filesystem::path libraryFolder();
void setLibraryFolder(const std::filesystem::path& folder);

}  // namespace interpreter
