#pragma once
// The application profile: per-application settings by section and key, kept
// in the registry store under the user root at
// Software\<company>\<application>\<section>.
#include <string>
#include <string_view>

#include "QbosApi.h"

namespace os {

class QBOS_API AppProfile {
 public:
  AppProfile(std::wstring company, std::wstring application);

  // The number under section/key; `fallback` when missing or not a number.
  int get_int(std::wstring_view section, std::wstring_view key, int fallback) const;
  // The text under section/key; `fallback` when missing or not a text.
  std::wstring get_string(std::wstring_view section, std::wstring_view key,
                          std::wstring_view fallback) const;
  bool write_int(std::wstring_view section, std::wstring_view key, int value) const;
  bool write_string(std::wstring_view section, std::wstring_view key,
                    std::wstring_view value) const;

  // Software\<company>\<application> (without a company: Software\<application>).
  const std::wstring& key_path() const { return base_; }

 private:
  std::wstring base_;
};

}  // namespace os
