#pragma once
// Whole-file reading and atomic writing. Bytes travel in std::string.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "QbosApi.h"

namespace os {

// The whole content of `file`; nullopt when it cannot be read.
QBOS_API std::optional<std::string> read_file(const std::filesystem::path& file);

// Replaces `file` with `bytes` atomically: the bytes go to a temporary file in
// the same folder, which is then renamed over the target, so a reader sees
// either the old or the new content. False on failure (the old file stays).
QBOS_API bool write_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace os
