#pragma once
// What the expression evaluator and the interpreter report, in the words of
// the command line and the dialogs (Chinese), with the place of the fault.
#include <cstddef>
#include <exception>
#include <string>

#include "Morvask.h"
#include "entityOutput.h"

namespace tessary {

// The evaluator's message (its own words) in Chinese; a message it does not
// know is given as it came after a Chinese lead. `inReferencedModule` adds,
// for an unknown name, that a referenced module sees none of its caller's
// variables.
std::wstring translateExpressionMessage(const std::wstring& message, bool inReferencedModule = false);

// The whole error: the translated message, then the expression and the
// character (counted from 1) where the fault lies, when known.
std::wstring expressionErrorText(const std::wstring& message, const std::wstring& expression,
                                 std::size_t position, bool inReferencedModule = false);

// The text of an exception: an evaluator error as expressionErrorText gives
// it, any other by its own message.
std::wstring errorText(const std::exception& error);

// One line about a failed statement of `moduleName`: which module (a
// referenced one by its file and name), which statement, what went wrong,
// and how often when it failed more than once.
std::wstring failureText(const std::wstring& moduleName, const StatementFailure& failure);

}  // namespace tessary
