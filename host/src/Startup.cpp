/*
 * Finds the applications a host release loads at start-up from the machine registry and a start-up
 * list file. findProduct matches release keys by their major number and hands the first product
 * key it finds to productAt, which reads that product's host folder. startupApplications then
 * chooses by release: 15 reads the list file in that folder, any other release the demand-load
 * keys under the product key.
 */
#include "Startup.h"

#include <cwctype>

#include "os/codepage.h"
#include "os/file.h"
#include "os/registry.h"

namespace qbhost {

namespace {

std::wstring trimWide(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(s[b])) ++b;
  while (e > b && std::iswspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The major number of a release key name "R<digits>[.<digits>]"; -1 otherwise.
int majorOf(const std::wstring& name) {
  // Trimmed first, so " R16.2 " still gives 16; "R16x" and a bare "R" give -1, and "R16." gives 16
  // because its empty minor part passes the digit loop.
  const std::wstring n = trimWide(name);
  if (n.size() < 2 || (n[0] != L'R' && n[0] != L'r')) return -1;
  int major = 0;
  std::size_t i = 1;
  for (; i < n.size() && std::iswdigit(n[i]); ++i) major = major * 10 + (n[i] - L'0');
  // No digit followed the letter.
  if (i == 1) return -1;
  if (i < n.size()) {
    if (n[i] != L'.') return -1;
    for (++i; i < n.size(); ++i)
      if (!std::iswdigit(n[i])) return -1;
  }
  return major;
}

}  // namespace

std::filesystem::path widePath(const std::wstring& text) {
  return std::filesystem::path(os::to_utf8(text));
}

HostProduct productAt(const std::wstring& keyPath) {
  HostProduct product;
  auto key = os::RegistryKey::open(os::RegistryRoot::machine, keyPath);
  if (!key) return product;
  product.keyPath = keyPath;
  if (auto location = key->get_text(L"AcadLocation")) product.hostFolder = widePath(trimWide(*location));
  return product;
}

HostProduct findProduct(int release) {
  auto root = os::RegistryKey::open(os::RegistryRoot::machine, kHostRootKey);
  if (!root) return {};
  for (const std::wstring& releaseName : root->subkeys()) {
    if (majorOf(releaseName) != release) continue;
    auto releaseKey = root->open_subkey(releaseName);
    if (!releaseKey) continue;
    // Returns on the first product key. A matching release with no product keys falls through to
    // the next matching release.
    for (const std::wstring& productName : releaseKey->subkeys())
      return productAt(std::wstring(kHostRootKey) + L"\\" + releaseName + L"\\" + productName);
  }
  return {};
}

std::vector<std::filesystem::path> readStartupList(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  auto bytes = os::read_file(file);
  if (!bytes) return out;
  std::size_t pos = 0;
  while (pos < bytes->size()) {
    // Lines end at '\n' only; a '\r' before it is dropped by trimWide, since iswspace counts it.
    std::size_t end = bytes->find('\n', pos);
    if (end == std::string::npos) end = bytes->size();
    const std::wstring line = trimWide(os::from_gbk(bytes->substr(pos, end - pos)));
    // When the last line has no '\n', end equals size, so pos passes it and the loop ends.
    pos = end + 1;
    if (!line.empty()) out.push_back(widePath(line));
  }
  return out;
}

std::vector<std::filesystem::path> demandLoadApplications(const std::wstring& productKey) {
  std::vector<std::filesystem::path> out;
  auto apps = os::RegistryKey::open(os::RegistryRoot::machine, productKey + L"\\Applications");
  if (!apps) return out;
  for (const std::wstring& name : apps->subkeys()) {
    auto app = apps->open_subkey(name);
    if (!app) continue;
    auto flags = app->get_number(L"LOADCTRLS");
    auto loader = app->get_text(L"LOADER");
    // LOADCTRLS 14 has bit 2 set and is taken; 1 does not. A blank loader is skipped.
    if (flags && (*flags & 2) && loader && !trimWide(*loader).empty())
      out.push_back(widePath(trimWide(*loader)));
  }
  return out;
}

std::vector<std::filesystem::path> startupApplications(int release, const HostProduct& product) {
  if (release == 15) {
    if (product.hostFolder.empty()) return {};
    return readStartupList(product.hostFolder / kStartupListFile);
  }
  if (product.keyPath.empty()) return {};
  return demandLoadApplications(product.keyPath);
}

}  // namespace qbhost
