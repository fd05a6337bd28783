#pragma once
// The settings store: values kept from one run of the host to the next, by
// section and key. One file per user: $QB_CONFIG_DIR/settings.xml when the
// variable is set, else ~/.config/quorbel/settings.xml. A read gives the
// default when nothing (or nothing readable as that type) was written.
//
// Writes change the values at once for this process; the file is written
// once per batch of changes: at the first read after them, at
// AppConfigFlush, and when the library unloads or the process exits. A write
// that changes no value writes nothing. The file is replaced as a whole
// (temporary file, then rename), so a crash never leaves it half written. A
// write returns false when the file could not be written the last time it
// was tried (its value is kept and written with the next batch).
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

// Writes the pending changes now; false when the file could not be written.
MORVASK_API bool AppConfigFlush();
// How often this process has written the settings file (for tests and
// measurements).
MORVASK_API int AppConfigFileWrites();
