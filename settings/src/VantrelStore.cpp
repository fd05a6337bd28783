#include "VantrelStore.h"

#include <algorithm>
#include <filesystem>

#include <morvask/TextFunctions.h>
#include <os/codepage.h>
#include <os/dynamic_library.h>
#include <os/file.h>
#include <os/notice.h>

namespace vantrel {

namespace {

// Lives from the library's load to its unload; callers keep its address.
XmlNode g_settings;

const char kSettingsFileName[] = "Vantrel.xml";

// Characters removed from layer names typed in the dialog.
const std::wstring kLayerStrippedChars = L",#@$ %^&*()?/.'\"+-{}[];";

// The file as a store's file: no FIFO, device or folder is read or written.
os::StoreFile settingsFile(const std::wstring& path) {
  return os::StoreFile(std::filesystem::path(os::to_utf8(path)), "drawing settings file");
}

}  // namespace

XmlNode& SettingsNode() { return g_settings; }

std::wstring SettingsFilePath() {
  std::filesystem::path library = os::library_path_of(&SettingsFilePath);
  std::filesystem::path file = library.parent_path() / kSettingsFileName;
  return os::from_utf8(file.string());
}

void LoadIfEmpty(XmlNode& node, const std::wstring& path) {
  if (!node.children.empty()) return;
  // A failed read leaves the node empty; the next call tries again.
  os::StoreFile file = settingsFile(path);
  if (file.look() != os::StoreFile::State::readable) return;
  std::error_code ec;
  if (!node.ReadFile(path) && std::filesystem::file_size(file.path(), ec) > 0 && !ec)
    os::notice("drawing settings file " + file.path().string() +
               " could not be read; it is left as it is and not written");
}

std::vector<CategoryRow> ReadCategoryRows(const XmlNode& node) {
  std::vector<CategoryRow> rows;
  rows.reserve(node.children.size());
  for (const XmlNode& category : node.children) {
    CategoryRow row;
    row.name = category.GetProperty(L"name");
    row.layer = category.GetProperty(L"layer");
    row.color = lexical_cast<int>(category.GetProperty(L"color"), 0);
    row.lineStyle = category.GetProperty(L"lineStyle");
    row.lineWidthBase = lexical_cast<double>(category.GetProperty(L"lineWidthBase"), 0.0);
    row.lineWidthType = category.GetProperty(L"lineWidthType");
    row.textHeight = lexical_cast<double>(category.GetProperty(L"textHeight"), 0.0);
    row.textWidthFactor = lexical_cast<double>(category.GetProperty(L"textWidthFactor"), 0.0);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::wstring StripLayerName(const std::wstring& layer) {
  std::wstring out;
  out.reserve(layer.size());
  for (wchar_t c : layer)
    if (kLayerStrippedChars.find(c) == std::wstring::npos) out += c;
  return out;
}

bool WriteBack(XmlNode& node, const std::wstring& path, double scale,
               const std::vector<CategoryRow>& rows) {
  if (scale > 0 && scale < 100000)
    node.SetProperty(L"drawingScale", lexical_cast<std::wstring>(scale));

  // Only the attributes the dialog edits are set; the rest of each category
  // (name, point settings, anything else) is kept as read.
  size_t count = std::min(node.children.size(), rows.size());
  for (size_t i = 0; i < count; ++i) {
    XmlNode& category = node.children[i];
    const CategoryRow& row = rows[i];
    category.SetProperty(L"layer", StripLayerName(row.layer));
    category.SetProperty(L"color", lexical_cast<std::wstring>(row.color));
    category.SetProperty(L"lineStyle", row.lineStyle);
    category.SetProperty(L"lineWidthBase", lexical_cast<std::wstring>(row.lineWidthBase));
    category.SetProperty(L"lineWidthType", row.lineWidthType);
    category.SetProperty(L"textHeight", lexical_cast<std::wstring>(row.textHeight));
    category.SetProperty(L"textWidthFactor", lexical_cast<std::wstring>(row.textWidthFactor));
  }

  // A node without a root element was never read from the file (missing,
  // unreadable or malformed); saving it would replace the user's file with
  // an empty document.
  if (node.name.empty()) return false;
  return settingsFile(path).prepare_write() && node.Save(path);
}

bool WriteBackSettings(double scale, const std::vector<CategoryRow>& rows) {
  try {
    return WriteBack(SettingsNode(), SettingsFilePath(), scale, rows);
  } catch (...) {
    return false;
  }
}

}  // namespace vantrel
