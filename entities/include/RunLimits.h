#pragma once
// The limits of one module run (a module with every loop and referenced
// module in it, into one container): statements executed and entities made.
// A run past either stops and says so in the container's messages.
#include "BrivaneApi.h"

namespace interpreter {

// Statements one run may execute. Far above what any real module runs; a
// hostile or broken module stops here instead of running for hours.
constexpr long long kStatementBudget = 10'000'000;

// Entities one run may make. Every statement may make an entity, so the
// statement budget alone would let a run fill gigabytes. Far above any real
// drawing (a detailed joint is a few hundred entities).
constexpr long long kEntityCeiling = 1'000'000;

// The limits in force. Callers lower the budget for a quick look (the
// dialogs' previews); tests lower both to keep hostile modules quick.
BRIVANE_API long long statementBudget();
BRIVANE_API void setStatementBudget(long long budget);
BRIVANE_API long long entityCeiling();
BRIVANE_API void setEntityCeiling(long long ceiling);

// The message a run stopped by the statement budget leaves in its container.
BRIVANE_API const wchar_t* budgetMessage();

}  // namespace interpreter
