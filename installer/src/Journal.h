#pragma once
// What an install writes, recorded before each step is taken: the Installed
// list with the size and CRC-32 of each file as installed, and the journal of
// one install (files moved aside, files and folders made, the product key,
// host registrations), kept in the install folder while the install runs, so
// a failed install, or the next run after one stopped by force, takes it all
// back.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrum {

// --- the Installed list ---------------------------------------------------

// A file as the install wrote it.
struct FileSum {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  bool operator==(const FileSum&) const = default;
};

// A line of the list: "<path>\t<size>\t<crc, 8 hex digits>" in code page 936
// with its line break; lists of older installs hold the path alone.
std::string installedLine(const std::wstring& path, const FileSum& sum);
struct ListedFile {
  std::wstring path;           // trimmed
  std::optional<FileSum> sum;  // nothing for a line of the older form
  std::string line;            // the line's bytes, without its line break
};
// The lines of a list, empty lines left out.
std::vector<ListedFile> parseInstalled(const std::string& bytes);

// What stands at `place` (never followed when a link) compared with `sum`.
enum class FileMatch { same, differs, missing, notRegular };
FileMatch compareFile(const std::filesystem::path& place, const FileSum& sum);

// --- the journal ----------------------------------------------------------

// The journal's name in the install folder (a payload may not bring it).
inline constexpr const char* kJournalName = ".kestrum-journal";
// The registry key naming the install folder whose journal is open.
inline constexpr const wchar_t* kJournalKey = L"SOFTWARE\\砺衡信息\\qbKestrumJournal";

struct Recovery;

// One step of an install, recorded before it is taken.
struct Step {
  enum class Kind {
    kept,         // `place` is moved aside to `copy`
    file,         // a new file is written at `place` (nothing stood there)
    folder,       // the folder `place` is made
    productKey,   // the product key is written
    startupLine,  // `text` is appended to the start-up list `place`; `before` its size (-1: it was made)
    demandKey,    // the demand-load key `key` is written
    madeKey,      // the registry key `key` is made on the way to one below it (none stood there)
  };
  Step() = default;
  Step(Kind kind, std::filesystem::path place, std::filesystem::path copy = {})
      : kind(kind), place(std::move(place)), copy(std::move(copy)) {}
  static Step demand(std::wstring key) {
    Step s;
    s.kind = Kind::demandKey;
    s.key = std::move(key);
    return s;
  }
  static Step made(std::wstring key) {
    Step s = demand(std::move(key));
    s.kind = Kind::madeKey;
    return s;
  }

  Kind kind = Kind::file;
  std::filesystem::path place, copy;
  std::string text;
  std::int64_t before = -1;
  std::wstring key;
};

class Journal {
 public:
  // Opens the journal of an install into `folder` (the install folder as the
  // product key names it; `resolved` with links followed): the registry
  // names the folder, then the journal file is written. False when either
  // cannot be written.
  bool open(const std::wstring& folder, const std::filesystem::path& resolved);
  // Records a step (the journal file is replaced whole first, when open);
  // false when it could not be recorded: the step must not be taken then.
  bool add(Step step);
  // Records the keys above `path` that making it makes (missingKeysAbove);
  // false when one could not be recorded: the key must not be made then.
  bool addKeysAbove(const std::wstring& path);
  // The keys recorded as made (madeKey steps).
  std::vector<std::wstring> madeKeys() const;
  // Forgets the last step (it was not taken after all).
  void dropLast();
  std::size_t size() const { return steps_.size(); }
  // Takes back the steps from `from` on, newest first; what could not be
  // taken back, as a message names it. From 0 the journal is closed too, and
  // the folders and keys it kept from being empty are removed then. A key
  // made goes only when nothing else is in it.
  std::vector<std::wstring> takeBack(std::size_t from = 0);
  // The install is in place: the copies of replaced files are deleted and
  // the journal closed.
  void finish();
  // Closes the journal: its file and the registry's record go.
  void close();

  // The journal as stored, and read back (nothing for a damaged one).
  std::string text() const;
  static std::optional<Journal> parse(const std::string& text);
  const std::vector<Step>& steps() const { return steps_; }
  const std::wstring& folder() const { return folder_; }

 private:
  friend Recovery recoverInterruptedInstall();
  bool write();
  std::wstring folder_;
  std::filesystem::path file_;  // empty: kept in memory only
  std::vector<Step> steps_;
  bool done_ = false;
};

// An install stopped by force left its journal: takes the install back from
// it, as a failed install is taken back, and closes it. Only what the journal
// could have written is touched: places inside its install folder, the
// host folders' fonts, geometry library and start-up lists, the product key
// and the hosts' demand-load keys.
struct Recovery {
  bool found = false;
  bool finished = false;  // the install had finished: only its kept copies went
  std::wstring folder;
  std::vector<std::wstring> stayed;  // what could not be taken back
};
Recovery recoverInterruptedInstall();

}  // namespace kestrum
