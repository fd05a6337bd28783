// Reading the section libraries and templates at load, writing the custom
// library at unload (this run's changes into the file as it is then, under
// its lock).
#include "SectionLibraries.h"


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "morvask/TextFunctions.h"
#include "os/codepage.h"
#include "os/dynamic_library.h"
#include "os/file.h"
#include "os/file_lock.h"
#include "os/folder.h"
#include "os/shell_folder.h"

SectionMap standardSections;
SectionMap customSections;
std::map<std::wstring, XmlNode> templatesByType;
bool customLibraryWritable = true;
std::wstring customLibraryProblem;
std::wstring customLibraryFile;
std::wstring customSideFile;
bool customSideFileWritable = false;
XmlNode customLibraryDocument;

namespace {

namespace fs = std::filesystem;

const wchar_t* const kStandardFile = L"Sections/截面库_GB.xml";
const wchar_t* const kCustomFile = L"Sections/截面库_自定义.xml";
// Where sections added in the dialog go while the custom library itself is
// kept untouched because it did not read.
const wchar_t* const kSideFile = L"Sections/截面库_自定义_新增.xml";
// Group element of a type whose text cannot be an element name; the reader
// files sections by their own type attribute, so any group name reads back.
const wchar_t* const kFallbackGroup = L"截面";
// A larger library file is not read (nor written over): a library of every
// section in the national tables takes well under 1 MB.
constexpr std::size_t kMaxLibraryBytes = std::size_t(64) << 20;

// Calls `use` with each section element of a library document and its
// place among them (0, 1, ...).
template <typename Use>
void forEachSection(const XmlNode& root, Use use) {
  int place = 0;
  for (const XmlNode& child : root.children) {
    if (isSectionUnderRoot(child)) {
      use(child, place++);
      continue;
    }
    for (const XmlNode& element : child.children) use(element, place++);
  }
}

// Files the sections of a library document; with `numbered`, each gets its
// place as its origin. Each type's list is made room for at once, to its
// size: a large library takes no spare places.
void fileSections(const XmlNode& root, SectionMap& into, bool numbered = false) {
  std::map<std::wstring, std::size_t> counts;
  forEachSection(root, [&](const XmlNode& element, int) { ++counts[element.GetProperty(L"type")]; });
  for (const auto& [type, n] : counts) {
    std::vector<LibrarySection>& list = into[type];
    list.reserve(list.size() + n);
  }
  forEachSection(root, [&](const XmlNode& element, int place) {
    LibrarySection s;
    sectionFromXml(s, element);
    if (numbered) s.origin = place;
    into[s.type].push_back(std::move(s));
  });
}

// The sections of a library document by their place, each with its place
// as its origin. For the custom library's document as read they are the
// sections as read, made when the library is written rather than kept the
// whole run beside the document and the sections in use.
std::map<int, LibrarySection> sectionsByPlace(const XmlNode& root) {
  std::map<int, LibrarySection> sections;
  forEachSection(root, [&](const XmlNode& element, int place) {
    LibrarySection& s = sections[place];
    sectionFromXml(s, element);
    s.origin = place;
  });
  return sections;
}

// Paths go through UTF-8: the C library's locale cannot convert wide texts.
fs::path toPath(const std::wstring& text) { return fs::path(os::to_utf8(text)); }
std::wstring fromPath(const fs::path& path) { return os::from_utf8(path.string()); }

std::wstring withSlash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

bool nameStart(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool nameChar(wchar_t c) {
  return nameStart(c) || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The bytes of a file, or nothing with the reason when it cannot be read
// (no permission, no regular file in its place, too large, a read error). It
// is opened without waiting and checked before anything is read, so a FIFO
// never blocks and a device is never read from.
std::optional<std::string> readBytes(const fs::path& file, std::wstring& reason) {
  std::string bytes;
  switch (os::read_regular_file(file, bytes, kMaxLibraryBytes)) {
    case os::RegularRead::ok: return bytes;
    case os::RegularRead::missing: reason = L"无法打开"; break;
    case os::RegularRead::not_regular: reason = L"不是文件"; break;
    case os::RegularRead::too_large: reason = L"文件过大"; break;
    case os::RegularRead::failed: reason = errno == EACCES ? L"没有读取权限" : L"读取失败"; break;
  }
  return std::nullopt;
}

// True for bytes of nothing but white space (and a byte-order mark), such as
// the empty file the first start leaves.
bool blankBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

enum class LibraryRead { Read, Blank, Failed };

// Reads a library file into `document` and, unless null, its sections into
// the map, numbered by their place. A file that does not read (and is not
// blank) is the user's data: the reason is set and the map left as it was.
// The document is the custom library's own, or its side file's, whichever
// is written at unload.
LibraryRead readLibraryFile(const fs::path& file, SectionMap* into, std::wstring& reason, XmlNode& document) {
  {
    // Let go before the document is read, which reads the file itself.
    const std::optional<std::string> bytes = readBytes(file, reason);
    if (!bytes) return LibraryRead::Failed;
    if (blankBytes(*bytes)) return LibraryRead::Blank;
  }
  XmlNode root;
  if (!root.ReadFile(fromPath(file))) {
    reason = L"文件已损坏，不是完整的XML";
    return LibraryRead::Failed;
  }
  if (into) fileSections(root, *into, true);
  document = std::move(root);
  return LibraryRead::Read;
}

}  // namespace

bool isXmlElementName(const std::wstring& text) {
  if (text.empty() || !nameStart(text[0]) || text[0] == L':') return false;
  for (wchar_t c : text)
    if (!nameChar(c) || c == L':') return false;
  // Names beginning with "xml" in any case are reserved.
  std::wstring head = text.substr(0, 3);
  to_lower(head);
  return head != L"xml";
}

std::wstring getLibraryFolder() {
  const fs::path file = os::library_path_of(reinterpret_cast<const void*>(&getLibraryFolder));
  return withSlash(fromPath(file.parent_path()));
}

std::wstring getDataFolder() {
  const fs::path folder = os::documents_folder() / "QuorbelInfo";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return withSlash(fromPath(folder));
}

bool SectionParam::operator==(const SectionParam& other) const {
  return name == other.name && (value == other.value || (std::isnan(value) && std::isnan(other.value)));
}

bool isSectionUnderRoot(const XmlNode& rootChild) {
  return rootChild.name == L"section" && rootChild.HasProperty(L"type");
}

void sectionFromXml(LibrarySection& out, const XmlNode& element) {
  out.type = element.GetProperty(L"type");
  out.name = element.GetProperty(L"name");
  out.detailType = element.GetProperty(L"detailType");
  out.libName = element.GetProperty(L"libName");
  out.params.reserve(out.params.size() + element.children.size());
  for (const XmlNode& child : element.children)
    out.params.push_back({child.name, lexical_cast<double>(child.text, 0.0)});
}

XmlNode sectionToXml(const LibrarySection& section) {
  XmlNode node;
  node.name = L"section";
  node.SetProperty(L"name", section.name);
  node.SetProperty(L"type", section.type);
  node.SetProperty(L"detailType", section.detailType);
  node.SetProperty(L"libName", section.libName);
  for (const SectionParam& p : section.params) {
    XmlNode child;
    child.name = p.name;
    child.text = lexical_cast<std::wstring>(p.value);
    node.children.push_back(child);
  }
  return node;
}

void addLibrarySection(SectionMap& map, const LibrarySection& section) {
  map[section.type].push_back(section);
}

void loadSectionLibrariesFrom(const std::wstring& libraryFolder, const std::wstring& dataFolder) {
  XmlNode standard;
  if (standard.ReadFile(libraryFolder + kStandardFile)) fileSections(standard, standardSections);

  std::error_code ec;
  fs::create_directories(toPath(dataFolder) / "Sections", ec);
  const fs::path customPath = toPath(dataFolder + kCustomFile);
  customLibraryWritable = true;
  customLibraryProblem.clear();
  customLibraryFile = fromPath(customPath);
  customSideFile.clear();
  customSideFileWritable = false;
  customLibraryDocument.Clear();
  if (!fs::exists(customPath, ec)) {
    // Made empty unless another run made it meanwhile.
    const os::FileLock lock(customPath.string() + ".lock");
    if (lock.locked() && !fs::exists(customPath, ec)) os::write_file(customPath, "");
  }
  if (fs::exists(customPath, ec)) {
    std::wstring reason;
    if (readLibraryFile(customPath, &customSections, reason, customLibraryDocument) == LibraryRead::Failed) {
      // Never written over; what the dialog adds goes to the side file,
      // whose own earlier sections are read so that they are kept too.
      customLibraryWritable = false;
      customLibraryProblem = reason;
      const fs::path side = toPath(dataFolder + kSideFile);
      customSideFile = fromPath(side);
      std::wstring sideReason;
      customSideFileWritable = !fs::exists(side, ec) || readLibraryFile(side, &customSections, sideReason,
                                                                         customLibraryDocument) != LibraryRead::Failed;
    }
  }

  for (const fs::path& file : os::list_folder(toPath(libraryFolder) / "Templates" / "V2", L"*.xml")) {
    XmlNode root;
    if (!root.ReadFile(fromPath(file)) || root.name != L"section") continue;
    const std::wstring type = root.GetProperty(L"type");
    if (type.empty()) continue;
    templatesByType[type] = root;
  }
}

void loadSectionLibraries() { loadSectionLibrariesFrom(getLibraryFolder(), getDataFolder()); }

namespace {

// Writes the section's fields over the element it was read from: its four
// attributes, and each parameter's text where the number changed (a text
// that reads as the same number stays as it was); parameters the element
// lacks are added, its other attributes and children stay.
void mergeInto(XmlNode& element, const LibrarySection& section) {
  const std::pair<const wchar_t*, const std::wstring*> attributes[] = {{L"name", &section.name},
                                                                      {L"type", &section.type},
                                                                      {L"detailType", &section.detailType},
                                                                      {L"libName", &section.libName}};
  for (const auto& [key, value] : attributes)
    if (element.HasProperty(key) || !value->empty()) element.SetProperty(key, *value);
  for (const SectionParam& p : section.params) {
    auto child = std::find_if(element.children.begin(), element.children.end(),
                              [&](const XmlNode& c) { return c.name == p.name; });
    if (child == element.children.end()) {
      XmlNode added;
      added.name = p.name;
      added.text = lexical_cast<std::wstring>(p.value);
      element.children.push_back(added);
    } else if (!(SectionParam{p.name, lexical_cast<double>(child->text, 0.0)} == p)) {
      child->text = lexical_cast<std::wstring>(p.value);
    }
  }
}

// The same section, wherever it was read from.
bool sameSection(const LibrarySection& a, const LibrarySection& b) {
  return a.type == b.type && a.name == b.name && a.detailType == b.detailType && a.libName == b.libName &&
         a.params == b.params;
}

// What this run did to the custom library, against the sections it read:
// the sections it removed and those it replaced (by origin), and those it
// added.
struct LibraryChanges {
  std::vector<int> removed;
  std::map<int, const LibrarySection*> replaced;
  std::vector<const LibrarySection*> added;
};

LibraryChanges libraryChanges(const std::map<int, LibrarySection>& asRead) {
  LibraryChanges changes;
  std::map<int, const LibrarySection*> kept;
  for (const auto& [type, sections] : customSections)
    for (const LibrarySection& s : sections) {
      if (s.origin >= 0 && asRead.count(s.origin) && !kept.count(s.origin))
        kept[s.origin] = &s;
      else
        changes.added.push_back(&s);
    }
  for (const auto& [origin, read] : asRead) {
    const auto it = kept.find(origin);
    if (it == kept.end())
      changes.removed.push_back(origin);
    else if (!(*it->second == read))
      changes.replaced[origin] = it->second;
  }
  return changes;
}

// `document` (the library as the file holds it now, its sections `now` by
// place) with this run's changes: a section read at the start is found
// again as the same section, else by type and name; one removed is left
// out, one replaced is written over its element (its other attributes and
// children stay); one added goes over a section of its type and name that
// is there now, else to the group of its type, as does one replaced whose
// element is gone. Every other element, attribute and text stays.
XmlNode customLibraryXml(XmlNode root, const std::map<int, LibrarySection>& now, const LibraryChanges& changes,
                         const std::map<int, LibrarySection>& asRead) {
  if (root.name.empty()) root.name = L"自定义";
  std::set<int> taken;
  auto find = [&](const LibrarySection& wanted, bool byName) {
    for (const auto& [place, section] : now)
      if (!taken.count(place) && (byName ? section.type == wanted.type && section.name == wanted.name
                                         : sameSection(section, wanted))) {
        taken.insert(place);
        return place;
      }
    return -1;
  };
  // What becomes of the elements by their place: left out (null) or merged.
  std::map<int, const LibrarySection*> action;
  std::vector<const LibrarySection*> added;
  auto locate = [&](const LibrarySection& read) {
    const int place = find(read, false);
    return place >= 0 ? place : find(read, true);
  };
  for (int origin : changes.removed)
    if (const int place = locate(asRead.at(origin)); place >= 0) action[place] = nullptr;
  for (const auto& [origin, section] : changes.replaced) {
    const int place = locate(asRead.at(origin));
    if (place >= 0)
      action[place] = section;
    else
      added.push_back(section);
  }
  for (const LibrarySection* section : changes.added) {
    const int place = find(*section, true);
    if (place >= 0)
      action[place] = section;
    else
      added.push_back(section);
  }

  int serial = 0;
  // False for an element whose section is left out.
  auto keep = [&](XmlNode& element) {
    const int place = serial++;
    const auto it = action.find(place);
    if (it == action.end()) return true;
    if (!it->second) return false;
    if (!sameSection(*it->second, now.at(place))) mergeInto(element, *it->second);
    return true;
  };
  std::vector<XmlNode> children;
  for (XmlNode& child : root.children) {
    if (isSectionUnderRoot(child)) {
      if (keep(child)) children.push_back(std::move(child));
      continue;
    }
    std::vector<XmlNode> elements;
    for (XmlNode& element : child.children)
      if (keep(element)) elements.push_back(std::move(element));
    child.children = std::move(elements);
    children.push_back(std::move(child));
  }
  root.children = std::move(children);
  for (const LibrarySection* s : added) {
    const std::wstring groupName = isXmlElementName(s->type) ? s->type : kFallbackGroup;
    auto group = std::find_if(root.children.begin(), root.children.end(), [&](const XmlNode& c) {
      return c.name == groupName && !isSectionUnderRoot(c);
    });
    if (group == root.children.end()) {
      root.children.emplace_back(groupName);
      group = root.children.end() - 1;
    }
    group->children.push_back(sectionToXml(*s));
  }
  return root;
}

// The sections as read, by type, to see whether the user changed any.
SectionMap sectionsAsRead(const std::map<int, LibrarySection>& asRead) {
  SectionMap out;
  for (const auto& [origin, s] : asRead) addLibrarySection(out, s);
  return out;
}

}  // namespace

bool saveCustomSectionsTo(const std::wstring& dataFolder) {
  std::error_code ec;
  if (!customLibraryWritable && !customSideFileWritable) return false;
  // A library is written only when the user changed it: one run that only
  // looked at it never rewrites it.
  SectionMap now = customSections;
  std::erase_if(now, [](const auto& entry) { return entry.second.empty(); });
  const std::map<int, LibrarySection> asRead = sectionsByPlace(customLibraryDocument);
  if (now == sectionsAsRead(asRead)) return false;
  fs::create_directories(toPath(dataFolder) / "Sections", ec);
  const std::wstring target = dataFolder + (customLibraryWritable ? kCustomFile : kSideFile);
  os::StoreFile file(toPath(target), "custom section library file", kMaxLibraryBytes);
  // Other runs of the host change the same library: under its lock this
  // run's changes go into the library as the file holds it now.
  const os::FileLock lock(file.path().string() + ".lock");
  if (!lock.locked()) return false;
  XmlNode document;
  switch (file.look()) {
    case os::StoreFile::State::refused:
      return false;  // a FIFO, device or folder that took the file's place is not written into
    case os::StoreFile::State::missing:
      break;
    case os::StoreFile::State::readable: {
      std::wstring reason;
      if (readLibraryFile(file.path(), nullptr, reason, document) == LibraryRead::Failed) {
        // Kept aside; the library as this run read it takes its place.
        file.damaged();
        document = customLibraryDocument;
      }
      break;
    }
  }
  const std::map<int, LibrarySection> sections = sectionsByPlace(document);
  XmlNode written = customLibraryXml(std::move(document), sections, libraryChanges(asRead), asRead);
  if (!file.prepare_write() || !written.Save(target)) return false;
  // What the file holds now is what this run has read.
  customSections.clear();
  fileSections(written, customSections, true);
  customLibraryDocument = std::move(written);
  return true;
}

void saveCustomSections() { saveCustomSectionsTo(getDataFolder()); }

std::wstring customLibraryNotice() {
  if (customLibraryWritable) return {};
  std::wstring text = L"自定义截面库“" + customLibraryFile + L"”无法读取（" + customLibraryProblem + L"），不会被改写；";
  if (customSideFileWritable)
    text += L"新增的截面将保存到“" + customSideFile + L"”。";
  else
    text += L"新增的截面将不会被保存（“" + customSideFile + L"”也无法读取）。";
  return text;
}
