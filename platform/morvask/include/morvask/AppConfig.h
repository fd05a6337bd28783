#pragma once
// The settings store: values kept from one run of the host to the next, by
// section and key. One file per user: $QB_CONFIG_DIR/settings.xml when the
// variable is set, else ~/.config/quorbel/settings.xml. A read gives the
// default when nothing (or nothing readable as that type) was written. A
// write replaces the file as a whole (temporary file, then rename), so a crash
// never leaves it half written; it returns false when the file could not be
// written.
#include <string>

#include "MorvaskApi.h"

MORVASK_API bool AppConfigReadBoolean(const std::wstring& section, const std::wstring& key,
                                      bool defaultValue);
MORVASK_API int AppConfigReadInt(const std::wstring& section, const std::wstring& key,
                                 int defaultValue);
MORVASK_API double AppConfigReadDouble(const std::wstring& section, const std::wstring& key,
                                       double defaultValue);
MORVASK_API std::wstring AppConfigReadString(const std::wstring& section,
                                             const std::wstring& key,
                                             const std::wstring& defaultValue);

MORVASK_API bool AppConfigWriteBoolean(const std::wstring& section, const std::wstring& key,
                                       bool value);
MORVASK_API bool AppConfigWriteInt(const std::wstring& section, const std::wstring& key,
                                   int value);
MORVASK_API bool AppConfigWriteDouble(const std::wstring& section, const std::wstring& key,
                                      double value);
MORVASK_API bool AppConfigWriteString(const std::wstring& section, const std::wstring& key,
                                      const std::wstring& value);
