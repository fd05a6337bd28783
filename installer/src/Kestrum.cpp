// The installer's shared state, host discovery and product registry key.
#include "Kestrum.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "os/codepage.h"
#include "os/registry.h"
#include "os/shell_folder.h"

namespace kestrum {

namespace {

// A release key name: blanks, then R and a real number up to the end.
std::optional<double> releaseNumber(const std::wstring& name) {
  // The name is checked by hand rather than left to wcstod, so only a full match counts: leading
  // blanks, an 'R', an optional sign, digits with an optional fraction, and an optional exponent,
  // with nothing after. " R16.2" gives 16.2, while "R16.2x" and "R" give nothing.
  std::size_t i = 0;
  while (i < name.size() && std::iswspace(name[i])) ++i;
  if (i >= name.size() || name[i] != L'R') return std::nullopt;
  const std::wstring rest = name.substr(i + 1);
  std::size_t k = 0;
  if (k < rest.size() && (rest[k] == L'+' || rest[k] == L'-')) ++k;
  std::size_t digits = 0;
  while (k < rest.size() && std::iswdigit(rest[k])) ++k, ++digits;
  if (k < rest.size() && rest[k] == L'.') {
    ++k;
    while (k < rest.size() && std::iswdigit(rest[k])) ++k, ++digits;
  }
  // At least one digit is needed, before or after the point, so "R." and "R-" are refused while
  // "R.5" and "R5." pass.
  if (digits == 0) return std::nullopt;
  // An exponent needs at least one digit, optionally signed; "R1e" is refused rather than read as
  // 1.
  if (k < rest.size() && (rest[k] == L'e' || rest[k] == L'E')) {
    std::size_t e = k + 1;
    if (e < rest.size() && (rest[e] == L'+' || rest[e] == L'-')) ++e;
    std::size_t expDigits = 0;
    while (e < rest.size() && std::iswdigit(rest[e])) ++e, ++expDigits;
    if (expDigits == 0) return std::nullopt;
    k = e;
  }
  // Any character left over is refused, a trailing blank included.
  if (k != rest.size()) return std::nullopt;
  // The whole of rest has passed the checks, so wcstod consumes all of it and its end pointer is
  // not needed.
  return std::wcstod(rest.c_str(), nullptr);
}

}  // namespace

// A function-local static: it is built on the first call and every caller then shares it for the
// rest of the process.
KestrumState& state() {
  static KestrumState s;
  return s;
}

// Only the discovered and chosen fields are cleared; exeFolder, the two pauses and the fileWritten
// callback keep their values.
void resetState() {
  KestrumState& s = state();
  s.products.clear();
  s.installedPath.clear();
  s.installedVersion.clear();
  s.installFolder.clear();
  s.installBusy = false;
  s.uninstallBusy = false;
}

std::wstring trimText(std::wstring_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::iswspace(text[b])) ++b;
  while (e > b && std::iswspace(text[e - 1])) --e;
  return std::wstring(text.substr(b, e - b));
}

// Only '/' counts as a final separator, so a text ending in '\' still gets '/' appended.
std::wstring withSlash(std::wstring text) {
  if (!text.empty() && text.back() != L'/') text += L'/';
  return text;
}

std::filesystem::path toPath(const std::wstring& text) { return std::filesystem::path(os::to_utf8(text)); }

std::wstring fromPath(const std::filesystem::path& path) { return os::from_utf8(path.string()); }

// "%f" always writes six decimals and a point, so the zeros are stripped first and then the point:
// 16.2 goes "16.200000" to "16.2", and 15.0 goes "15.000000" to "15." to "15". 400 bytes holds the
// widest "%f" text of any double.
std::wstring formatReleaseNumber(double number) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", number);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return os::from_utf8(text);
}

// The result is clamped because long may be wider than int: "99999999999" gives 2147483647 where
// long is 64-bit.
int textToInt(const std::wstring& text) {
  const long value = std::wcstol(text.c_str(), nullptr, 10);
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(value);
}

std::wstring intToText(int number) { return std::to_wstring(number); }

// A product is listed only when its key lies under a release key that releaseNumber accepts and
// holds both ProductName and AcadLocation text values; any key that fails to open is skipped.
bool discoverAcadProducts() {
  KestrumState& s = state();
  // Cleared first so that a repeated discovery does not list products twice.
  s.products.clear();
  auto root = os::RegistryKey::open(os::RegistryRoot::machine, kAcadRootKey);
  if (!root) return false;
  for (const std::wstring& releaseName : root->subkeys()) {
    const auto number = releaseNumber(releaseName);
    if (!number) continue;
    // The release text is normalised, so "R16.20" becomes "16.2".
    const std::wstring releaseText = formatReleaseNumber(*number);
    const std::wstring releasePath = std::wstring(kAcadRootKey) + L"\\" + releaseName;
    auto release = os::RegistryKey::open(os::RegistryRoot::machine, releasePath);
    if (!release) continue;
    for (const std::wstring& productName : release->subkeys()) {
      const std::wstring productPath = releasePath + L"\\" + productName;
      auto product = os::RegistryKey::open(os::RegistryRoot::machine, productPath);
      if (!product) continue;
      auto name = product->get_text(L"ProductName");
      if (!name) continue;
      auto location = product->get_text(L"AcadLocation");
      if (!location) continue;
      s.products.push_back({*name, releaseText, withSlash(trimText(*location)), productPath});
    }
  }
  // True even when no product was found, so callers check products.empty() separately.
  return true;
}

std::wstring readInstallInfo() {
  KestrumState& s = state();
  // Cleared first so that a missing key or value leaves both fields empty rather than stale;
  // Version is read only when InstallPath exists.
  s.installedPath.clear();
  s.installedVersion.clear();
  if (auto key = os::RegistryKey::open(os::RegistryRoot::machine, kProductKey)) {
    if (auto path = key->get_text(L"InstallPath")) {
      s.installedPath = trimText(*path);
      if (auto version = key->get_text(L"Version")) s.installedVersion = *version;
    }
  }
  return s.installedPath;
}

bool writeInstallInfo(const std::wstring& installFolder) {
  auto key = os::RegistryKey::create(os::RegistryRoot::machine, kProductKey);
  if (!key) return false;
  // Both writes run before the results are combined, so a failed path write does not skip the
  // version.
  const bool path = key->set_text(L"InstallPath", installFolder);
  const bool version = key->set_text(L"Version", kInstallerVersion);
  return path && version;
}

// Later choices override earlier ones: the fixed folder, then Program Files under the shell root
// when there is one, then a non-blank registered InstallPath. The result ends in '/'.
std::wstring defaultInstallFolder() {
  // The program-files folder of this system is "Program Files" under the
  // shell root.
  std::wstring folder = L"/opt/qbKestrum/";
  const std::filesystem::path root = os::shell_root();
  if (!root.empty()) folder = withSlash(trimText(fromPath(root / "Program Files"))) + L"qbKestrum/";
  if (auto key = os::RegistryKey::open(os::RegistryRoot::machine, kProductKey)) {
    if (auto path = key->get_text(L"InstallPath"); path && !trimText(*path).empty())
      folder = withSlash(trimText(*path));
  }
  return folder;
}

// Only the prefixes ending before a '\' are checked, shallowest first, never path itself: "A\B\C"
// checks "A" and "A\B". This has to run before path is created, because afterwards every prefix
// exists.
std::vector<std::wstring> missingKeysAbove(const std::wstring& path) {
  std::vector<std::wstring> missing;
  for (std::size_t slash = path.find(L'\\'); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1)) {
    const std::wstring above = path.substr(0, slash);
    if (!above.empty() && !os::RegistryKey::open(os::RegistryRoot::machine, above)) missing.push_back(above);
  }
  return missing;
}

void removeEmptyKeys(std::vector<std::wstring> keys) {
  // The deepest first: a key below another goes before it.
  const auto depth = [](const std::wstring& key) { return std::count(key.begin(), key.end(), L'\\'); };
  // A higher backslash count sorts first, so "A\B" is tried before "A" and removing it can empty
  // "A" within the same pass; stable_sort keeps the given order among keys of equal depth.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
  for (const std::wstring& path : keys) {
    const auto key = os::RegistryKey::open(os::RegistryRoot::machine, path);
    if (key && key->subkeys().empty() && key->values().empty())
      os::RegistryKey::remove(os::RegistryRoot::machine, path);
  }
}

bool rememberMadeKeys(const std::vector<std::wstring>& keys) {
  if (keys.empty()) return true;
  const auto made = os::RegistryKey::create(os::RegistryRoot::machine, std::wstring(kProductKey) + L"\\" + kMadeKeysName);
  if (!made) return false;
  bool ok = true;
  // Each key becomes a value name with empty text, so a duplicate key only overwrites the same
  // value. set_text comes before && so every key is tried even after a failure.
  for (const std::wstring& key : keys) ok = made->set_text(key, L"") && ok;
  return ok;
}

std::vector<std::wstring> rememberedMadeKeys() {
  std::vector<std::wstring> keys;
  if (const auto made = os::RegistryKey::open(os::RegistryRoot::machine, std::wstring(kProductKey) + L"\\" + kMadeKeysName))
    for (const os::RegistryValue& value : made->values())
      if (!value.name.empty()) keys.push_back(value.name);
  return keys;
}

}  // namespace kestrum
