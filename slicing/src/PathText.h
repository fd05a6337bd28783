#pragma once
// Paths from and to wide texts, converted through UTF-8 explicitly: the
// standard library's own conversion follows the process locale, which a host
// need not have set.
#include <filesystem>
#include <string>
#include <string_view>

#include "os/codepage.h"

namespace skarnet {

inline std::filesystem::path toPath(std::wstring_view text) {
  const std::string utf8 = os::to_utf8(text);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::wstring pathText(const std::filesystem::path& path) { return os::from_utf8(path.string()); }

}  // namespace skarnet
