// The Installed list's lines and the journal of an install.
#include "Journal.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "InstallPaths.h"
#include "Kestrum.h"
#include "Payload.h"
#include "Registration.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/registry.h"

namespace kestrum {

namespace fs = std::filesystem;

namespace {

// Parses the whole of `text` as a number in `base`, or gives nothing when it is empty, holds any
// character that is not a digit (trailing ones included), or overflows T. For example "1024" gives
// 1024 but "1024 " gives nothing; "-1" parses for a signed T only.
template <typename T>
std::optional<T> parseNumber(const std::string& text, int base = 10) {
  T value{};
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

// The CRC is printed as eight zero-padded lowercase hex digits, for example 0xabc as "00000abc",
// which the 16-byte buffer holds with its terminator; the path is converted to code page 936.
std::string installedLine(const std::wstring& path, const FileSum& sum) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(sum.crc));
  return os::to_gbk(path) + '\t' + std::to_string(sum.size) + '\t' + crc + '\n';
}

// Splits on '\n', so a last line with no line break is still read. A '\r' before the break is
// dropped, so CRLF lists parse the same.
std::vector<ListedFile> parseInstalled(const std::string& bytes) {
  std::vector<ListedFile> listed;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ListedFile f;
    f.line = line;
    // "<path>\t<size>\t<crc>": the two last fields, when both are numbers.
    const std::size_t crcTab = line.rfind('\t');
    // A tab at position 0 leaves no room for a size field, and the check also keeps crcTab - 1
    // from wrapping around.
    const std::size_t sizeTab = crcTab == std::string::npos || crcTab == 0 ? std::string::npos : line.rfind('\t', crcTab - 1);
    // The form with sums is taken only when exactly eight characters follow the last tab.
    // Otherwise the whole line is the path, as in lists of the older form.
    if (sizeTab != std::string::npos && line.size() - crcTab - 1 == 8) {
      const auto size = parseNumber<std::uint64_t>(line.substr(sizeTab + 1, crcTab - sizeTab - 1));
      const auto crc = parseNumber<std::uint32_t>(line.substr(crcTab + 1), 16);
      if (size && crc) {
        f.sum = FileSum{*size, *crc};
        // Cuts the line back to the path part only after both numbers parse. For example
        // "a\\b.dll\t1024\t0000abcd" gives the path "a\\b.dll" and the sum {1024, 0xabcd}.
        line.resize(sizeTab);
      }
    }
    f.path = trimText(os::from_gbk(line));
    // A line that trims to an empty path is dropped, whether or not it had sums.
    if (!f.path.empty()) listed.push_back(std::move(f));
  }
  return listed;
}

FileMatch compareFile(const fs::path& place, const FileSum& sum) {
  std::error_code ec;
  // symlink_status does not follow links, so a link at `place` counts as notRegular rather than
  // being compared through.
  const fs::file_status status = fs::symlink_status(place, ec);
  // Checked before `ec`, so a missing file is reported as missing and not as notRegular.
  if (status.type() == fs::file_type::not_found) return FileMatch::missing;
  if (ec || !fs::is_regular_file(status)) return FileMatch::notRegular;
  const std::uintmax_t size = fs::file_size(place, ec);
  if (ec) return FileMatch::notRegular;
  // Comparing sizes first settles most differing files without reading them.
  if (size != sum.size) return FileMatch::differs;
  std::string bytes;
  // The read is capped at kEntryCeiling. A file over the cap counts as differing, and any other
  // failed read counts as notRegular.
  const os::RegularRead read = os::read_regular_file(place, bytes, static_cast<std::size_t>(kEntryCeiling));
  if (read == os::RegularRead::too_large) return FileMatch::differs;
  if (read != os::RegularRead::ok) return FileMatch::notRegular;
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib's crc32 takes a uInt length, so the bytes are fed in chunks of at most 1 GiB.
  for (std::size_t at = 0; at < bytes.size(); at += 1u << 30) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
  }
  // The size is checked again because the file may have changed between file_size and the read.
  return bytes.size() == sum.size && static_cast<std::uint32_t>(crc) == sum.crc ? FileMatch::same : FileMatch::differs;
}

// --- the journal ----------------------------------------------------------

namespace {

// Records: six fields, each ended by a zero byte, then a line break. A path
// never holds a zero byte.
constexpr const char* kMagic = "kestrum-journal 1";
constexpr char kHeader = 'J', kDone = 'X';

// Each kind has its own letter, and kindOf reverses the mapping. A '?' tag is never accepted by
// kindOf, so a journal holding one fails to parse. No letter may be 'J' or 'X', since those mark
// the header and the done record.
char tagOf(Step::Kind kind) {
  switch (kind) {
    case Step::Kind::kept: return 'k';
    case Step::Kind::file: return 'f';
    case Step::Kind::folder: return 'd';
    case Step::Kind::productKey: return 'p';
    case Step::Kind::startupLine: return 's';
    case Step::Kind::demandKey: return 'r';
    case Step::Kind::madeKey: return 'm';
  }
  return '?';
}

std::optional<Step::Kind> kindOf(char tag) {
  switch (tag) {
    case 'k': return Step::Kind::kept;
    case 'f': return Step::Kind::file;
    case 'd': return Step::Kind::folder;
    case 'p': return Step::Kind::productKey;
    case 's': return Step::Kind::startupLine;
    case 'r': return Step::Kind::demandKey;
    case 'm': return Step::Kind::madeKey;
    default: return std::nullopt;
  }
}

// Writes the tag, then a zero byte before each of the five fields, then a closing zero and '\n'.
// For example, a header for "C:/x/" ends "C:/x/\0\0\0\0\n": three empty fields, then the closing
// pair.
void record(std::string& out, char tag, const std::string& a, const std::string& b = {}, const std::string& c = {},
            const std::string& d = {}, const std::string& e = {}) {
  out += tag;
  for (const std::string* f : {&a, &b, &c, &d, &e}) {
    out += '\0';
    out += *f;
  }
  out += '\0';
  out += '\n';
}

// Gives an empty path when the folder cannot be resolved, and the caller treats that as no
// journal.
fs::path journalFile(const std::wstring& folder) {
  const fs::path resolved = resolvedFolder(toPath(withSlash(folder)));
  return resolved.empty() ? fs::path() : resolved / kJournalName;
}

// True when the key was removed or cannot be opened, which counts as already gone.
bool keyGone(const std::wstring& key) {
  return os::RegistryKey::remove(os::RegistryRoot::machine, key) || !os::RegistryKey::open(os::RegistryRoot::machine, key);
}

}  // namespace

// file_ is set before addKeysAbove, so each missing parent of the journal key is written to the
// journal file before the key is created. The InstallPath value names the folder that recovery
// looks in.
bool Journal::open(const std::wstring& folder, const fs::path& resolved) {
  folder_ = folder;
  file_ = resolved / kJournalName;
  if (!addKeysAbove(kJournalKey)) return false;
  auto key = os::RegistryKey::create(os::RegistryRoot::machine, kJournalKey);
  if (!key || !key->set_text(L"InstallPath", folder)) return false;
  return write();
}

bool Journal::write() {
  // An empty file_ is a journal kept in memory only, and writing it always succeeds.
  if (file_.empty()) return true;
  return os::write_file(file_, text(), os::Existing::replace);
}

// When the file cannot be replaced, the step is popped again, so memory never holds a step the
// file lacks.
bool Journal::add(Step step) {
  steps_.push_back(std::move(step));
  if (write()) return true;
  steps_.pop_back();
  return false;
}

bool Journal::addKeysAbove(const std::wstring& path) {
  // Stops at the first failure. The keys recorded before it stay in the journal.
  for (std::wstring& key : missingKeysAbove(path))
    if (!add(Step::made(std::move(key)))) return false;
  return true;
}

std::vector<std::wstring> Journal::madeKeys() const {
  std::vector<std::wstring> keys;
  for (const Step& s : steps_)
    if (s.kind == Step::Kind::madeKey) keys.push_back(s.key);
  return keys;
}

void Journal::dropLast() {
  if (steps_.empty()) return;
  steps_.pop_back();
  // A failed rewrite is ignored here, and the step is already gone from memory.
  write();
}

// The header carries the magic and the folder as UTF-8. Each step stores place, copy, text,
// `before` in decimal and key as UTF-8, and the done record comes last when done_ is set.
std::string Journal::text() const {
  std::string out;
  record(out, kHeader, kMagic, os::to_utf8(folder_));
  for (const Step& s : steps_)
    record(out, tagOf(s.kind), s.place.string(), s.copy.string(), s.text, std::to_string(s.before), os::to_utf8(s.key));
  if (done_) record(out, kDone, "");
  return out;
}

// Any break in the layout makes the whole journal damaged, including a record cut short by a stop
// mid-write. The first record must be the header with the magic, and a text with no records gives
// nothing.
std::optional<Journal> Journal::parse(const std::string& text) {
  Journal j;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    const char tag = text[pos++];
    std::string fields[5];
    for (std::string& f : fields) {
      if (pos >= text.size() || text[pos] != '\0') return std::nullopt;
      // Searching from pos + 1 finds the zero that ends this field, which is also the opening zero
      // of the next field or the closing zero.
      const std::size_t end = text.find('\0', pos + 1);
      if (end == std::string::npos) return std::nullopt;
      f = text.substr(pos + 1, end - pos - 1);
      pos = end;
    }
    // After the fifth field, pos rests on the closing zero, which must be followed by '\n'.
    if (pos + 2 > text.size() || text[pos] != '\0' || text[pos + 1] != '\n') return std::nullopt;
    pos += 2;
    if (first) {
      if (tag != kHeader || fields[0] != kMagic) return std::nullopt;
      j.folder_ = os::from_utf8(fields[1]);
      first = false;
      continue;
    }
    if (tag == kDone) {
      j.done_ = true;
      continue;
    }
    const auto kind = kindOf(tag);
    const auto before = parseNumber<std::int64_t>(fields[3]);
    if (!kind || !before) return std::nullopt;
    // `before` must parse as a signed number, so "-1" (the start-up list was made) is accepted.
    Step step(*kind, fields[0], fields[1]);
    step.text = fields[2];
    step.before = *before;
    step.key = os::from_utf8(fields[4]);
    j.steps_.push_back(std::move(step));
  }
  if (first) return std::nullopt;
  return j;
}

std::vector<std::wstring> Journal::takeBack(std::size_t from) {
  std::vector<std::wstring> stayed;
  std::vector<fs::path> notEmpty;  // the journal itself may be what is left in them
  std::vector<std::wstring> madeKeys;  // the journal's key may be what is left in them
  std::error_code ec;
  // Each step leaves the journal once taken back, so a run stopped midway is
  // finished later without taking a step back twice (a file put back is
  // never taken for the one written in its place).
  while (steps_.size() > from) {
    // A copy is taken because the step is popped at the end of the loop body.
    const Step s = steps_.back();
    switch (s.kind) {
      case Step::Kind::kept:
        // The file moved aside goes back to its place (the file written there
        // went first); a rename that never happened left nothing to do.
        if (!fs::exists(fs::symlink_status(s.copy, ec))) break;
        if (!moveBack(s.copy, s.place))
          stayed.push_back(fromPath(s.place) + L"（原文件保存为 " + fromPath(s.copy.filename()) + L"）");
        break;
      case Step::Kind::file: {
        const fs::file_status st = fs::symlink_status(s.place, ec);
        // Only a non-directory at `place` is removed; a folder standing there is left alone.
        if (!fs::exists(st) || fs::is_directory(st)) break;
        if (!fs::remove(s.place, ec) || ec) stayed.push_back(fromPath(s.place));
        break;
      }
      case Step::Kind::folder:
        // Only when empty: what others put there stays, and with it the folder.
        if (fs::is_directory(fs::symlink_status(s.place, ec)) && !fs::remove(s.place, ec)) notEmpty.push_back(s.place);
        break;
      case Step::Kind::productKey:
        if (!keyGone(kProductKey)) stayed.push_back(std::wstring(L"HKEY_LOCAL_MACHINE\\") + kProductKey);
        break;
      case Step::Kind::startupLine:
        if (!takeBackStartupLine(s.place, s.text, s.before)) stayed.push_back(fromPath(s.place));
        break;
      case Step::Kind::demandKey:
        if (!keyGone(s.key)) stayed.push_back(L"HKEY_LOCAL_MACHINE\\" + s.key);
        break;
      case Step::Kind::madeKey:
        // Only when empty: what others put there stays, and with it the key.
        if (from == 0) madeKeys.push_back(s.key);
        else removeEmptyKeys({s.key});
        break;
    }
    steps_.pop_back();
    // The rewrite follows every step, whether it was taken back or left in `stayed`.
    write();
  }
  if (from == 0) {
    close();
    for (const fs::path& f : notEmpty)
      if (fs::is_directory(fs::symlink_status(f, ec))) fs::remove(f, ec);
    removeEmptyKeys(std::move(madeKeys));
  }
  return stayed;
}

// The done flag is written before any copy is deleted, so a stop partway leaves a journal that
// recovery finishes by calling finish again. Failed deletions are ignored.
void Journal::finish() {
  done_ = true;
  write();  // from here on a stopped run only deletes the kept copies
  std::error_code ec;
  for (const Step& s : steps_)
    if (s.kind == Step::Kind::kept) fs::remove(s.copy, ec);
  close();
}

// The registry record is removed only for a journal backed by a file. The in-memory state is reset
// in every case, so the object can be opened again.
void Journal::close() {
  std::error_code ec;
  if (!file_.empty()) {
    fs::remove(file_, ec);
    os::RegistryKey::remove(os::RegistryRoot::machine, kJournalKey);
  }
  file_.clear();
  steps_.clear();
  done_ = false;
}

namespace {

// Whether a step read back from a journal is one an install of `folder`
// could have taken.
bool stepAllowed(const Step& s, const fs::path& resolved, const std::wstring& folder) {
  // A path counts as inside only when reachInside gives it back unchanged.
  const auto inside = [&](const fs::path& p) { return !p.empty() && reachInside(resolved, p) == p; };
  // With `list`, `p` must be a host's start-up list. Otherwise it must be the host's geometry
  // library or a .shx file directly in its Fonts folder. Host folders are normalized, and `p` is
  // compared as read.
  const auto hostFile = [&](const fs::path& p, bool list) {
    for (const AcadProductEntry& product : state().products) {
      const fs::path host = toPath(withSlash(trimText(product.hostFolder))).lexically_normal();
      if (list ? p == host / kStartupList
               : (p == host / toPath(kGeometryLibrary) ||
                  (p.parent_path() == host / "Fonts" && p.extension() == ".shx")))
        return true;
    }
    return false;
  };
  switch (s.kind) {
    case Step::Kind::kept:
      // rfind with position 0 tests that the copy's name begins with kKeptPrefix.
      return inside(s.place) && s.copy.parent_path() == s.place.parent_path() &&
             s.copy.filename().string().rfind(kKeptPrefix, 0) == 0;
    case Step::Kind::file:
      return inside(s.place) || hostFile(s.place, false);
    case Step::Kind::folder: {
      // Folders below the install folder, the host's Fonts folder, and the
      // install folder with the parents the wizard made for it.
      const fs::path base = toPath(withSlash(folder)).lexically_normal().parent_path();
      for (fs::path up = base; !up.empty(); up = up.parent_path()) {
        if (s.place == up) return true;
        if (up == up.parent_path()) break;
      }
      for (const AcadProductEntry& product : state().products)
        if (s.place == toPath(withSlash(trimText(product.hostFolder))).lexically_normal() / "Fonts") return true;
      return inside(s.place);
    }
    case Step::Kind::productKey:
      return true;
    case Step::Kind::startupLine:
      return hostFile(s.place, true);
    case Step::Kind::demandKey:
      for (const AcadProductEntry& product : state().products)
        if (s.key == product.productKeyPath + L"\\Applications\\" + kDemandLoadName) return true;
      return false;
    case Step::Kind::madeKey: {
      // Keys above the journal's, the product key or a demand-load key.
      const auto above = [&](const std::wstring& path) {
        // A strict prefix that ends at a backslash: "SOFTWARE\\A" is above "SOFTWARE\\A\\B" but
        // not above "SOFTWARE\\AB".
        return path.size() > s.key.size() && path.compare(0, s.key.size(), s.key) == 0 && path[s.key.size()] == L'\\';
      };
      if (s.key.empty()) return false;
      if (above(kJournalKey) || above(kProductKey)) return true;
      for (const AcadProductEntry& product : state().products)
        if (above(product.productKeyPath + L"\\Applications\\" + kDemandLoadName)) return true;
      return false;
    }
  }
  return false;
}

}  // namespace

// Returns with found unset when no journal key exists, or when the key names a folder without a
// journal file. In the second case the key is removed.
Recovery recoverInterruptedInstall() {
  Recovery r;
  auto key = os::RegistryKey::open(os::RegistryRoot::machine, kJournalKey);
  if (!key) return r;
  const std::wstring folder = withSlash(trimText(key->get_text(L"InstallPath").value_or(L"")));
  const fs::path file = folder.empty() ? fs::path() : journalFile(folder);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(fs::symlink_status(file, ec))) {
    // The journal was closed; only the registry's record of it stayed.
    os::RegistryKey::remove(os::RegistryRoot::machine, kJournalKey);
    return r;
  }
  r.found = true;
  r.folder = folder;
  std::string bytes;
  std::optional<Journal> journal;
  if (os::read_regular_file(file, bytes, static_cast<std::size_t>(kEntryCeiling)) == os::RegularRead::ok)
    journal = Journal::parse(bytes);
  // The journal must name the same folder as the registry, after trimming. Otherwise its file is
  // reported in `stayed` and left in place, and only the registry key goes.
  if (!journal || trimText(journal->folder_) != trimText(folder)) {
    // Unreadable: nothing is taken back on its word; it stays for a person.
    r.stayed.push_back(fromPath(file));
    os::RegistryKey::remove(os::RegistryRoot::machine, kJournalKey);
    return r;
  }
  // parse leaves file_ empty, so it is set here for the rewrites, finish and close to act on the
  // found file.
  journal->file_ = file;
  const fs::path resolved = resolvedFolder(toPath(folder));
  if (journal->done_) {
    r.finished = true;
    journal->finish();
    return r;
  }
  // Steps this install could not have taken are not taken back: named.
  std::vector<Step> allowed;
  for (const Step& s : journal->steps_) {
    if (stepAllowed(s, resolved, folder))
      allowed.push_back(s);
    else
      r.stayed.push_back(s.kind == Step::Kind::demandKey || s.kind == Step::Kind::madeKey ? s.key
                                                                                        : fromPath(s.place));
  }
  // Disallowed steps are dropped from the journal before takeBack, so they are neither undone nor
  // written back.
  journal->steps_ = std::move(allowed);
  for (std::wstring& s : journal->takeBack()) r.stayed.push_back(std::move(s));
  return r;
}

}  // namespace kestrum
