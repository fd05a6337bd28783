#pragma once
// The payload data.bin: a ZIP archive read from memory, the check that keeps
// its entries inside the install folder, and the packer that makes it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

// The largest file the payload may hold (the largest shipped file is a few MB).
inline constexpr std::uint64_t kEntryCeiling = std::uint64_t{64} << 20;

// One entry as the archive's directory describes it.
struct PayloadEntry {
  std::wstring name;
  std::uint64_t size = 0;        // inflated size the header gives
  std::uint64_t packedSize = 0;  // size in the archive
  std::uint32_t crc = 0;
  int method = 0;                // 0 stored, 8 deflated
  bool encrypted = false;
  bool folder = false;           // the name ends in '/'
};

// What reading an entry came to.
enum class ReadStatus {
  ok,
  damaged,      // unreadable, a bad stream, fewer bytes than the header or a CRC mismatch
  longer,       // the entry yields more bytes than its header says
  sinkFailed,   // the receiver refused the bytes (a write failed)
};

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
  // Entry i as the directory describes it; false when it cannot be read.
  bool entry(int index, PayloadEntry& entry) const;
  // Inflates entry i (stored or deflated), handing the bytes to `sink` in
  // pieces; the stream may yield no more and no fewer bytes than the header
  // says, and its CRC must match. A sink returning false stops the read.
  ReadStatus read(int index, const std::function<bool(std::string_view)>& sink) const;
  // Writes entry i to a new file `target` (never through an existing file or
  // link there: it must not exist), creating the folders on its way; every
  // write and the close are checked. A partial file is removed on failure.
  ReadStatus extract(int index, const std::filesystem::path& target) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The entry name as a relative path below the install folder ('/'
// separators, "." parts dropped); nothing when it would leave the folder: a
// ".." part, an absolute path, a drive letter or a backslash-rooted name.
std::optional<std::wstring> safeEntryName(const std::wstring& name);

// True when `safeName` (as safeEntryName gives it) is, or lies below, a file
// the installer writes into the install folder itself (the Installed list and
// its temporary files, the journal of an install), or has a part named as
// the copies of replaced files are kept (".kestrum-kept-…"): a payload may
// not bring such an entry.
bool installerOwnsName(const std::wstring& safeName);

// The payload checked whole before anything is written: every entry's name,
// header and bytes.
struct PayloadPlan {
  struct File {
    int index;
    std::wstring name;  // safe name below the install folder
    std::uint64_t size;
    std::uint32_t crc;  // CRC-32 of its bytes, checked
  };
  std::vector<File> files;
  std::vector<std::wstring> folders;  // safe names ending in '/'
  std::uint64_t total = 0;            // bytes of all files
  // One line per fault ("entry: reason"); empty when the payload may be
  // installed.
  std::vector<std::wstring> problems;
};
// Checks every entry: a name leaving the folder, naming an installer file or
// holding a character outside GBK (the Installed list's code page), an
// unreadable header, an unsupported or encrypted entry, a size above
// `ceiling`, bytes that do not match the header (fewer, more, CRC), and the
// total against `available` bytes of free space.
PayloadPlan checkPayload(const Payload& payload, std::uint64_t available,
                         std::uint64_t ceiling = kEntryCeiling);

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
