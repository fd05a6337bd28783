// Host registration: release 15's start-up list and geometry library, the
// demand-load keys of later releases, and their removal.
#include "Registration.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <system_error>
#include <vector>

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

// Release 15: the geometry library beside the host, then the start-up line.
bool registerStartupList(const std::wstring& installFolder, const AcadProductEntry& product,
                         const std::wstring& bridge) {
  std::wstring host = trimText(product.hostFolder);
  if (host.empty()) return false;
  host = withSlash(host);
  if (product.releaseText.size() == 2) {
    const std::wstring source = releaseFolder(installFolder, product) + kGeometryLibrary;
    if (!os::file_exists(toPath(source))) return false;
    const std::filesystem::path copy = toPath(host + kGeometryLibrary);
    std::error_code ec;
    if (!os::file_exists(copy)) std::filesystem::copy_file(toPath(source), copy, ec);
  }
  const std::filesystem::path list = toPath(host) / kStartupList;
  // The list is in code page 936, as the host and the uninstaller read it.
  const std::string line = os::to_gbk(bridge);
  if (os::file_exists(list)) {
    auto bytes = os::read_file(list);
    if (!bytes) return false;
    for (const std::string& l : splitLines(*bytes))
      if (l == line) return true;
  }
  std::ofstream out(list, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << '\n' << line;
  out.close();
  return !out.fail();
}

// Takes the bridge lines out of a release-15 host's start-up list.
void unregisterStartupList(const AcadProductEntry& product) {
  std::wstring host = trimText(product.hostFolder);
  if (host.empty()) return;
  const std::filesystem::path list = toPath(withSlash(host)) / kStartupList;
  if (!os::file_exists(list)) return;
  // A list that cannot be read is left as it is: rewriting it from nothing
  // would drop the host's other applications.
  auto bytes = os::read_file(list);
  if (!bytes) return;
  const std::wstring bridgeTail = lowered(kBridgeFile);
  std::vector<std::string> kept;
  bool dropped = false;
  for (const std::string& line : splitLines(*bytes)) {
    const std::wstring test = lowered(trimText(os::from_gbk(line)));
    if (test.empty()) continue;
    if (endsWith(test, bridgeTail)) {
      dropped = true;
      continue;
    }
    kept.push_back(line);
  }
  if (!dropped) return;
  std::string text;
  for (const std::string& line : kept) text += line + "\n";
  os::write_file(list, text);
}

}  // namespace

std::wstring bridgePath(const std::wstring& installFolder, const AcadProductEntry& product) {
  return releaseFolder(installFolder, product) + kBridgeFile;
}

bool registerBridge(const std::wstring& installFolder, const AcadProductEntry& product) {
  const std::wstring bridge = bridgePath(installFolder, product);
  if (!os::file_exists(toPath(bridge))) return false;
  if (textToInt(product.releaseText) == 15) return registerStartupList(installFolder, product, bridge);
  auto key = os::RegistryKey::create(os::RegistryRoot::machine,
                                     product.productKeyPath + L"\\Applications\\" + kDemandLoadName);
  if (!key) return false;
  const bool ok = key->set_number(L"LOADCTRLS", 2) && key->set_text(L"LOADER", bridge) &&
                  key->set_text(L"DESCRIPTION", kDemandLoadDescription);
  return ok;
}

void unregisterBridge() {
  for (const AcadProductEntry& product : state().products) {
    if (textToInt(product.releaseText) == 15)
      unregisterStartupList(product);
    else
      os::RegistryKey::remove(os::RegistryRoot::machine,
                              product.productKeyPath + L"\\Applications\\" + kDemandLoadName);
  }
}

}  // namespace kestrum
