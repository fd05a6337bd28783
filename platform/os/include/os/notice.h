#pragma once
// Notices: what a store did with a user's file that the user should hear of
// (a damaged file kept aside, a file or a key refused). Each text is written
// once per process to standard error, as one line, and recorded; tests read
// the record.
#include <string>
#include <string_view>
#include <vector>

#include "QbosApi.h"

namespace os {

// Writes `text` (UTF-8) unless this process said it already; true when it
// was said now.
QBOS_API bool notice(std::string_view text);

// Every text said since the last clear, oldest first.
QBOS_API std::vector<std::string> notice_record();
// Empties the record; a text said before is not said again.
QBOS_API void clear_notice_record();

}  // namespace os
