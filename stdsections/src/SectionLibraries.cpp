// Reading the section libraries and templates at load, writing the custom
// library at unload (this run's changes into the file as it is then, under
// its lock).
#include "SectionLibraries.h"


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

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

// The attribute names of a section element, made once (a name of more than
// three characters is not made without the heap).
struct SectionKeys {
  const std::wstring type = L"type", name = L"name", detailType = L"detailType", libName = L"libName";
};
const SectionKeys& keys() {
  static const SectionKeys made;
  return made;
}

// Two parameter values are the same when equal or both not numbers.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Calls `use` with each section element of a library document and its
// place among them (0, 1, ...).
template <typename Node, typename Use>
void forEachSection(Node& root, Use use) {
  int place = 0;
  for (Node& child : root.children) {
    if (isSectionUnderRoot(child)) {
      use(child, place++);
      continue;
    }
    for (Node& element : child.children) use(element, place++);
  }
}

// ---- the sections as read, packed --------------------------------------------

// Writes the bytes of packed sections, or only counts them: a number in
// 7-bit groups, the lowest first; a text as its length and its characters'
// numbers (a byte for an ASCII character, three for a Chinese one); a value
// as its 8 bytes.
class Packer {
 public:
  explicit Packer(std::string* out = nullptr) : out_(out) {}
  void number(std::uint64_t n) {
    do {
      const unsigned char byte = static_cast<unsigned char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
      if (out_) out_->push_back(static_cast<char>(byte));
      ++bytes_;
      n >>= 7;
    } while (n != 0);
  }
  void text(const std::wstring& text) {
    number(text.size());
    for (wchar_t c : text) number(static_cast<std::uint32_t>(c));
  }
  void value(double value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    if (out_) out_->append(raw, sizeof value);
    bytes_ += sizeof value;
  }
  std::size_t bytes() const { return bytes_; }

 private:
  std::string* out_;
  std::size_t bytes_ = 0;
};

// Reads packed sections back.
class Unpacker {
 public:
  explicit Unpacker(const char* at) : at_(reinterpret_cast<const unsigned char*>(at)) {}
  std::uint64_t number() {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char byte = *at_++;
      n |= std::uint64_t(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return n;
    }
  }
  std::wstring text() {
    std::wstring text(static_cast<std::size_t>(number()), L'\0');
    for (wchar_t& c : text) c = static_cast<wchar_t>(number());
    return text;
  }
  // True when the next text is `text`; the rest is not read on a difference.
  bool textIs(const std::wstring& text) {
    if (number() != text.size()) return false;
    for (wchar_t c : text)
      if (number() != static_cast<std::uint32_t>(c)) return false;
    return true;
  }
  double value() {
    double value;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }

 private:
  const unsigned char* at_;
};

// A section's fields in their packed order, from a section element (values
// are only counted) or from a record.
void pack(Packer& packer, const XmlNode& element) {
  const SectionKeys& k = keys();
  for (const std::wstring* key : {&k.type, &k.detailType, &k.name, &k.libName}) packer.text(element.GetProperty(*key));
  packer.number(element.children.size());
  for (const XmlNode& child : element.children) {
    packer.text(child.name);
    packer.value(0);
  }
}

void pack(Packer& packer, const LibrarySection& section) {
  for (const std::wstring* text : {&section.type, &section.detailType, &section.name, &section.libName})
    packer.text(*text);
  packer.number(section.params.size());
  for (const SectionParam& p : section.params) {
    packer.text(p.name);
    packer.value(p.value);
  }
}

// The sections of the custom library file (or its side file) as read, by
// their origin, packed into one buffer (about a third of what their records
// take), and its root element without its children: what the writer needs
// of them to tell this run's changes, to find the sections removed or
// replaced again in the file as it is at the write, to rebuild the library
// when that file no longer reads and to put the sections in use back when
// the write fails.
class SectionsAsRead {
 public:
  // The root's name and attributes; no name when the file was blank.
  XmlNode root;

  void clear() {
    root = XmlNode();
    std::string().swap(bytes_);
    std::vector<std::size_t>().swap(starts_);
  }
  // Makes room for `count` sections more, of `bytes` in all.
  void reserve(std::size_t count, std::size_t bytes) {
    starts_.reserve(starts_.size() + count);
    bytes_.reserve(bytes_.size() + bytes);
  }
  // Adds a section as read; its origin is its place among those added.
  void add(const LibrarySection& section) {
    starts_.push_back(bytes_.size());
    Packer packer(&bytes_);
    pack(packer, section);
  }
  std::size_t size() const { return starts_.size(); }
  bool has(int origin) const { return origin >= 0 && static_cast<std::size_t>(origin) < starts_.size(); }
  LibrarySection at(int origin) const {
    Unpacker in(bytes_.data() + starts_[static_cast<std::size_t>(origin)]);
    LibrarySection section;
    for (std::wstring* text : {&section.type, &section.detailType, &section.name, &section.libName})
      *text = in.text();
    section.params.resize(static_cast<std::size_t>(in.number()));
    for (SectionParam& p : section.params) {
      p.name = in.text();
      p.value = in.value();
    }
    section.origin = origin;
    return section;
  }
  // True when the section is the one read at `origin` (its own origin aside).
  bool same(int origin, const LibrarySection& section) const {
    Unpacker in(bytes_.data() + starts_[static_cast<std::size_t>(origin)]);
    for (const std::wstring* text : {&section.type, &section.detailType, &section.name, &section.libName})
      if (!in.textIs(*text)) return false;
    if (in.number() != section.params.size()) return false;
    for (const SectionParam& p : section.params)
      if (!in.textIs(p.name) || !sameValue(in.value(), p.value)) return false;
    return true;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> starts_;
};

// Those of the custom library or of its side file, whichever is written at
// unload. Made at its first use: the library is read while the host loads
// it, when objects of other files may not be made yet.
SectionsAsRead& sectionsAsRead() {
  static SectionsAsRead read;
  return read;
}

// ---- reading ---------------------------------------------------------------

std::size_t heapBlock(std::size_t n) { return XmlNode::HeapBlockBytes(n); }
std::size_t textHeap(std::size_t length) { return XmlNode::CopiedTextBytes(length); }

// The memory the record of a section element takes.
std::size_t recordBytes(const XmlNode& element) {
  const SectionKeys& k = keys();
  std::size_t bytes = sizeof(LibrarySection);
  for (const std::wstring* key : {&k.type, &k.detailType, &k.name, &k.libName})
    bytes += textHeap(element.GetProperty(*key).size());
  if (!element.children.empty()) bytes += heapBlock(element.children.size() * sizeof(SectionParam));
  for (const XmlNode& child : element.children) bytes += textHeap(child.name.size());
  return bytes;
}

// The memory a type's entry of a section map takes beside its records: the
// map's node, its text and the spare end of the list's block.
std::size_t typeBytes(const std::wstring& type) {
  return heapBlock(sizeof(SectionMap::value_type) + 4 * sizeof(void*)) + textHeap(type.size()) + 48;
}

// Files the sections of a library document into the map, each element let
// go once its section is read. With `asRead`, each is numbered by its place
// and packed there as read, with the root's name and attributes (taken from
// the document). Before anything is filed, the memory the records (and what
// is packed) will take is counted: over `allowed` nothing is filed and the
// answer is false. Each type's list is made room for at once, to its size:
// a large library takes no spare places.
bool fileSections(XmlNode& root, SectionMap& into, SectionsAsRead* asRead, std::size_t allowed) {
  std::size_t bytes = 0, packed = 0, count = 0;
  // The sections' types, to count each type once and its sections: eight
  // bytes a section, little beside the elements the tree holds.
  std::vector<const std::wstring*> types;
  forEachSection(root, [&](const XmlNode& element, int) {
    types.push_back(&element.GetProperty(keys().type));
    bytes += recordBytes(element);
    if (asRead) {
      Packer counter;
      pack(counter, element);
      packed += counter.bytes();
    }
    ++count;
  });
  std::sort(types.begin(), types.end(), [](const std::wstring* a, const std::wstring* b) { return *a < *b; });
  for (std::size_t i = 0; i < types.size(); ++i)
    if (i == 0 || *types[i] != *types[i - 1]) bytes += typeBytes(*types[i]);
  XmlNode kept;
  if (asRead) {
    kept.name = std::move(root.name);
    kept.properties = std::move(root.properties);
    bytes += heapBlock(packed) + heapBlock(count * sizeof(std::size_t)) + kept.MemoryBytes();
  }
  if (bytes > allowed) return false;
  for (std::size_t from = 0, to = 0; from < types.size(); from = to) {
    while (to < types.size() && *types[to] == *types[from]) ++to;
    std::vector<LibrarySection>& list = into[*types[from]];
    list.reserve(list.size() + (to - from));
  }
  std::vector<const std::wstring*>().swap(types);
  if (asRead) {
    asRead->root = std::move(kept);
    asRead->reserve(count, packed);
  }
  int place = 0;
  auto take = [&](XmlNode& element) {
    LibrarySection s;
    sectionFromXml(s, element);
    element = XmlNode();
    if (asRead) {
      s.origin = place++;
      asRead->add(s);
    }
    into[s.type].push_back(std::move(s));
  };
  for (XmlNode& child : root.children) {
    if (isSectionUnderRoot(child)) {
      take(child);
      continue;
    }
    for (XmlNode& element : child.children) take(element);
    std::vector<XmlNode>().swap(child.children);
  }
  return true;
}

// Paths go through UTF-8: the C library's locale cannot convert wide texts.
fs::path toPath(const std::wstring& text) { return fs::path(os::to_utf8(text)); }
std::wstring fromPath(const fs::path& path) { return os::from_utf8(path.string()); }

std::wstring withSlash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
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

// Why a custom library whose sections (or elements) would take too much
// memory is not read.
const wchar_t* const kTooManySections = L"截面过多，所需内存超出文件大小允许的范围";

// Reads a library file's document and its size. A file that does not read
// (and is not blank) is the user's data: the reason is set. The file's bytes
// are read beside the document's reader only when it fails, for the reason.

LibraryRead readLibraryDocument(const fs::path& file, std::wstring& reason, XmlNode& document,
                                std::uintmax_t& fileBytes) {
  std::error_code ec;
  fileBytes = fs::file_size(file, ec);
  bool nestedTooDeep = false, tooMuchMemory = false;
  if (!ec && document.ReadFile(fromPath(file), nestedTooDeep, tooMuchMemory)) return LibraryRead::Read;
  if (tooMuchMemory) {
    reason = kTooManySections;
    return LibraryRead::Failed;
  }
  const std::optional<std::string> bytes = readBytes(file, reason);
  if (!bytes) return LibraryRead::Failed;
  if (blankBytes(*bytes)) return LibraryRead::Blank;
  reason = L"文件已损坏，不是完整的XML";
  return LibraryRead::Failed;
}

// Files the sections of a custom library document read from a file of
// `fileBytes` bytes (the library itself or its side file) into the custom
// sections, packed as read into `asRead`; false, said as the XML reader says
// its own limit, when they would take more memory than the file's size
// allows.
bool fileCustomSections(XmlNode& document, const fs::path& file, std::uintmax_t fileBytes, SectionsAsRead& asRead) {
  const std::size_t allowed = XmlNode::MemoryAllowed(fileBytes);
  if (fileSections(document, customSections, &asRead, allowed)) return true;
  XmlNode::SayTooMuchMemory("Custom section library file", fromPath(file), "sections", allowed);
  return false;
}

// Reads a custom library file (the library itself or its side file) into
// the custom sections and the sections as read. A file that does not read
// (and is not blank) is the user's data: the reason is set and the sections
// left as they were.
LibraryRead readLibraryFile(const fs::path& file, std::wstring& reason, SectionsAsRead& asRead) {
  XmlNode document;
  std::uintmax_t fileBytes = 0;
  const LibraryRead read = readLibraryDocument(file, reason, document, fileBytes);
  if (read != LibraryRead::Read) return read;
  if (fileCustomSections(document, file, fileBytes, asRead)) return LibraryRead::Read;
  reason = kTooManySections;
  return LibraryRead::Failed;
}

}  // namespace

bool isXmlElementName(const std::wstring& text) {
  // An XML name (the writer's own check), without a namespace prefix.
  if (!XmlNode::IsXmlName(text) || text.find(L':') != std::wstring::npos) return false;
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
  return name == other.name && sameValue(value, other.value);
}

bool isSectionUnderRoot(const XmlNode& rootChild) {
  return rootChild.name == L"section" && rootChild.HasProperty(keys().type);
}

void sectionFromXml(LibrarySection& out, const XmlNode& element) {
  const SectionKeys& k = keys();
  out.type = element.GetProperty(k.type);
  out.name = element.GetProperty(k.name);
  out.detailType = element.GetProperty(k.detailType);
  out.libName = element.GetProperty(k.libName);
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
  if (standard.ReadFile(libraryFolder + kStandardFile))
    fileSections(standard, standardSections, nullptr, std::numeric_limits<std::size_t>::max());

  std::error_code ec;
  fs::create_directories(toPath(dataFolder) / "Sections", ec);
  const fs::path customPath = toPath(dataFolder + kCustomFile);
  customLibraryWritable = true;
  customLibraryProblem.clear();
  customLibraryFile = fromPath(customPath);
  customSideFile.clear();
  customSideFileWritable = false;
  SectionsAsRead& asRead = sectionsAsRead();
  asRead.clear();
  if (!fs::exists(customPath, ec)) {
    // Made empty unless another run made it meanwhile.
    const os::FileLock lock(customPath.string() + ".lock");
    if (lock.locked() && !fs::exists(customPath, ec)) os::write_file(customPath, "");
  }
  if (fs::exists(customPath, ec)) {
    std::wstring reason;
    if (readLibraryFile(customPath, reason, asRead) == LibraryRead::Failed) {
      // Never written over; what the dialog adds goes to the side file,
      // whose own earlier sections are read so that they are kept too.
      customLibraryWritable = false;
      customLibraryProblem = reason;
      const fs::path side = toPath(dataFolder + kSideFile);
      customSideFile = fromPath(side);
      std::wstring sideReason;
      customSideFileWritable =
          !fs::exists(side, ec) || readLibraryFile(side, sideReason, asRead) != LibraryRead::Failed;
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
    } else if (!sameValue(lexical_cast<double>(child->text, 0.0), p.value)) {
      child->text = lexical_cast<std::wstring>(p.value);
    }
  }
}

// True when the element reads as the section (its origin aside), told
// without making its record.
bool elementHolds(const XmlNode& element, const LibrarySection& section) {
  const SectionKeys& k = keys();
  if (element.GetProperty(k.type) != section.type || element.GetProperty(k.name) != section.name ||
      element.GetProperty(k.detailType) != section.detailType || element.GetProperty(k.libName) != section.libName ||
      element.children.size() != section.params.size())
    return false;
  for (std::size_t i = 0; i < section.params.size(); ++i) {
    const XmlNode& child = element.children[i];
    const SectionParam& p = section.params[i];
    if (child.name != p.name || !sameValue(lexical_cast<double>(child.text, 0.0), p.value)) return false;
  }
  return true;
}

bool elementNamed(const XmlNode& element, const LibrarySection& section) {
  return element.GetProperty(keys().type) == section.type && element.GetProperty(keys().name) == section.name;
}

// True when the sections in use differ from those read, told without a copy
// of either: every section read is there once, unchanged, under its type and
// in the order read, and there is no other.
bool changedSinceRead(const SectionsAsRead& asRead) {
  std::size_t count = 0;
  for (const auto& [type, list] : customSections) {
    int last = -1;
    for (const LibrarySection& s : list) {
      // A section as read stands under its own type, so an origin that
      // rises within each list is in no other list.
      if (s.origin <= last || !asRead.has(s.origin) || s.type != type || !asRead.same(s.origin, s)) return true;
      last = s.origin;
      ++count;
    }
  }
  return count != asRead.size();
}

// The sections in use while the library is rewritten, set aside in a form
// of a few bytes for each section as read: each type's list in order, a
// section as read by its origin, any other (changed or added) by -1 - its
// place in `changed`. With this run's changes against the sections read.
struct SectionsSetAside {
  std::vector<std::pair<std::wstring, std::vector<int>>> lists;
  std::vector<LibrarySection> changed;
  // The sections read that are no longer in use, by origin, in order.
  std::vector<int> removed;
  // Those of `changed` that replace a section read, by its origin, in order.
  std::vector<std::pair<int, const LibrarySection*>> replaced;
  // The others, in the order of the sections in use.
  std::vector<const LibrarySection*> added;
};

// Sets the sections in use aside, letting their records go. The first
// section in use of an origin read is that section, unchanged or replaced;
// any other is added.
SectionsSetAside setAside(const SectionsAsRead& asRead) {
  SectionsSetAside aside;
  std::vector<char> seen(asRead.size(), 0);
  std::vector<int> replacing;  // for each of `changed`: the origin it replaces, or -1
  aside.lists.reserve(customSections.size());
  for (auto& [type, list] : customSections) {
    std::vector<int> entries;
    entries.reserve(list.size());
    for (LibrarySection& s : list) {
      const bool first = asRead.has(s.origin) && !seen[static_cast<std::size_t>(s.origin)];
      if (first) seen[static_cast<std::size_t>(s.origin)] = 1;
      if (first && asRead.same(s.origin, s)) {
        entries.push_back(s.origin);
        continue;
      }
      entries.push_back(-1 - static_cast<int>(aside.changed.size()));
      replacing.push_back(first ? s.origin : -1);
      aside.changed.push_back(std::move(s));
    }
    aside.lists.emplace_back(type, std::move(entries));
    std::vector<LibrarySection>().swap(list);
  }
  customSections.clear();
  for (std::size_t origin = 0; origin < seen.size(); ++origin)
    if (!seen[origin]) aside.removed.push_back(static_cast<int>(origin));
  for (std::size_t i = 0; i < aside.changed.size(); ++i) {
    if (replacing[i] >= 0)
      aside.replaced.emplace_back(replacing[i], &aside.changed[i]);
    else
      aside.added.push_back(&aside.changed[i]);
  }
  std::sort(aside.replaced.begin(), aside.replaced.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return aside;
}

// The sections in use as they were before they were set aside.
void putBack(SectionsSetAside& aside, const SectionsAsRead& asRead) {
  customSections.clear();
  for (auto& [type, entries] : aside.lists) {
    std::vector<LibrarySection>& list = customSections[type];
    list.reserve(entries.size());
    for (int entry : entries)
      list.push_back(entry >= 0 ? asRead.at(entry) : std::move(aside.changed[static_cast<std::size_t>(-1 - entry)]));
  }
}

// Adds sections to the groups of their types under a library's root: the
// first group element named after the type, or kFallbackGroup for a type
// that cannot be an element name; made at the end of the root when there is
// none.
class Groups {
 public:
  explicit Groups(XmlNode& root) : root_(root) {}
  void add(const LibrarySection& section) {
    const std::wstring name = isXmlElementName(section.type) ? section.type : kFallbackGroup;
    auto [at, made] = index_.try_emplace(name, 0);
    if (made) {
      const auto group = std::find_if(root_.children.begin(), root_.children.end(), [&](const XmlNode& c) {
        return c.name == name && !isSectionUnderRoot(c);
      });
      at->second = static_cast<std::size_t>(group - root_.children.begin());
      if (group == root_.children.end()) root_.children.emplace_back(name);
    }
    root_.children[at->second].children.push_back(sectionToXml(section));
  }

 private:
  XmlNode& root_;
  std::map<std::wstring, std::size_t> index_;
};

// The library as this run read it, rebuilt from the sections as read: the
// root's name and attributes, each section in the group of its type.
XmlNode libraryAsRead(const SectionsAsRead& asRead) {
  XmlNode root = asRead.root;
  Groups groups(root);
  for (std::size_t origin = 0; origin < asRead.size(); ++origin) groups.add(asRead.at(static_cast<int>(origin)));
  return root;
}

// Applies this run's changes to `root` (the library as the file holds it
// now): a section read at the start is found again as the same section,
// else by type and name; one removed is left out, one replaced is written
// over its element (its other attributes and children stay); one added goes
// over a section of its type and name that is there now, else to the group
// of its type, as does one replaced whose element is gone. Every other
// element, attribute and text stays.
void applyChanges(XmlNode& root, const SectionsSetAside& aside, const SectionsAsRead& asRead) {
  if (root.name.empty()) root.name = L"自定义";
  // The section elements by their place; a change is found by a scan of them.
  std::vector<XmlNode*> elements;
  forEachSection(root, [&](XmlNode& element, int) { elements.push_back(&element); });
  std::vector<char> taken(elements.size(), 0);
  auto find = [&](const LibrarySection& wanted, bool byName) {
    for (std::size_t place = 0; place < elements.size(); ++place) {
      const XmlNode& element = *elements[place];
      if (!taken[place] && (byName ? elementNamed(element, wanted) : elementHolds(element, wanted))) {
        taken[place] = 1;
        return static_cast<int>(place);
      }
    }
    return -1;
  };
  auto locate = [&](const LibrarySection& read) {
    const int place = find(read, false);
    return place >= 0 ? place : find(read, true);
  };
  // What becomes of the elements by their place: left out (null) or merged.
  std::map<int, const LibrarySection*> action;
  std::vector<const LibrarySection*> added;
  for (int origin : aside.removed)
    if (const int place = locate(asRead.at(origin)); place >= 0) action[place] = nullptr;
  for (const auto& [origin, section] : aside.replaced) {
    const int place = locate(asRead.at(origin));
    if (place >= 0)
      action[place] = section;
    else
      added.push_back(section);
  }
  for (const LibrarySection* section : aside.added) {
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
    if (!elementHolds(element, *it->second)) mergeInto(element, *it->second);
    return true;
  };
  // Elements left out are taken out in place, the others keeping their order.
  auto keepIn = [&](std::vector<XmlNode>& list, auto kept) {
    std::size_t to = 0;
    for (std::size_t from = 0; from < list.size(); ++from) {
      if (!kept(list[from])) continue;
      if (to != from) list[to] = std::move(list[from]);
      ++to;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(to), list.end());
  };
  keepIn(root.children, [&](XmlNode& child) {
    if (isSectionUnderRoot(child)) return keep(child);
    keepIn(child.children, keep);
    return true;
  });
  Groups groups(root);
  for (const LibrarySection* s : added) groups.add(*s);
}

}  // namespace

bool saveCustomSectionsTo(const std::wstring& dataFolder) {
  std::error_code ec;
  if (!customLibraryWritable && !customSideFileWritable) return false;
  SectionsAsRead& asRead = sectionsAsRead();
  // A library is written only when the user changed it: one run that only
  // looked at it never rewrites it.
  if (!changedSinceRead(asRead)) return false;
  fs::create_directories(toPath(dataFolder) / "Sections", ec);
  const std::wstring target = dataFolder + (customLibraryWritable ? kCustomFile : kSideFile);
  os::StoreFile file(toPath(target), "custom section library file", kMaxLibraryBytes);
  // Other runs of the host change the same library: under its lock this
  // run's changes go into the library as the file holds it now.
  const os::FileLock lock(file.path().string() + ".lock");
  if (!lock.locked()) return false;
  const os::StoreFile::State state = file.look();
  // A FIFO, device or folder that took the file's place is not written into.
  if (state == os::StoreFile::State::refused) return false;
  // While the file's document is held, the sections in use take a few bytes
  // each (the changed ones aside): their records and the document would
  // take more than ten times the file together.
  SectionsSetAside aside = setAside(asRead);
  XmlNode document;
  if (state == os::StoreFile::State::readable) {
    std::wstring reason;
    std::uintmax_t fileBytes = 0;
    if (readLibraryDocument(file.path(), reason, document, fileBytes) == LibraryRead::Failed) {
      // Kept aside; the library as this run read it takes its place.
      file.damaged();
      document = libraryAsRead(asRead);
    }
  }
  applyChanges(document, aside, asRead);
  if (!file.prepare_write() || !document.Save(target)) {
    document = XmlNode();
    putBack(aside, asRead);
    return false;
  }
  aside = SectionsSetAside();
  // What the file holds now is what this run has read; sections that would
  // take more memory than the file allows are not held (the file keeps
  // them, and a later write of this run adds to it).
  asRead.clear();
  const std::uintmax_t written = fs::file_size(toPath(target), ec);
  fileCustomSections(document, file.path(), ec ? 0 : written, asRead);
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
