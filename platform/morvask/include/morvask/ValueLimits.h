#pragma once
// Bounds on the size of script values: one text, one list, and every text and
// list alive together. A module may loop within its statement budget, so
// without them a text doubled in a loop fills the memory of the process. An
// operation that would pass a bound raises xValueLimitError before it takes
// the memory.
#include <cstddef>
#include <string>

#include "MorvaskApi.h"
#include "morvask/xExpression.h"

// The error of an operation refused by a value bound. Callers that run a
// sequence of expressions (the module interpreter) stop the sequence on it:
// going on would hit the same bound again and again.
class MORVASK_API xValueLimitError : public xExpressionError {
 public:
  explicit xValueLimitError(const std::wstring& message, const std::wstring& expression = std::wstring(),
                            std::size_t position = npos);
  ~xValueLimitError() override;
};

namespace value_limits {

// Characters of one text (4 MB of wide characters).
constexpr std::size_t kMaxTextLength = 1u << 20;
// Elements of one list.
constexpr std::size_t kMaxListLength = 1u << 17;
// What one list element is counted as (its pointer and a small value).
constexpr std::size_t kListElementBytes = 64;
// Bytes of every text and list alive together (the default bound).
constexpr std::size_t kMaxValueBytes = 256u << 20;

// Bytes held by the texts and lists alive now.
MORVASK_API std::size_t valueBytes();
// The bound in force on valueBytes(); callers (tests) may lower it.
MORVASK_API std::size_t maxValueBytes();
MORVASK_API void setMaxValueBytes(std::size_t bytes);

// Raises xValueLimitError when a text of `length` characters may not be made.
MORVASK_API void checkText(std::size_t length);
// Raises xValueLimitError when a list may not grow to `length` elements.
MORVASK_API void checkList(std::size_t length);

}  // namespace value_limits
