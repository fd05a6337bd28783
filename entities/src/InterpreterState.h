#pragma once
// Process-wide state of the module interpreter shared inside the library.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// The message of a run in which a while stopped at its 1000 passes while its
// condition still held: the passes after it were not run.
extern const wchar_t* const kLoopCutMessage;

// The lead of the error of a statement whose entities would take the run past
// its entity ceiling; the count of its entities, a line feed and the ceiling
// follow.
extern const wchar_t* const kRoomLead;

// Adds `message` to the container's messages unless it is there already.
void addMessageOnce(EntityContainer& container, const std::wstring& message);

// Keeps a message for the run of the statement running now; Parse adds it to
// the container (once) after the statement, whether it succeeded or not.
void noteForRun(std::wstring message);
// Adds the kept messages to the container, each once, and forgets them.
void takeRunNotes(EntityContainer& container);

// Whether a drawing can use the category's number attribute `key` (the
// rules of VantrelNumbers.h) as the entity reads it: evaluated with
// `evaluator` when given (dimensions evaluate their category's texts), else
// as a number text. An empty or absent attribute, or a key that holds no
// number, is usable. When it is not, the run is told (once: the category,
// the setting and the value) and the caller reads it as if the category gave
// none: a value from the settings file is never a reason to refuse a
// statement.
bool usableCategoryNumber(const XmlNode& category, const std::wstring& key, xExpression* evaluator);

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

// Why the entity cannot be drawn as given, empty when it can. Every number of
// every kind of entity is checked (the table is EntityContainer.cpp's
// visitNumbers): not finite, or beyond +-1e30 (the container would replace
// it), a size (radius, text height, width factor) not above 0, a width below
// 0 (an end width may be -1, not set); for an arc given by three points, the
// centre, radius and angles they give (three points in a line give none).
std::wstring numberFault(qbEntityBase& entity);

// Raises the error numberFault names, if any: a statement never draws a
// value replaced by another, nor a size the drawing would take otherwise.
void requireDrawable(qbEntityBase& entity);

// Raises the error of a statement whose `count` entities would take the
// container past the entity ceiling (RunLimits.h): a statement is drawn whole
// within the ceiling or not at all. The run goes on.
void requireRoom(const EntityContainer& container, std::size_t count);

// The one way a statement's entities enter the container: every one passes
// requireDrawable and all of them requireRoom, or none is pushed (and the
// error is raised). Null entries are skipped.
void pushWhole(EntityContainer& container, std::vector<std::unique_ptr<qbEntityBase>>& made);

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

// Raises xValueLimitError when the texts of the container's entities, the
// rows of its material tables and the values alive together pass the bound on
// values (value_limits::maxValueBytes).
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
