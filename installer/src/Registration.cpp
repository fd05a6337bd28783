// Host registration: release 15's start-up list and geometry library, the
// demand-load keys of later releases, and their removal.
#include "Registration.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <system_error>
#include <vector>

#include "Journal.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/registry.h"

namespace kestrum {

namespace {

// The lines of a start-up list file (GBK bytes, without line breaks).
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

// What becomes of a line of a list file when lines are taken out of it.
enum class LineFate { keep, drop, leaveOut };

// The lines of `bytes` that `fate` keeps, each with its own line end; `fate`
// sees a line without its end. `dropped` tells whether a line was dropped
// (lines left out do not count).
template <class Fate>
std::string linesKept(const std::string& bytes, bool& dropped, Fate fate) {
  std::string kept;
  dropped = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    switch (fate(line)) {
      case LineFate::keep:
        kept += bytes.substr(pos, next - pos);
        break;
      case LineFate::drop:
        dropped = true;
        break;
      case LineFate::leaveOut:
        break;
    }
    pos = next;
  }
  return kept;
}

std::wstring lowered(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

bool endsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::wstring releaseFolder(const std::wstring& installFolder, const AcadProductEntry& product) {
  return installFolder + L"R" + intToText(textToInt(product.releaseText)) + L".x/";
}

// The host's start-up list holds a line per application: a few kilobytes.
constexpr std::size_t kMaxStartupListBytes = std::size_t(16) << 20;

// Release 15: the geometry library beside the host, then the start-up line.
bool registerStartupList(const std::wstring& installFolder, const AcadProductEntry& product,
                         const std::wstring& bridge, const std::filesystem::path& host, Journal& journal) {
  if (product.releaseText.size() == 2) {
    const std::wstring source = releaseFolder(installFolder, product) + kGeometryLibrary;
    if (!os::file_exists(toPath(source))) return false;
    const std::filesystem::path copy = host / toPath(kGeometryLibrary);
    if (!os::file_exists(copy)) {
      auto bytes = os::read_file(toPath(source));
      if (!bytes || !journal.add({Step::Kind::file, copy}) ||
          !os::write_file(copy, *bytes, os::Existing::replace))
        return false;
    }
  }
  const std::filesystem::path list = host / kStartupList;
  // The list is in code page 936, as the host and the uninstaller read it.
  const std::string line = os::to_gbk(bridge);
  std::string bytes;
  const bool existed = os::file_exists(list);
  if (existed) {
    // A list that is no regular file (a FIFO, a device) or beyond any real
    // list's size is neither read nor replaced: this host is not registered.
    if (os::read_regular_file(list, bytes, kMaxStartupListBytes) != os::RegularRead::ok) return false;
    for (const std::string& l : splitLines(bytes))
      if (l == line) return true;
  }
  const std::string after = withLineAppended(bytes, line);
  Step step{Step::Kind::startupLine, list};
  step.text = after.substr(bytes.size());
  step.before = existed ? static_cast<std::int64_t>(bytes.size()) : -1;
  return journal.add(std::move(step)) && os::write_file(list, after, os::Existing::replace);
}

// Takes the bridge lines out of a release-15 host's start-up list; false
// when they stayed.
bool unregisterStartupList(const AcadProductEntry& product) {
  const auto host = hostFolder(product);
  if (!host) return true;
  const std::filesystem::path list = *host / kStartupList;
  if (!os::file_exists(list)) return true;
  // A list that cannot be read is left as it is: rewriting it from nothing
  // would drop the host's other applications.
  std::string bytes;
  if (os::read_regular_file(list, bytes, kMaxStartupListBytes) != os::RegularRead::ok) return true;
  const auto kept = withoutBridgeLines(bytes);
  return !kept || os::write_file(list, *kept, os::Existing::replace);
}

}  // namespace

std::wstring bridgePath(const std::wstring& installFolder, const AcadProductEntry& product) {
  return releaseFolder(installFolder, product) + kBridgeFile;
}

std::optional<std::filesystem::path> hostFolder(const AcadProductEntry& product) {
  const std::wstring text = trimText(product.hostFolder);
  for (wchar_t c : text)
    if (c == 0xFFFD || c < 0x20 || c == 0x7F) return std::nullopt;
  const std::filesystem::path host = toPath(withSlash(text)).lexically_normal();
  std::error_code ec;
  if (text.empty() || !host.is_absolute() || !std::filesystem::is_directory(host, ec)) return std::nullopt;
  return host;
}

bool registerBridge(const std::wstring& installFolder, const AcadProductEntry& product, Journal* journal) {
  Journal local;
  Journal& j = journal ? *journal : local;
  const std::wstring bridge = bridgePath(installFolder, product);
  if (!os::file_exists(toPath(bridge))) return false;
  const auto host = hostFolder(product);
  if (!host) return false;
  if (textToInt(product.releaseText) == 15) return registerStartupList(installFolder, product, bridge, *host, j);
  const std::wstring keyPath = product.productKeyPath + L"\\Applications\\" + kDemandLoadName;
  if (!j.addKeysAbove(keyPath) || !j.add(Step::demand(keyPath))) return false;
  auto key = os::RegistryKey::create(os::RegistryRoot::machine, keyPath);
  if (!key) return false;
  return key->set_number(L"LOADCTRLS", 2) && key->set_text(L"LOADER", bridge) &&
         key->set_text(L"DESCRIPTION", kDemandLoadDescription);
}

bool takeBackStartupLine(const std::filesystem::path& list, const std::string& appended, std::int64_t before) {
  std::string bytes;
  const os::RegularRead read = os::read_regular_file(list, bytes, kMaxStartupListBytes);
  if (read == os::RegularRead::missing) return true;
  if (read != os::RegularRead::ok) return false;
  // Unchanged since the line was added: the list as it was.
  const bool unchanged = bytes.size() >= appended.size() &&
                         bytes.compare(bytes.size() - appended.size(), appended.size(), appended) == 0 &&
                         static_cast<std::int64_t>(bytes.size() - appended.size()) == std::max<std::int64_t>(before, 0);
  if (unchanged) {
    if (before < 0) {
      std::error_code ec;
      return std::filesystem::remove(list, ec) && !ec;
    }
    return os::write_file(list, std::string_view(bytes).substr(0, static_cast<std::size_t>(before)),
                          os::Existing::replace);
  }
  // Changed by another program since: only the line goes.
  std::string line = appended;
  while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.erase(line.begin());
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  bool dropped = false;
  const std::string kept = linesKept(bytes, dropped, [&](const std::string& l) {
    return l == line ? LineFate::drop : LineFate::keep;
  });
  return !dropped || os::write_file(list, kept, os::Existing::replace);
}

std::optional<std::string> withoutBridgeLines(const std::string& bytes) {
  const std::wstring bridgeTail = lowered(kBridgeFile);
  bool dropped = false;
  std::string kept = linesKept(bytes, dropped, [&](const std::string& line) {
    const std::wstring test = lowered(trimText(os::from_gbk(line)));
    if (test.empty()) return LineFate::leaveOut;
    return endsWith(test, bridgeTail) ? LineFate::drop : LineFate::keep;
  });
  if (!dropped) return std::nullopt;
  return kept;
}

std::string withLineAppended(const std::string& bytes, const std::string& line) {
  const std::size_t firstBreak = bytes.find('\n');
  const bool crlf = firstBreak != std::string::npos && firstBreak > 0 && bytes[firstBreak - 1] == '\r';
  const std::string eol = crlf ? "\r\n" : "\n";
  std::string out = bytes;
  if (!out.empty() && out.back() != '\n') out += eol;  // the last line keeps its text
  out += line;
  out += eol;
  return out;
}

std::vector<std::wstring> unregisterBridge() {
  std::vector<std::wstring> stayed;
  for (const AcadProductEntry& product : state().products) {
    bool ok = true;
    if (textToInt(product.releaseText) == 15) {
      ok = unregisterStartupList(product);
    } else {
      const std::wstring key = product.productKeyPath + L"\\Applications\\" + kDemandLoadName;
      ok = os::RegistryKey::remove(os::RegistryRoot::machine, key) ||
           !os::RegistryKey::open(os::RegistryRoot::machine, key);
    }
    if (!ok) stayed.push_back(product.productName);
  }
  return stayed;
}

}  // namespace kestrum
