#pragma once
// Process-wide state of the module interpreter shared inside the library.
#include <filesystem>

#include "Morvask.h"
#include "entityOutput.h"

namespace interpreter {

// Keeps the message of the exception being handled as the last statement
// error (the first one kept until entityOutput::TakeLastError takes it).
// Call only inside a catch block.
void noteStatementError();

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
