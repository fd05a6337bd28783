#pragma once
// The payload data.bin: a ZIP archive read from memory, the check that keeps
// its entries inside the install folder, and the packer that makes it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrum {

// A ZIP archive over a buffer in memory.
class Payload {
 public:
  Payload();
  ~Payload();
  Payload(const Payload&) = delete;
  Payload& operator=(const Payload&) = delete;

  // Opens the archive held by `bytes` (the buffer is kept); false when it is
  // not a readable ZIP archive.
  bool open(std::string bytes);
  void close();
  // The number of entries; false when the archive cannot tell.
  bool count(int& entries) const;
  // The name of entry i ("/" separators, folders end in "/"): UTF-8 names
  // when the entry says so, else GBK.
  bool entryName(int index, std::wstring& name) const;
  // Writes entry i to `target`, creating the folders on its way.
  bool extract(int index, const std::filesystem::path& target) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The entry name as a relative path below the install folder ('/'
// separators, "." parts dropped); nothing when it would leave the folder: a
// ".." part, an absolute path, a drive letter or a backslash-rooted name.
std::optional<std::wstring> safeEntryName(const std::wstring& name);

// Packs every file and folder below `folder` into a ZIP file (names with '/'
// separators in sorted order, folders ending in '/', UTF-8 names). Level 0
// stores, 1-9 deflate. False when something could not be read or written.
bool packFolder(const std::filesystem::path& folder, const std::filesystem::path& zipFile,
                int level = 0);

// One entry for packEntries: a name and its bytes (a name ending in '/' is a
// folder).
struct PackEntry {
  std::string name;  // as stored (UTF-8)
  std::string bytes;
};
bool packEntries(const std::vector<PackEntry>& entries, const std::filesystem::path& zipFile,
                 int level = 0);

}  // namespace kestrum
