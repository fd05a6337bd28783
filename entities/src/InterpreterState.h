#pragma once
// Process-wide state of the module interpreter shared inside the library.
#include <filesystem>

#include "Morvask.h"
#include "RunLimits.h"
#include "entityOutput.h"

class EntityContainer;
class qbEntityBase;

namespace interpreter {

// Keeps the exception being handled as the error of the statement running
// now (the innermost failure of a statement counts). Call only inside a
// catch block.
void noteStatementError();

// The message of a statement that ran out of memory (std::bad_alloc).
extern const wchar_t* const kOutOfMemoryMessage;

// True once since a statement passed a bound on values (xValueLimitError) or
// ran out of memory: the run must stop, since going on would fail the same
// way again (or worse, carry on with memory exhausted). Taking it clears it.
bool takeRunStop();

// The message of a run stopped by takeRunStop.
extern const wchar_t* const kMemoryMessage;

// The message of a run in which referenced modules nested past the depth
// limit: the deeper references were not drawn, the rest was.
extern const wchar_t* const kDepthMessage;

// Adds `message` to the container's messages unless it is there already.
void addMessageOnce(EntityContainer& container, const wchar_t* message);

// Adds the error kept by noteStatementError, if any, to the failures that
// entityOutput::TakeStatementFailures hands out, as a failure of `statement`
// in the referenced module running now. Parse calls it after each statement.
void attachStatementError(const XmlNode& statement);

// While it lives, failing statements belong to this referenced module.
class ReferencedModuleScope {
public:
    ReferencedModuleScope(const std::wstring& fileName, const std::wstring& moduleName);
    ~ReferencedModuleScope();
    ReferencedModuleScope(const ReferencedModuleScope&) = delete;
    ReferencedModuleScope& operator=(const ReferencedModuleScope&) = delete;
};

// Counts one statement (or `cost` statements) against the container's budget.
// False once the budget is spent: the run must stop. The first refusal adds
// the message kBudgetMessage to the container.
bool chargeStatements(EntityContainer& container, long long cost = 1);
extern const wchar_t* const kBudgetMessage;

// The message of a run stopped at the entity ceiling (RunLimits.h).
extern const wchar_t* const kEntityCeilingMessage;

// False once the container holds the ceiling's number of entities: the run
// must stop. The first refusal adds kEntityCeilingMessage and spends the
// statement budget, so every level stops at once.
bool withinEntityCeiling(EntityContainer& container);

// True when pushing the entity into a container keeps every value as it is:
// none is beyond +-1e30 or not a number (the container would replace it), nor
// are the centre, radius and angles that an arc's three points give (three
// points in a line give none). `finite`, when given, tells whether every one
// of those values is finite.
bool holdsAsGiven(qbEntityBase& entity, bool* finite = nullptr);

// Raises the not-finite error, or else statement::kBeyondRangeMessage, unless
// holdsAsGiven: a statement never draws a value replaced by another.
void requireHeld(qbEntityBase& entity);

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

// Raises xValueLimitError when the texts of the container's entities and the
// values alive together pass the bound on values (value_limits::maxValueBytes).
void checkValueBound(const EntityContainer& container);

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
// a test has set another one (exported for the tests of the plug-ins over the
// shared library, whose referenced modules live in a folder of their own).
BRIVANE_API std::filesystem::path libraryFolder();
BRIVANE_API void setLibraryFolder(const std::filesystem::path& folder);

}  // namespace interpreter
