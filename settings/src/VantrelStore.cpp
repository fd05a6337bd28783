#include "VantrelStore.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include <morvask/TextFunctions.h>
#include <os/codepage.h>
#include <os/dynamic_library.h>
#include <os/file.h>
#include <os/file_lock.h>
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

// The attributes a row copies as texts.
const std::wstring kRowTexts[] = {L"name", L"layer", L"lineStyle", L"lineWidthType"};


// The memory the dialog's rows of the node's categories take, counted
// before any is made.
std::size_t rowsBytes(const XmlNode& node) {
  std::size_t bytes = node.children.size() * sizeof(CategoryRow);
  for (const XmlNode& category : node.children)
    for (const std::wstring& attribute : kRowTexts) bytes += XmlNode::CopiedTextBytes(category.GetProperty(attribute).size());
  return bytes;
}

// Reads the file into the node when its tree and the dialog's rows of its
// categories fit in the memory the file's size allows, as the XML reader
// bounds its tree; a file of more categories than that is refused like one
// the reader refuses, and the node is left empty.
bool readWithinMemory(XmlNode& node, const os::StoreFile& file, const std::wstring& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file.path(), ec);
  if (!node.ReadFile(path)) return false;
  const std::size_t allowed = XmlNode::MemoryAllowed(ec ? 0 : size);
  if (node.MemoryBytes() + rowsBytes(node) <= allowed) return true;
  XmlNode::SayTooMuchMemory("drawing settings file", path, "categories", allowed);
  node = XmlNode();  // all of it let go, the list of categories too
  return false;
}

// The version of the file a node holds as read or written here, by node and
// file: while the file stays that version, the write-back need not read it
// anew to merge into it.
std::map<std::pair<const XmlNode*, std::wstring>, os::FileStamp> g_held;

CategoryRow categoryRow(const XmlNode& category) {
  CategoryRow row;
  row.name = category.GetProperty(L"name");
  row.layer = category.GetProperty(L"layer");
  row.color = lexical_cast<int>(category.GetProperty(L"color"), 0);
  row.lineStyle = category.GetProperty(L"lineStyle");
  row.lineWidthBase = lexical_cast<double>(category.GetProperty(L"lineWidthBase"), 0.0);
  row.lineWidthType = category.GetProperty(L"lineWidthType");
  row.textHeight = lexical_cast<double>(category.GetProperty(L"textHeight"), 0.0);
  row.textWidthFactor = lexical_cast<double>(category.GetProperty(L"textWidthFactor"), 0.0);
  return row;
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
  g_held.erase({&node, path});
  const std::optional<os::FileStamp> before = os::file_stamp(file.path());
  if (readWithinMemory(node, file, path)) {
    if (before) g_held[{&node, path}] = *before;
  } else if (std::filesystem::file_size(file.path(), ec) > 0 && !ec) {
    os::notice("drawing settings file " + file.path().string() +
               " could not be read; it is left as it is and not written");
  }
}

std::vector<CategoryRow> ReadCategoryRows(const XmlNode& node) {
  std::vector<CategoryRow> rows;
  rows.reserve(node.children.size());
  for (const XmlNode& category : node.children) rows.push_back(categoryRow(category));
  return rows;
}

std::wstring StripLayerName(const std::wstring& layer) {
  std::wstring out;
  out.reserve(layer.size());
  for (wchar_t c : layer)
    if (kLayerStrippedChars.find(c) == std::wstring::npos) out += c;
  return out;
}

namespace {

// A category as the write-back finds it again: by its name and, among
// categories of the same name, its place in document order (0 for the
// first). Another program may put categories in another order, add some or
// take some out between the dialog's showing and its write: a change goes to
// the category it was made on, wherever that stands now.
using CategoryKey = std::pair<std::wstring, size_t>;

// The key of each category of the node, in document order.
std::vector<CategoryKey> categoryKeys(const XmlNode& node) {
  std::map<std::wstring, size_t> seen;
  std::vector<CategoryKey> keys;
  keys.reserve(node.children.size());
  for (const XmlNode& category : node.children) {
    const std::wstring& name = category.GetProperty(L"name");
    keys.emplace_back(name, seen[name]++);
  }
  return keys;
}

// The place of each category of the node, by its key.
std::map<CategoryKey, size_t> placesOf(const XmlNode& node) {
  std::map<CategoryKey, size_t> places;
  size_t i = 0;
  for (CategoryKey& key : categoryKeys(node)) places.emplace(std::move(key), i++);
  return places;
}

// What write-backs change: the values the dialog's rows hold that differ
// from what the node held when they were shown. Only these go into the file
// as it is on disk at the write, so another run's changes to other values
// stay.
struct Changes {
  std::optional<std::wstring> scale;
  // Per category, by its key: attribute and new text.
  std::map<CategoryKey, std::map<std::wstring, std::wstring>> categories;

  void applyTo(XmlNode& node) const {
    if (scale) node.SetProperty(L"drawingScale", *scale);
    if (categories.empty()) return;
    const std::map<CategoryKey, size_t> places = placesOf(node);
    for (const auto& [key, values] : categories) {
      const auto at = places.find(key);
      if (at == places.end()) continue;  // the category is gone from the file
      for (const auto& [attribute, text] : values) node.children[at->second].SetProperty(attribute, text);
    }
  }
  // `later` over these.
  void add(const Changes& later) {
    if (later.scale) scale = later.scale;
    for (const auto& [key, values] : later.categories)
      for (const auto& [attribute, text] : values) categories[key][attribute] = text;
  }
};

// Changes not yet in the file (its write failed), by file: written with the
// next write-back to it.
std::map<std::wstring, Changes> g_unwritten;

Changes changesOf(const XmlNode& node, double scale, const std::vector<CategoryRow>& rows) {
  Changes changes;
  if (scale > 0 && scale < 100000 && lexical_cast<double>(node.GetProperty(L"drawingScale"), 0.0) != scale)
    changes.scale = lexical_cast<std::wstring>(scale);
  // Only the attributes the dialog edits; a value shown as read (a colour
  // given as "r,g,b" that shows as 0 included) is not a change. The i-th row
  // was made from the node's i-th category; its changes are kept by that
  // category's key. The rows shown are made again one at a time, beside the
  // caller's.
  const std::vector<CategoryKey> keys = categoryKeys(node);
  const size_t count = std::min(node.children.size(), rows.size());
  for (size_t i = 0; i < count; ++i) {
    const CategoryRow was = categoryRow(node.children[i]);
    const CategoryRow& row = rows[i];
    std::map<std::wstring, std::wstring> values;
    if (row.layer != was.layer) values[L"layer"] = StripLayerName(row.layer);
    if (row.color != was.color) values[L"color"] = lexical_cast<std::wstring>(row.color);
    if (row.lineStyle != was.lineStyle) values[L"lineStyle"] = row.lineStyle;
    if (row.lineWidthBase != was.lineWidthBase)
      values[L"lineWidthBase"] = lexical_cast<std::wstring>(row.lineWidthBase);
    if (row.lineWidthType != was.lineWidthType) values[L"lineWidthType"] = row.lineWidthType;
    if (row.textHeight != was.textHeight) values[L"textHeight"] = lexical_cast<std::wstring>(row.textHeight);
    if (row.textWidthFactor != was.textWidthFactor)
      values[L"textWidthFactor"] = lexical_cast<std::wstring>(row.textWidthFactor);
    if (!values.empty()) changes.categories[keys[i]] = std::move(values);
  }
  return changes;
}

}  // namespace

bool WriteBack(XmlNode& node, const std::wstring& path, double scale, std::vector<CategoryRow> rows) {
  const Changes changes = changesOf(node, scale, rows);
  // Only the changes are needed from here on: the rows are let go before the
  // file is read again.
  std::vector<CategoryRow>().swap(rows);
  // A node without a root element was never read from the file (missing,
  // unreadable or malformed); saving it would replace the user's file with
  // an empty document.
  if (node.name.empty()) {
    changes.applyTo(node);
    return false;
  }
  Changes& unwritten = g_unwritten[path];
  unwritten.add(changes);

  // Other runs of the host write the same file: under its lock the changes
  // go into what the file holds now. The node holds that already while the
  // file is the version it read or wrote last: then it is not read again.
  os::StoreFile file = settingsFile(path);
  const os::FileLock lock(file.path().string() + ".lock");
  const std::pair<const XmlNode*, std::wstring> held{&node, path};
  const auto was = g_held.find(held);
  const bool unchanged = was != g_held.end() && os::file_stamp(file.path()) == was->second;
  g_held.erase(held);
  unwritten.applyTo(node);
  if (!unchanged && lock.locked() && file.look() == os::StoreFile::State::readable) {
    // The node with the changes takes the file's place should the file no
    // longer read. It is written out first, not yet in place, and let go:
    // the file's tree is then never held beside it.
    std::optional<os::AtomicFile> ours;
    try {
      ours.emplace(file.path());
      XmlWriter writer(*ours);
      writer.Write(node);
      if (writer.Finish() && ours->finish() && !ours->temp_path().empty()) {
        node = XmlNode();
      } else {
        ours.reset();
      }
    } catch (...) {
      ours.reset();  // the node stays, held beside the file's tree
    }
    XmlNode now;
    if (readWithinMemory(now, file, path)) {
      node = std::move(now);
      unwritten.applyTo(node);
    } else {
      std::error_code ec;
      if (std::filesystem::file_size(file.path(), ec) > 0 && !ec)
        file.damaged();  // kept aside; this run's settings take its place
      if (ours) {
        // The node is read back as written, then that takes the file's place.
        const std::wstring written = os::from_utf8(ours->temp_path().string());
        readWithinMemory(node, settingsFile(written), written);
        if (!file.prepare_write() || !ours->commit()) return false;
        g_unwritten.erase(path);
        if (const std::optional<os::FileStamp> stamp = os::file_stamp(file.path()))
          if (!node.name.empty()) g_held[held] = *stamp;
        return true;
      }
    }
  }
  if (!lock.locked() || !file.prepare_write() || !node.Save(path)) return false;
  g_unwritten.erase(path);
  // Written under the lock: what stands there now is this node.
  if (const std::optional<os::FileStamp> written = os::file_stamp(file.path())) g_held[held] = *written;
  return true;
}

bool WriteBackSettings(double scale, std::vector<CategoryRow> rows) {
  try {
    return WriteBack(SettingsNode(), SettingsFilePath(), scale, std::move(rows));
  } catch (...) {
    return false;
  }
}

}  // namespace vantrel
