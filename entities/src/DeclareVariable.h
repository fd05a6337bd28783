#pragma once
// The worker of declaration statements, shared by the declaration statement
// (all three evaluators the interpreter's) and refNode (the referenced
// module's evaluator as target and lookup, the caller's for evaluating).
#include "Morvask.h"

namespace interpreter {

// Creates, replaces or adjusts the variable the declaration names. Evaluation
// errors pass to the caller.
void declareVariable(xExpression& target, xExpression& lookup, const XmlNode& declaration,
                     xExpression& evaluating);

}  // namespace interpreter
