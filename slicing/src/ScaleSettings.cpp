// Reading and writing ScalePara.xml through the base library's XML nodes. A
// file that is no regular file is neither read nor written; one that does
// not read as XML is kept aside before the writer replaces it. Writes take
// the file's lock and change only the values given.
#include "PathText.h"
#include "ScaleSettings.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <optional>
#include <string>

#include "BridgeHandles.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"
#include "os/dynamic_library.h"
#include "os/file.h"
#include "os/file_lock.h"

namespace skarnet {

namespace {

const wchar_t kScaleAttribute[] = L"drawingScale";
const wchar_t kRowsElement[] = L"tablelines";
const wchar_t kFailure[] = L"缺少文件或者文件错误,将使用默认值";
// Smallest scale the file holds.
constexpr double kMinStoredScale = 0.001;

std::filesystem::path& folderOverride() {
  static std::filesystem::path folder;
  return folder;
}

// A positive integer: optional sign and decimal digits, blanks around.
std::optional<int> positiveInteger(const std::wstring& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::iswspace(static_cast<wint_t>(text[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(text[e - 1]))) --e;
  std::size_t i = b;
  bool negative = false;
  if (i < e && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  if (i == e) return std::nullopt;
  long long v = 0;
  for (; i < e; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    v = v * 10 + (text[i] - L'0');
    if (v > kMaxSetting) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < 1) return std::nullopt;
  return static_cast<int>(v);
}

// A positive scale: a positive integer as above, or a decimal number
// (digits with a point, an exponent) from kMinStoredScale to kMaxSetting.
std::optional<double> positiveScale(const std::wstring& text) {
  if (auto whole = positiveInteger(text)) return *whole;
  std::size_t b = 0, e = text.size();
  while (b < e && std::iswspace(static_cast<wint_t>(text[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(text[e - 1]))) --e;
  std::string narrow;
  for (std::size_t i = b; i < e; ++i) {
    const wchar_t c = text[i];
    if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'e' || c == L'E' || c == L'+' || c == L'-'))
      return std::nullopt;
    narrow += static_cast<char>(c);
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), v);
  if (ec != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
  if (!(v >= kMinStoredScale && v <= kMaxSetting)) return std::nullopt;
  return v;
}

XmlNode* rowsNode(XmlNode& root) {
  for (XmlNode& child : root.children)
    if (child.name == kRowsElement) return &child;
  return nullptr;
}

XmlNode defaultDocument(double scale, int rows) {
  XmlNode root(L"ScalePara");
  root.SetProperty(kScaleAttribute, scaleText(scale));
  XmlNode lines(kRowsElement);
  lines.text = std::to_wstring(rows);
  root.children.push_back(lines);
  return root;
}

// The file as a store's file: a damaged one kept aside is told in a message.
os::StoreFile scaleFile() {
  return os::StoreFile(scaleSettingsPath(), "scale settings file", std::size_t(1) << 20,
                       [](os::StoreFile::Event event, const std::filesystem::path&,
                          const std::filesystem::path& kept) {
                         if (event == os::StoreFile::Event::kept_aside)
                           showMessage(L"ScalePara.xml 无法读取，原文件已保留为 " + pathText(kept) +
                                           L"，将写入新文件",
                                       L"提示");
                       });
}

}  // namespace

std::filesystem::path scaleSettingsPath() {
  std::filesystem::path folder = folderOverride();
  if (folder.empty())
    folder = os::library_path_of(reinterpret_cast<const void*>(&scaleSettingsPath)).parent_path();
  return folder / "ScalePara.xml";
}

void setScaleSettingsFolder(const std::filesystem::path& folder) { folderOverride() = folder; }

std::wstring scaleText(double scale) {
  if (scale == std::floor(scale) && std::fabs(scale) <= kMaxSetting)
    return std::to_wstring(static_cast<long long>(scale));
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, scale);
  return std::wstring(buffer, ec == std::errc() ? end : buffer);
}

void readScaleSettings(int& rows, double& scale) {
  rows = kDefaultRows;
  scale = kDefaultScale;
  os::StoreFile file = scaleFile();
  const os::StoreFile::State state = file.look();
  if (state == os::StoreFile::State::missing) {
    // Told like any other failure; the defaults then go into a new file.
    showMessage(kFailure, L"错误");
    // Made unless another run made it meanwhile.
    const os::FileLock lock(file.path().string() + ".lock");
    if (lock.locked() && file.look() == os::StoreFile::State::missing && file.prepare_write())
      defaultDocument(scale, rows).Save(pathText(file.path()));
    return;
  }
  XmlNode root;
  if (state == os::StoreFile::State::refused || !root.ReadFile(pathText(file.path())) ||
      !root.HasProperty(kScaleAttribute)) {
    showMessage(kFailure, L"错误");
    return;
  }
  auto s = positiveScale(root.GetProperty(std::wstring(kScaleAttribute)));
  if (!s) {
    showMessage(kFailure, L"错误");
    return;
  }
  scale = *s;
  if (XmlNode* lines = rowsNode(root)) {
    auto r = positiveInteger(lines->text);
    if (!r) {
      showMessage(kFailure, L"错误");
      return;
    }
    rows = *r;
  }
}

bool changeScaleSettings(std::optional<double> scale, std::optional<int> rows) {
  os::StoreFile file = scaleFile();
  const std::wstring path = pathText(file.path());
  // Other runs of the host write the same file: under its lock the values
  // go into what the file holds now.
  const os::FileLock lock(file.path().string() + ".lock");
  XmlNode root;
  // A document of another kind is written back with the values added:
  // nothing of it is lost. One that does not read is kept aside.
  if (lock.locked() && file.look() == os::StoreFile::State::readable && !root.ReadFile(path)) file.damaged();
  if (root.name.empty()) root = defaultDocument(scale.value_or(kDefaultScale), rows.value_or(kDefaultRows));
  if (scale) root.SetProperty(kScaleAttribute, scaleText(*scale));
  if (rows) {
    XmlNode* lines = rowsNode(root);
    if (!lines) {
      root.children.emplace_back(kRowsElement);
      lines = &root.children.back();
    }
    lines->text = std::to_wstring(*rows);
  }
  if (!lock.locked() || !file.prepare_write() || !root.Save(path)) {
    showMessage(kFailure, L"错误");
    return false;
  }
  return true;
}

bool writeScaleSettings(double scale, int rows) { return changeScaleSettings(scale, rows); }

void readScaleSettings(int& rows, int& scale) {
  double real = kDefaultScale;
  readScaleSettings(rows, real);
  if (real == std::floor(real)) {
    scale = static_cast<int>(real);
    return;
  }
  showMessage(kFailure, L"错误");
  scale = kDefaultScale;
}

bool writeScaleSettings(int scale, int rows) { return writeScaleSettings(static_cast<double>(scale), rows); }

}  // namespace skarnet
