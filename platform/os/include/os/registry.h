#pragma once
// The registry store: keys holding typed values (text, 32-bit number) under a
// machine root and a user root. The store is one file in the folder that the
// environment variable QB_REGISTRY_DIR names (default
// ~/.config/quorbel/registry), shared by the installer, the host program and
// tests. Key paths use backslashes; key and value names compare without case.
// Every operation looks at the file again (the parsed store is kept while the
// file stays the same) and every change is written at once (atomically, under
// a lock), so two processes see each other's changes and keep each other's
// lines. Lines of the file that are not understood are kept as they are. A
// key made here keeps to the real registry's limits: names of at most 255
// characters, at most 512 levels below the root. What the store refuses, and
// a damaged file kept aside, is said through os::notice. Nothing here throws.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QbosApi.h"

namespace os {

enum class RegistryRoot { machine, user };
enum class RegistryType { text, number };

struct RegistryValue {
  std::wstring name;  // empty: the key's default value
  RegistryType type = RegistryType::text;
  std::wstring text;
  std::uint32_t number = 0;
};

// The file that holds the store.
QBOS_API std::filesystem::path registry_file();

// An open key: a root and a path below it (empty path = the root itself).
class QBOS_API RegistryKey {
 public:
  // Opens an existing key.
  static std::optional<RegistryKey> open(RegistryRoot root, std::wstring_view path);
  // Opens a key, creating it and any missing keys above it; nullopt for a key
  // beyond the limits above.
  static std::optional<RegistryKey> create(RegistryRoot root, std::wstring_view path);
  // Deletes a key with everything below it; false when it does not exist.
  // The root itself cannot be deleted.
  static bool remove(RegistryRoot root, std::wstring_view path);

  RegistryRoot root() const { return root_; }
  // The key's path as stored (names in the case they were created with).
  const std::wstring& path() const { return path_; }
  bool exists() const;

  std::optional<RegistryKey> open_subkey(std::wstring_view path) const;
  std::optional<RegistryKey> create_subkey(std::wstring_view path) const;
  bool remove_subkey(std::wstring_view path) const;

  // Names of the direct subkeys, sorted without case.
  std::vector<std::wstring> subkeys() const;
  // The values, in the order they were first set.
  std::vector<RegistryValue> values() const;

  // A text value; nullopt when missing or of another type. A text ends at its
  // first zero character.
  std::optional<std::wstring> get_text(std::wstring_view name) const;
  std::optional<std::uint32_t> get_number(std::wstring_view name) const;
  std::optional<RegistryValue> get_value(std::wstring_view name) const;
  // Setting replaces a value of either type; false when the key was deleted
  // meanwhile or the store cannot be written.
  bool set_text(std::wstring_view name, std::wstring_view text) const;
  bool set_number(std::wstring_view name, std::uint32_t number) const;
  bool remove_value(std::wstring_view name) const;

 private:
  RegistryKey(RegistryRoot root, std::wstring path) : root_(root), path_(std::move(path)) {}
  RegistryRoot root_;
  std::wstring path_;
};

}  // namespace os
