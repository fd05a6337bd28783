// XmlNode over libxml2: libxml2's parser calls back for each element and its
// text, which go straight into plain containers (documents with a document
// type declaration go through libxml2's streaming reader); writing is our
// own serializer (UTF-8).
#include "morvask/XmlNode.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "morvask/TextFunctions.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/notice.h"

// ---- attributes ----------------------------------------------------------------

// Each attribute is an entry of its own on the heap, so that its text stays
// where it is while others are added; the list of them is sorted by name.
struct XmlProperties::Entries {
  std::vector<std::unique_ptr<Entry>> items;
};

// Reaches the attributes' storage and the placeholder marks of GetProperty
// from the helpers below.
struct XmlNodeAccess {
  using Key = XmlProperties::Key;
  using Entry = XmlProperties::Entry;
  using Entries = XmlProperties::Entries;
  // A new name with one reference to it.
  static Key* newKey(std::wstring text, bool placeholder) {
    return new Key{{1}, placeholder, std::move(text)};
  }
  static Key* share(Key* key) {
    key->references.fetch_add(1, std::memory_order_relaxed);
    return key;
  }
  static void release(Key* key) {
    if (key->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete key;
  }
  static const std::wstring& text(const Key* key) { return key->text; }
  static const Key* keyOf(const XmlProperties& properties, const std::wstring& name) {
    return properties.findEntry(name)->key;
  }
  static std::wstring& add(XmlProperties& properties, Key* key) { return properties.add(key); }
  static bool isPlaceholder(const XmlNode& node, const std::wstring& name, const std::wstring& value) {
    if (!value.empty()) return false;
    const Entry* entry = node.properties.findEntry(name);
    return entry != nullptr && entry->key->placeholder;
  }
  // The heap memory that attributes take beyond their names and texts.
  static std::size_t entryBytes(std::size_t count);
  // The heap memory of a name beyond its text.
  static std::size_t keyBytes();
  // The least heap memory one attribute takes.
  static std::size_t attributeBytes();
};

XmlProperties::Entry::Entry(Key* takenKey, std::wstring text) : key(takenKey), value(std::move(text)) {}
XmlProperties::Entry::Entry(const Entry& other) : key(XmlNodeAccess::share(other.key)), value(other.value) {}
XmlProperties::Entry::~Entry() { XmlNodeAccess::release(key); }

XmlProperties::XmlProperties() = default;

XmlProperties::XmlProperties(const XmlProperties& other) {
  if (other.empty()) return;
  entries_ = std::make_unique<Entries>();
  entries_->items.reserve(other.size());
  for (const auto& item : other.entries_->items) entries_->items.push_back(std::make_unique<Entry>(*item));
}

XmlProperties::XmlProperties(XmlProperties&& other) noexcept = default;

XmlProperties& XmlProperties::operator=(const XmlProperties& other) {
  if (this != &other) *this = XmlProperties(other);
  return *this;
}

XmlProperties& XmlProperties::operator=(XmlProperties&& other) noexcept = default;
XmlProperties::~XmlProperties() = default;

XmlProperties::size_type XmlProperties::size() const { return entries_ ? entries_->items.size() : 0; }

const std::unique_ptr<XmlProperties::Entry>* XmlProperties::first() const {
  return entries_ ? entries_->items.data() : nullptr;
}

namespace {

// The first attribute whose name is not before `name`.
template <typename Items>
auto lowerBound(Items& items, const std::wstring& name) {
  return std::lower_bound(items.begin(), items.end(), name, [](const auto& entry, const std::wstring& key) {
    return XmlNodeAccess::text(entry->key) < key;
  });
}

}  // namespace

const XmlProperties::Entry* XmlProperties::findEntry(const std::wstring& name) const {
  if (!entries_) return nullptr;
  auto it = lowerBound(entries_->items, name);
  return it != entries_->items.end() && (*it)->key->text == name ? it->get() : nullptr;
}

XmlProperties::iterator XmlProperties::find(const std::wstring& name) {
  if (!entries_) return end();
  auto it = lowerBound(entries_->items, name);
  if (it == entries_->items.end() || (*it)->key->text != name) return end();
  return iterator(first() + (it - entries_->items.begin()));
}

XmlProperties::const_iterator XmlProperties::find(const std::wstring& name) const {
  return const_cast<XmlProperties*>(this)->find(name);
}

XmlProperties::Entry& XmlProperties::entry(const std::wstring& name, bool placeholder) {
  if (!entries_) entries_ = std::make_unique<Entries>();
  auto& items = entries_->items;
  auto it = lowerBound(items, name);
  if (it != items.end() && (*it)->key->text == name) return **it;
  // The name is made to its exact size.
  auto added =
      std::make_unique<Entry>(XmlNodeAccess::newKey(std::wstring(name), placeholder), std::wstring());
  return **items.insert(it, std::move(added));
}

std::wstring& XmlProperties::add(Key* key) {
  if (!entries_) entries_ = std::make_unique<Entries>();
  auto& items = entries_->items;
  auto it = lowerBound(items, key->text);
  if (it != items.end() && (*it)->key->text == key->text) return (*it)->value;
  auto added = std::make_unique<Entry>(XmlNodeAccess::share(key), std::wstring());
  return (*items.insert(it, std::move(added)))->value;
}

std::wstring& XmlProperties::operator[](const std::wstring& name) { return entry(name, false).value; }

void XmlProperties::reserve(size_type count) {
  if (count == 0) return;
  if (!entries_) entries_ = std::make_unique<Entries>();
  entries_->items.reserve(count);
}

void XmlProperties::clear() { entries_.reset(); }

bool operator==(const XmlProperties& a, const XmlProperties& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.first == y.first && x.second == y.second;
         });
}

namespace {

// A larger file is not read: the largest files read this way (section
// libraries) take a few MB.
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

// A document with an element of more attributes than this is not read.
// libxml2 compares each attribute of a start tag with every one before it
// (its check for a repeated name), so one element of n attributes takes
// time in n squared: 100 000 attributes in 1 MB took 8 s, 400 000 minutes.
// With at most this many in each element, the time follows the file's
// size. The elements of every store read here have at most a few dozen
// attributes (the settings file's categories ten, a section library's
// sections four, a module's statements a dozen); this leaves room for many
// times that. The markup's look-over counts them before the parse.
constexpr std::size_t kMaxAttributes = 1024;

// Reading a file may take this many times the file's size in memory, beyond
// the fixed allowance below: its elements and attributes and what the parse
// holds while it runs (libxml2's own memory, texts being collected, UTF-8
// made from UTF-16 beyond the file's size). The file is read in pieces, not
// held: the tenth time is left for what no count sees (the allocator's own
// waste); markup read from memory is held beside.
// Each element takes an XmlNode (96 bytes) and each attribute an entry,
// however few bytes they have in the file: a file of little else than
// elements and attributes (`<a/>`: 4 bytes in the file, 96 in memory) is
// refused, and said through os::notice. The files the toolbox ships, and
// larger ones written like them, take four to seven times their size.
constexpr std::size_t kItemBytesPerFileByte = 9;
// Memory that the elements and attributes of any file may take, so that small
// files are always read.
constexpr std::size_t kAllowanceBytes = std::size_t(4) << 20;

// How a parse ended: `tooManyAttributes` when an element has more than
// kMaxAttributes attributes.
enum class Parse { ok, malformed, tooMany, tooManyAttributes };

// The memory that reading one document may take, and what it takes now (as
// glibc's allocator takes it): `used` by the tree and the reader's own
// buffers, `parserMost` the most libxml2's input buffer held (it grows in
// doubling steps to hold a comment or start tag whole and keeps its room).
struct Budget {
  explicit Budget(std::size_t sourceBytes)
      : limit(kAllowanceBytes + kItemBytesPerFileByte * sourceBytes) {}
  std::size_t limit;
  std::size_t used = 0;
  std::size_t parserMost = 0;
  // Whether `more` bytes fit beside what is taken.
  bool fits(std::size_t more) const {
    return used + parserMost <= limit && more <= limit - used - parserMost;
  }
  bool over() const { return !fits(0); }
  // False once more is taken than the limit allows.
  bool spend(std::size_t bytes) {
    used += bytes;
    return !over();
  }
  // Memory let go.
  void refund(std::size_t bytes) { used -= std::min(used, bytes); }
};

// The bytes a heap block of n bytes takes: glibc's allocator adds a header of
// 8 bytes, rounds up to 16 and gives 32 bytes at least.
constexpr std::size_t heapBlock(std::size_t n) {
  return std::max<std::size_t>(32, (n + 8 + 15) & ~std::size_t(15));
}

// The heap memory of a text of that capacity (none when it fits in the
// string itself).
template <typename Char>
std::size_t textBytes(std::size_t capacity) {
  static const std::size_t inPlace = std::basic_string<Char>().capacity();
  return capacity > inPlace ? heapBlock((capacity + 1) * sizeof(Char)) : 0;
}

template <typename Char>
std::size_t heapBytes(const std::basic_string<Char>& text) {
  return textBytes<Char>(text.capacity());
}

std::size_t childrenBytes(std::size_t capacity) {
  return capacity == 0 ? 0 : heapBlock(capacity * sizeof(XmlNode));
}

}  // namespace

std::size_t XmlNodeAccess::entryBytes(std::size_t count) {
  if (count == 0) return 0;
  return heapBlock(sizeof(Entries)) + heapBlock(count * sizeof(std::unique_ptr<Entry>)) +
         count * heapBlock(sizeof(Entry));
}

std::size_t XmlNodeAccess::keyBytes() { return heapBlock(sizeof(Key)); }

std::size_t XmlNodeAccess::attributeBytes() {
  return heapBlock(sizeof(Entry)) + sizeof(std::unique_ptr<Entry>);
}

namespace {

void initLibxml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
  });
}

// UTF-8 and wide text; most XML texts are ASCII, which needs no code page.
std::wstring fromUtf8(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return os::from_utf8(bytes);
  return std::wstring(bytes.begin(), bytes.end());
}

std::string toUtf8(const std::wstring& text) {
  for (wchar_t c : text)
    if (c <= 0 || c >= 0x80) return os::to_utf8(text);
  return std::string(text.begin(), text.end());
}

bool isBlankBytes(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// The characters of UTF-8 that libxml2 produced (always well formed).
std::size_t wideLength(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// UTF-8 that libxml2 produced as wide text of its exact length (a string
// grown step by step keeps room it does not use).
std::wstring wideOf(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  const std::size_t count = wideLength(utf8);
  std::wstring out(count, L'\0');
  wchar_t* w = out.data();
  wchar_t* last = w + count;
  while (p < end && w < last) {
    const unsigned c = *p;
    if (c < 0x80) {
      *w++ = static_cast<wchar_t>(c);
      ++p;
    } else if (c < 0xE0 && p + 1 < end) {
      *w++ = static_cast<wchar_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c < 0xF0 && p + 2 < end) {
      *w++ = static_cast<wchar_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else if (p + 3 < end) {
      *w++ = static_cast<wchar_t>(((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                                  ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
      p += 4;
    } else {
      *w++ = L'\uFFFD';  // a sequence cut short (not made by libxml2)
      break;
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::wstring wideOf(const xmlChar* text) {
  return text == nullptr ? std::wstring() : wideOf(std::string_view(reinterpret_cast<const char*>(text)));
}

void ignoreReaderError(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

// Whether libxml2's last error is that of a document nested deeper than it
// takes itself: its reader parses ahead, so it may meet that depth before the
// elements reach us.
bool libxmlFoundTooDeep() {
  const xmlError* error = xmlGetLastError();
  return error != nullptr && error->message != nullptr && std::strstr(error->message, "Excessive depth") != nullptr;
}
void ignoreGenericError(void*, const char*, ...) {}
void ignoreStructuredError(void*, xmlErrorPtr) {}

// libxml2 reports some errors (encoding conversion, input) through its
// process-wide handlers, which print to standard error, rather than through
// the reader's handler. While a parse runs they are silenced; the caller's
// handlers come back afterwards.
class SilentLibxml {
 public:
  SilentLibxml()
      : generic_(xmlGenericError), genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError), structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
  }
  ~SilentLibxml() {
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  SilentLibxml(const SilentLibxml&) = delete;
  SilentLibxml& operator=(const SilentLibxml&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

// ---- the bytes read -------------------------------------------------------------

// The bytes of a document: bytes in memory, or a regular file read piece by
// piece, so that the file's bytes are never held whole (the look over the
// markup and the parse each read it once).
class Source {
 public:
  Source() = default;
  explicit Source(std::string_view bytes) : memory_(bytes), size_(bytes.size()) {}

  // Opens a regular file of at most `limit` bytes (os::RegularFile: a FIFO
  // never blocks, a device is never read from).
  bool open(const std::filesystem::path& file, std::size_t limit) {
    if (file_.open(file, limit) != os::RegularRead::ok) return false;
    fromFile_ = true;
    size_ = file_.size();
    return true;
  }

  // The document's size; a file that grows while it is read is read to this
  // size.
  std::size_t size() const { return size_; }
  // Up to `count` bytes from `at`, fewer only at the end (or where the file
  // was cut short meanwhile); a file's bytes are read into `buffer`.
  std::string_view piece(std::size_t at, std::size_t count, std::string& buffer) {
    count = at < size_ ? std::min(count, size_ - at) : 0;
    if (!fromFile_) return memory_.substr(std::min(at, size_), count);
    buffer.resize(count);
    const std::ptrdiff_t done = file_.read_at(at, buffer.data(), count);
    if (done < 0) failed_ = true;
    return std::string_view(buffer.data(), done < 0 ? 0 : static_cast<std::size_t>(done));
  }
  // Whether reading the file failed.
  bool failed() const { return failed_; }

 private:
  std::string_view memory_;
  os::RegularFile file_;
  bool fromFile_ = false;
  std::size_t size_ = 0;
  bool failed_ = false;
};

// The pieces in which bytes are looked over and handed to libxml2.
constexpr std::size_t kPiece = std::size_t(1) << 14;

// ---- the document's shape, before it is parsed -------------------------------

// What a look over the markup finds before it is parsed: how many elements
// and attributes it holds, the most attributes one element has and, for
// each element with child elements in the order their first child starts,
// how many children it has, so that each list of children is made once at
// its size. Markup characters are ASCII in every encoding read here; for a
// well-formed document the figures are exact, for others they are only
// hints (the parse decides).
struct Shape {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t mostAttributes = 0;
  std::vector<std::uint32_t> childCounts;
};

// Looks over the markup piece by piece for its Shape, and for a document
// type declaration ("<!DOCTYPE" anywhere).
class ShapeScanner {
 public:
  void feed(std::string_view piece) {
    findDocumentType(piece);
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end && state_ != State::done) {
      if (state_ == State::text) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (p == nullptr) return;
        ++p;
        state_ = State::lessThan;
        continue;
      }
      const char c = *p++;
      switch (state_) {
        case State::lessThan:
          if (c == '?') {
            enter(State::instruction);
          } else if (c == '!') {
            bang_.clear();
            state_ = State::bang;
          } else if (c == '/') {
            if (!open_.empty()) open_.pop_back();
            state_ = State::toGreater;
          } else {
            startElement();
            tagCharacter(c);
          }
          break;
        case State::bang:
          // "<!--" starts a comment, "<![CDATA[" a CDATA section, anything
          // else a declaration, which ends at the next '>'.
          bang_ += c;
          if (bang_ == kComment) {
            enter(State::comment);
          } else if (bang_ == kCData) {
            enter(State::cdata);
          } else if (kComment.substr(0, bang_.size()) != bang_ && kCData.substr(0, bang_.size()) != bang_) {
            state_ = c == '>' ? State::text : State::toGreater;
          }
          break;
        case State::tag:
          tagCharacter(c);
          break;
        case State::toGreater:
          if (c == '>') state_ = State::text;
          break;
        case State::instruction:
          // "?>" ends it: one character before the '>'.
          if (c == '>' && last_ == '?') state_ = State::text;
          else last_ = c;
          break;
        case State::comment:
          endsAfter(c, '-', '-');
          break;
        case State::cdata:
          endsAfter(c, ']', ']');
          break;
        case State::text:
        case State::done:
          break;
      }
    }
  }

  Shape shape;
  bool documentType = false;

 private:
  enum class State { text, lessThan, bang, tag, toGreater, instruction, comment, cdata, done };
  static constexpr std::string_view kComment = "--";
  static constexpr std::string_view kCData = "[CDATA[";
  static constexpr std::string_view kDocumentType = "<!DOCTYPE";
  static constexpr std::size_t none = std::size_t(-1);

  void findDocumentType(std::string_view piece) {
    if (documentType) return;
    // The mark may start in the piece before.
    const std::string joined = carry_ + std::string(piece.substr(0, kDocumentType.size() - 1));
    documentType = joined.find(kDocumentType) != std::string::npos ||
                   piece.find(kDocumentType) != std::string_view::npos;
    carry_ += piece.substr(piece.size() - std::min(piece.size(), kDocumentType.size() - 1));
    carry_.erase(0, carry_.size() - std::min(carry_.size(), kDocumentType.size() - 1));
  }

  // A comment or CDATA section, which ends at '>' after two characters
  // seen in it, or a processing instruction.
  void enter(State state) {
    state_ = state;
    last_ = beforeLast_ = 0;
  }
  void endsAfter(char c, char first, char second) {
    if (c == '>' && beforeLast_ == first && last_ == second) {
      state_ = State::text;
    } else {
      beforeLast_ = last_;
      last_ = c;
    }
  }

  void startElement() {
    ++shape.elements;
    if (!open_.empty()) {
      std::size_t& slot = open_.back();
      if (slot == none) {
        slot = shape.childCounts.size();
        shape.childCounts.push_back(0);
      }
      ++shape.childCounts[slot];
    }
    state_ = State::tag;
    quote_ = 0;
    last_ = '<';
    tagAttributes_ = 0;
  }

  // To the tag's end; '>' and '=' within quoted values are text.
  void tagCharacter(char c) {
    if (quote_ != 0) {
      if (c == quote_) quote_ = 0;
    } else if (c == '"' || c == '\'') {
      quote_ = c;
    } else if (c == '=') {
      ++shape.attributes;
      shape.mostAttributes = std::max(shape.mostAttributes, ++tagAttributes_);
    } else if (c == '>') {
      state_ = State::text;
      if (last_ != '/') {
        // Deeper than any document that reads: the parse stops there.
        if (open_.size() >= static_cast<std::size_t>(XmlNode::kMaxDepth)) state_ = State::done;
        else open_.push_back(none);
      }
      return;
    }
    last_ = c;
  }

  State state_ = State::text;
  std::string bang_;  // what follows "<!", until it tells what it starts
  char last_ = 0, beforeLast_ = 0;
  char quote_ = 0;
  std::size_t tagAttributes_ = 0;  // in the start tag being looked over
  std::string carry_;  // the end of the piece before, for the document type's mark
  // For each open element, its place in childCounts (none before its first
  // child).
  std::vector<std::size_t> open_;
};

// The least memory the elements and attributes of a shape take.
std::size_t leastBytes(const Shape& shape) {
  return shape.elements * sizeof(XmlNode) + shape.attributes * XmlNodeAccess::attributeBytes();
}

// The element and attribute names of one document, each decoded once:
// libxml2 hands out each name as one pointer of its dictionary. The
// attributes of one name share it. Past kMaxNames names, and for names
// joined from a prefix, each is decoded where it is met. Names made for
// attributes are spent from the budget.
class Names {
 public:
  explicit Names(Budget& budget) : budget_(budget) {}
  ~Names() {
    for (auto& [at, known] : known_)
      if (known.key != nullptr) XmlNodeAccess::release(known.key);
  }
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;

  // An element's name, as a text of its own of its exact size.
  std::wstring element(const xmlChar* name) {
    const Known* known = find(name);
    return known != nullptr ? std::wstring(known->text) : wideOf(name);
  }
  static std::wstring element(std::string_view joined) { return wideOf(joined); }

  // The text of a new attribute of that name in `properties`.
  std::wstring& attribute(XmlProperties& properties, const xmlChar* name) {
    Known* known = find(name);
    if (known == nullptr) return attribute(properties, wideOf(name));
    if (known->key == nullptr) known->key = newKey(std::wstring(known->text));
    return XmlNodeAccess::add(properties, known->key);
  }
  std::wstring& attribute(XmlProperties& properties, std::wstring name) {
    XmlNodeAccess::Key* key = newKey(std::move(name));
    std::wstring& value = XmlNodeAccess::add(properties, key);
    XmlNodeAccess::release(key);
    return value;
  }

 private:
  static constexpr std::size_t kMaxNames = 4096;
  struct Known {
    std::wstring text;
    XmlNodeAccess::Key* key = nullptr;
  };
  Known* find(const xmlChar* name) {
    auto it = known_.find(name);
    if (it != known_.end()) return &it->second;
    if (known_.size() >= kMaxNames) return nullptr;
    Known& known = known_.emplace(name, Known{wideOf(name)}).first->second;
    // The map's node and its place in the map's table.
    using Node = std::pair<const xmlChar* const, Known>;
    budget_.spend(heapBlock(sizeof(void*) + sizeof(Node) + sizeof(std::size_t)) + 2 * sizeof(void*) +
                  heapBytes(known.text));
    return &known;
  }
  XmlNodeAccess::Key* newKey(std::wstring text) {
    budget_.spend(XmlNodeAccess::keyBytes() + heapBytes(text));
    return XmlNodeAccess::newKey(std::move(text), false);
  }
  Budget& budget_;
  std::unordered_map<const xmlChar*, Known> known_;
};

// ---- building the tree ---------------------------------------------------------

// Builds the tree from the elements, attributes and texts a parser reports,
// within the document's budget: each text and name made to its exact size,
// each list of children made once at the size the document's shape gives.
class TreeBuilder {
 public:
  TreeBuilder(XmlNode& root, Budget& budget, const std::vector<std::uint32_t>* childCounts)
      : root_(root), budget_(budget), childCounts_(childCounts) {
    if (childCounts_ != nullptr) budget_.spend(childCounts_->capacity() * sizeof(std::uint32_t));
  }

  // A new element of that many attributes; null when the parse stops here (a
  // second root, too deep, over the budget).
  XmlNode* open(std::wstring name, std::size_t attributeCount) {
    if (open_.size() >= static_cast<std::size_t>(XmlNode::kMaxDepth)) {
      tooDeep = true;
      return fail();
    }
    XmlNode* element = &root_;
    if (!open_.empty()) {
      Open& parent = open_.back();
      parent.hasElements = true;
      std::vector<XmlNode>& children = parent.node->children;
      const std::size_t had = children.capacity();
      if (had == 0 && childCounts_ != nullptr && nextCount_ < childCounts_->size())
        children.reserve((*childCounts_)[nextCount_++]);
      element = &children.emplace_back();
      const std::size_t now = childrenBytes(children.capacity());
      if (children.capacity() != had && !budget_.spend(now - std::min(childrenBytes(had), now))) {
        tooMany = true;
        return fail();
      }
    } else if (rootDone_) {
      return fail();
    }
    element->name = std::move(name);
    if (!budget_.spend(heapBytes(element->name))) {
      tooMany = true;
      return fail();
    }
    element->properties.reserve(attributeCount);
    if (open_.size() == depthText_.size()) depthText_.emplace_back();
    open_.push_back({element, false});
    return element;
  }

  // Spends memory from the budget: false, and the parse stops, when it is
  // over.
  bool spend(std::size_t bytes) { return budget_.spend(bytes) || overBudget(); }

  // Makes `into` the wide text of `utf8` (an attribute's text) unless it
  // takes more than the budget: false then, and the parse stops.
  bool assign(std::wstring& into, std::string_view utf8) {
    if (!budget_.spend(textBytes<wchar_t>(wideLength(utf8)))) return overBudget();
    into = wideOf(utf8);
    return true;
  }

  // After the element's attributes (their texts assigned): false when their
  // entries, with the names made for them, take more than the budget.
  bool attributesDone(const XmlNode& element) {
    if (!budget_.spend(XmlNodeAccess::entryBytes(element.properties.size()))) overBudget();
    return !failed;
  }

  // Text (UTF-8) inside the innermost open element.
  void characters(const char* text, std::size_t length) {
    if (open_.empty()) return;
    std::string& collected = depthText_[open_.size() - 1];
    const std::size_t had = heapBytes(collected);
    collected.append(text, length);
    if (!budget_.spend(heapBytes(collected) - had)) overBudget();
  }

  // The innermost element ends: false when nothing is open or the budget is
  // spent.
  bool close() {
    if (open_.empty()) {
      failed = true;
      return false;
    }
    Open& element = open_.back();
    std::string& text = depthText_[open_.size() - 1];
    // Indentation between child elements is layout, not text: white space
    // alone in an element with child elements reads as no text.
    if (!text.empty() && !(element.hasElements && isBlankBytes(text)) && !assign(element.node->text, text))
      return false;
    text.clear();
    if (text.capacity() > kKeptTextBytes) {
      const std::size_t had = heapBytes(text);
      text.shrink_to_fit();
      budget_.refund(had - heapBytes(text));
    }
    std::vector<XmlNode>& children = element.node->children;
    // Children beyond what the document's shape said (the shape was no
    // help): the list takes no room it does not use.
    if (children.capacity() > children.size()) {
      const std::size_t had = children.capacity();
      children.shrink_to_fit();
      budget_.refund(childrenBytes(had) - childrenBytes(children.capacity()));
    }
    open_.pop_back();
    rootDone_ = rootDone_ || open_.empty();
    return !failed;
  }

  // Whether one whole root element was read and nothing failed.
  bool complete() const { return !failed && rootDone_ && open_.empty(); }

  bool failed = false;   // the parse stops: the document is not read
  bool tooDeep = false;  // an element nested deeper than XmlNode::kMaxDepth
  bool tooMany = false;  // more than the budget

 private:
  XmlNode* fail() {
    failed = true;
    return nullptr;
  }
  bool overBudget() {
    tooMany = true;
    failed = true;
    return false;
  }
  // Texts of a depth longer than this are not kept as room for the next.
  static constexpr std::size_t kKeptTextBytes = 1 << 12;
  struct Open {
    XmlNode* node;
    bool hasElements;
  };
  XmlNode& root_;
  Budget& budget_;
  const std::vector<std::uint32_t>* childCounts_;
  std::size_t nextCount_ = 0;
  // The open elements, innermost last (pointers stay valid: only the
  // innermost element's child list grows).
  std::vector<Open> open_;
  // The text of the open element at each depth, collected as UTF-8 and made
  // wide once at the element's end; kept from element to element.
  std::vector<std::string> depthText_;
  bool rootDone_ = false;
};

Parse parseDirect(Source& source, std::size_t from, const char* encoding, XmlNode& node, Budget& budget,
                  const Shape& shape, bool& tooDeep);

// libxml2's reader reads the source through this.
struct SourceReading {
  Source& source;
  std::size_t at;
  std::string buffer;
};

int readSource(void* context, char* into, int length) {
  auto& reading = *static_cast<SourceReading*>(context);
  const std::string_view piece =
      reading.source.piece(reading.at, static_cast<std::size_t>(std::max(length, 0)), reading.buffer);
  if (reading.source.failed()) return -1;
  if (!piece.empty()) std::memcpy(into, piece.data(), piece.size());
  reading.at += piece.size();
  return static_cast<int>(piece.size());
}

// Parses the source's bytes from `from` on, in UTF-8 (or, with encoding
// null, in the encoding they declare), into node within the budget: bytes in
// a known encoding without a document type declaration (which may declare
// entities and attribute defaults) through libxml2's element callbacks
// (parseDirect), others streaming through libxml2's reader, which keeps its
// rules for them. Comments, processing instructions and the DTD are
// dropped; neither external entities nor the network are touched; errors
// are not printed (the result says it all).
Parse parseBytes(Source& source, std::size_t from, const char* encoding, XmlNode& node, Budget& budget,
                 bool& tooDeep) {
  node.Clear();
  if (source.size() - std::min(from, source.size()) > static_cast<size_t>(INT32_MAX)) return Parse::malformed;
  std::string buffer;
  // A byte-order mark left in UTF-8 (wide markup that begins with one).
  if (encoding != nullptr && std::strcmp(encoding, "UTF-8") == 0 &&
      source.piece(from, 3, buffer) == "\xEF\xBB\xBF")
    from += 3;
  initLibxml();
  SilentLibxml silent;
  {
    // Markup characters are ASCII in the other encodings read too: their
    // elements' attributes are counted alike.
    ShapeScanner scanner;
    for (std::size_t at = from; at < source.size();) {
      const std::string_view piece = source.piece(at, kPiece, buffer);
      if (piece.empty()) break;
      scanner.feed(piece);
      at += piece.size();
    }
    if (source.failed()) return Parse::malformed;
    if (scanner.shape.mostAttributes > kMaxAttributes) return Parse::tooManyAttributes;
    if (encoding != nullptr && !scanner.documentType) {
      std::string().swap(buffer);
      const Shape& shape = scanner.shape;
      if (!budget.fits(leastBytes(shape) + shape.childCounts.capacity() * sizeof(std::uint32_t)))
        return Parse::tooMany;
      const Parse result = parseDirect(source, from, encoding, node, budget, shape, tooDeep);
      if (result != Parse::ok) node.Clear();
      return result;
    }
  }
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (encoding != nullptr) options |= XML_PARSE_IGNORE_ENC;
  SourceReading reading{source, from, std::string()};
  xmlTextReaderPtr reader = xmlReaderForIO(readSource, nullptr, &reading, nullptr, encoding, options);
  if (reader == nullptr) return Parse::malformed;
  xmlTextReaderSetErrorHandler(reader, ignoreReaderError, nullptr);
  xmlResetLastError();

  TreeBuilder tree(node, budget, nullptr);
  Names names(budget);
  bool ok = true;
  int status;
  while (ok && (status = xmlTextReaderRead(reader)) == 1) {
    switch (xmlTextReaderNodeType(reader)) {
      case XML_READER_TYPE_ELEMENT: {
        const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
        const int attributes = std::max(0, xmlTextReaderAttributeCount(reader));
        XmlNode* element = tree.open(names.element(xmlTextReaderConstName(reader)),
                                     static_cast<std::size_t>(attributes));
        if (element == nullptr) {
          ok = false;
          break;
        }
        while (ok && xmlTextReaderMoveToNextAttribute(reader) == 1) {
          const xmlChar* value = xmlTextReaderConstValue(reader);
          ok = tree.assign(names.attribute(element->properties, xmlTextReaderConstName(reader)),
                           value == nullptr ? std::string_view() : reinterpret_cast<const char*>(value));
        }
        xmlTextReaderMoveToElement(reader);
        ok = ok && tree.attributesDone(*element) && (!empty || tree.close());
        break;
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (const xmlChar* value = xmlTextReaderConstValue(reader)) {
          const char* text = reinterpret_cast<const char*>(value);
          tree.characters(text, std::strlen(text));
          ok = !tree.failed;
        }
        break;
      case XML_READER_TYPE_END_ELEMENT:
        ok = tree.close();
        break;
      default:
        break;
    }
    // libxml2 holds more than the budget leaves (a long comment, many names).
    if (ok && budget.over()) {
      tree.tooMany = true;
      ok = false;
    }
  }
  ok = ok && status == 0 && tree.complete() && !source.failed();
  tooDeep = tree.tooDeep || (!ok && libxmlFoundTooDeep());
  xmlFreeTextReader(reader);
  if (!ok) node.Clear();
  return ok ? Parse::ok : tree.tooMany ? Parse::tooMany : Parse::malformed;
}

// ---- the direct reader ---------------------------------------------------------

// The tree being built and the names met so far.
struct DirectRead {
  DirectRead(TreeBuilder& builder, Budget& spent) : tree(builder), budget(spent), names(spent) {}
  TreeBuilder& tree;
  Budget& budget;
  Names names;
};

// A prefixed name: libxml2 hands out its two parts.
std::string joinedName(const xmlChar* prefix, const xmlChar* local) {
  std::string joined = reinterpret_cast<const char*>(prefix);
  joined += ':';
  joined += reinterpret_cast<const char*>(local);
  return joined;
}

DirectRead& readOf(void* context) {
  return *static_cast<DirectRead*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void stop(void* context) { xmlStopParser(static_cast<xmlParserCtxtPtr>(context)); }

void collapseAmpersands(std::string& value) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < value.size(); ++from) {
    value[to++] = value[from];
    if (value[from] == '&' && value.compare(from, 5, "&#38;") == 0) from += 4;
  }
  value.resize(to);
}

void startElement(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                  const xmlChar** attributes) {
  DirectRead& read = readOf(context);
  std::wstring name =
      prefix != nullptr ? Names::element(joinedName(prefix, local)) : read.names.element(local);
  XmlNode* element = read.tree.open(std::move(name), static_cast<std::size_t>(namespaceCount) +
                                                         static_cast<std::size_t>(attributeCount));
  if (element == nullptr) return stop(context);
  auto& properties = element->properties;
  // Namespace declarations read as the attributes they are written as.
  for (int i = 0; i < namespaceCount; ++i) {
    const xmlChar* declared = namespaces[2 * i];
    const xmlChar* uri = namespaces[2 * i + 1];
    std::string key = "xmlns";
    if (declared != nullptr) key += ':' + std::string(reinterpret_cast<const char*>(declared));
    const char* text = uri != nullptr ? reinterpret_cast<const char*>(uri) : "";
    if (!read.tree.assign(read.names.attribute(properties, wideOf(key)), text)) return stop(context);
  }
  // Attributes: local name, prefix, URI, value start and end.
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** a = attributes + 5 * i;
    const std::string_view value(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
    std::wstring& text = a[1] != nullptr ? read.names.attribute(properties, wideOf(joinedName(a[1], a[0])))
                                         : read.names.attribute(properties, a[0]);
    // Without entity substitution libxml2 hands each '&' of a value over as
    // "&#38;" (for its own tree to read back); nothing else there holds '&'.
    bool ok;
    if (value.find('&') == std::string_view::npos) {
      ok = read.tree.assign(text, value);
    } else {
      std::string collapsed(value);
      collapseAmpersands(collapsed);
      const std::size_t held = heapBytes(collapsed);
      ok = read.tree.spend(held) && read.tree.assign(text, collapsed);
      read.budget.refund(held);
    }
    if (!ok) return stop(context);
  }
  if (!read.tree.attributesDone(*element)) stop(context);
}

void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  if (!readOf(context).tree.close()) stop(context);
}

void characters(void* context, const xmlChar* text, int length) {
  if (length <= 0) return;
  TreeBuilder& tree = readOf(context).tree;
  tree.characters(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  if (tree.failed) stop(context);
}

void ignoreSaxError(void*, const char*, ...) {}

// Parses bytes in a known encoding without a document type declaration
// straight into node, through libxml2's element callbacks (no tree of its
// own). Entities are then only the predefined ones and character references.
// The bytes are handed over in pieces of 16 KB, so that libxml2 holds (and
// converts to UTF-8) only a piece at a time, never a copy of the whole.
Parse parseDirect(Source& source, std::size_t from, const char* encoding, XmlNode& node, Budget& budget,
                  const Shape& shape, bool& tooDeep) {
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = startElement;
  sax.endElementNs = endElement;
  sax.characters = characters;
  sax.ignorableWhitespace = characters;
  sax.cdataBlock = characters;
  sax.warning = ignoreSaxError;
  sax.error = ignoreSaxError;
  sax.fatalError = ignoreSaxError;
  sax.serror = ignoreStructuredError;
  // No user data: the callbacks receive the parser's context.
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (context == nullptr) return Parse::malformed;
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                      XML_PARSE_IGNORE_ENC;
  // UTF-8 is libxml2's own: no converter (nor a guess from the first bytes).
  const bool utf8 = std::strcmp(encoding, "UTF-8") == 0;
  bool ok = xmlCtxtResetPush(context, nullptr, 0, nullptr, utf8 ? nullptr : encoding) == 0 &&
            xmlCtxtUseOptions(context, options) == 0;
  TreeBuilder tree(node, budget, &shape.childCounts);
  DirectRead read(tree, budget);
  context->_private = &read;
  std::string buffer;
  for (std::size_t at = from; ok;) {
    const std::string_view piece = source.piece(at, kPiece, buffer);
    at += piece.size();
    const bool last = piece.size() < kPiece || at >= source.size();
    if (source.failed()) {
      ok = false;
      break;
    }
    // libxml2 holds a comment, a processing instruction or a start tag whole
    // until it ends, then makes a copy of it: room for that copy is left.
    const std::size_t pending =
        context->input != nullptr ? static_cast<std::size_t>(context->input->end - context->input->cur) : 0;
    budget.parserMost = std::max(budget.parserMost, 2 * (pending + piece.size()));
    if (!budget.fits(pending)) {
      tree.tooMany = true;
      ok = false;
      break;
    }
    ok = xmlParseChunk(context, piece.data(), static_cast<int>(piece.size()), last ? 1 : 0) == XML_ERR_OK &&
         context->wellFormed != 0 && !tree.failed;
    if (budget.over()) {
      tree.tooMany = true;
      ok = false;
    }
    if (last) break;
  }
  if (budget.over()) tree.tooMany = true;
  ok = ok && context->wellFormed != 0 && tree.complete() && !tree.tooMany;
  tooDeep = tree.tooDeep;
  if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
  xmlFreeParserCtxt(context);
  return ok ? Parse::ok : tree.tooMany ? Parse::tooMany : Parse::malformed;
}

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or
// code point above U+10FFFF, nothing cut short): then made wide and UTF-8
// again they stay the same bytes.
bool isWellFormedUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t more = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) <= more || p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i <= more; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += more + 1;
  }
  return true;
}

Parse parseWide(const std::wstring& markup, XmlNode& node, bool& tooDeep) {
  std::string utf8 = os::to_utf8(markup);
  Budget budget(utf8.size());
  Source source(utf8);
  return parseBytes(source, 0, "UTF-8", node, budget, tooDeep);
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The encoding named by an XML declaration at the start of ASCII-compatible
// bytes, lower-cased; empty when there is none.
std::string declaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return std::string();
  size_t end = bytes.find("?>");
  if (end == std::string_view::npos || end > 512) return std::string();
  std::string_view decl = bytes.substr(0, end);
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return std::string();
  at += 8;
  while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' ||
                              decl[at] == '\n' || decl[at] == '='))
    ++at;
  if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return std::string();
  char quote = decl[at++];
  size_t close = decl.find(quote, at);
  if (close == std::string_view::npos) return std::string();
  return lowerAscii(std::string(decl.substr(at, close - at)));
}

bool isGbkName(const std::string& e) {
  return e == "gbk" || e == "gb2312" || e == "gb_2312-80" || e == "cp936" || e == "ms936" ||
         e == "windows-936" || e == "x-gbk" || e == "euc-cn";
}

// Parses a file within the budget of a file of its size. A file in UTF-16 is
// read whole, made UTF-8 and let go before the parse; UTF-8 longer than the
// file (text of characters above U+07FF) is held beyond the file's bytes
// and spent from the budget. Other files are read piece by piece.
Parse parseFile(Source& file, XmlNode& node, bool& tooDeep) {
  Budget budget(file.size());
  std::string buffer;
  // The byte-order mark and the XML declaration.
  const std::string head(file.piece(0, 1024, buffer));
  auto starts = [&](std::string_view prefix) { return head.compare(0, prefix.size(), prefix) == 0; };
  auto parseUtf16 = [&](std::size_t skip, os::ByteOrder order) {
    buffer.resize(file.piece(0, file.size(), buffer).size());
    std::string bytes = std::move(buffer);
    if (file.failed()) return Parse::malformed;
    std::string utf8 =
        os::utf8_from_utf16_bytes(std::string_view(bytes).substr(std::min(skip, bytes.size())), order);
    const std::size_t fileBytes = heapBytes(bytes);
    std::string().swap(bytes);
    if (!budget.spend(heapBytes(utf8) - std::min(heapBytes(utf8), fileBytes))) return Parse::tooMany;
    Source source(utf8);
    return parseBytes(source, 0, "UTF-8", node, budget, tooDeep);
  };
  using namespace std::string_view_literals;
  // Byte-order marks (UTF-32 is not supported).
  if (starts("\x00\x00\xFE\xFF"sv) || starts("\xFF\xFE\x00\x00"sv)) {
    node.Clear();
    return Parse::malformed;
  }
  if (starts("\xEF\xBB\xBF"sv)) return parseBytes(file, 3, "UTF-8", node, budget, tooDeep);
  if (starts("\xFF\xFE"sv)) return parseUtf16(2, os::ByteOrder::little_endian);
  if (starts("\xFE\xFF"sv)) return parseUtf16(2, os::ByteOrder::big_endian);
  // UTF-16 without a mark: '<' as one 16-bit unit.
  if (starts("<\x00"sv)) return parseUtf16(0, os::ByteOrder::little_endian);
  if (starts("\x00<"sv)) return parseUtf16(0, os::ByteOrder::big_endian);

  std::string encoding = declaredEncoding(head);
  if (encoding.empty() || encoding == "utf-8" || encoding == "utf8")
    return parseBytes(file, 0, "UTF-8", node, budget, tooDeep);
  // GB2312 files often hold GBK characters: read every Chinese code page as
  // its superset.
  if (encoding == "gb18030") return parseBytes(file, 0, "GB18030", node, budget, tooDeep);
  if (isGbkName(encoding)) return parseBytes(file, 0, "GBK", node, budget, tooDeep);
  if (encoding.rfind("utf-16", 0) == 0 || encoding.rfind("utf-32", 0) == 0 ||
      encoding.rfind("ucs", 0) == 0) {
    node.Clear();  // a 16- or 32-bit encoding declared in 8-bit bytes
    return Parse::malformed;
  }
  // Any other declared encoding: libxml2 decodes it when it knows it.
  return parseBytes(file, 0, nullptr, node, budget, tooDeep);
}

// ---- writing -----------------------------------------------------------------

// What a write left out because XML cannot hold it, told once the markup is
// written.
struct LeftOut {
  std::size_t characters = 0;
  std::size_t names = 0;
  // The first few characters left out, each once, for the notice.
  std::vector<std::uint32_t> examples;
  static constexpr std::size_t kExamples = 4;

  bool any() const { return characters != 0 || names != 0; }
  void merge(const LeftOut& other) {
    characters += other.characters;
    names += other.names;
    for (std::uint32_t c : other.examples) note(c);
  }
  void note(std::uint32_t c) {
    if (examples.size() <= kExamples && std::find(examples.begin(), examples.end(), c) == examples.end())
      examples.push_back(c);
  }
  // Says through os::notice what `where` ("XML file /a/b.xml") left out.
  void say(const std::string& where) const {
    if (!any()) return;
    std::string text = where + ": left out what XML cannot hold:";
    if (characters != 0) {
      text += " " + std::to_string(characters) + (characters == 1 ? " character (" : " characters (");
      for (std::size_t i = 0; i < examples.size(); ++i) {
        if (i == kExamples) {
          text += ", ...";
          break;
        }
        char code[16];
        std::snprintf(code, sizeof code, "%sU+%04X", i == 0 ? "" : ", ", static_cast<unsigned>(examples[i]));
        text += code;
      }
      text += ")";
    }
    if (names != 0)
      text += std::string(characters != 0 ? " and " : " ") + std::to_string(names) +
              (names == 1 ? " element or attribute" : " elements or attributes") +
              " whose name is no XML name, with what it held";
    os::notice(text);
  }
};

// The text as XML can hold it: itself, or (in `scratch`) without the
// characters XML cannot hold, which are counted.
const std::wstring& storable(const std::wstring& text, std::wstring& scratch, LeftOut& leftOut) {
  std::size_t bad = 0;
  for (wchar_t c : text) bad += !XmlNode::IsXmlChar(c);
  if (bad == 0) return text;
  leftOut.characters += bad;
  scratch.clear();
  scratch.reserve(text.size() - bad);
  for (wchar_t c : text) {
    if (XmlNode::IsXmlChar(c))
      scratch += c;
    else
      leftOut.note(static_cast<std::uint32_t>(c));
  }
  return scratch;
}

// `text` escaped; it holds only characters XML can hold.
void appendEscaped(std::string& out, const std::wstring& text, bool attribute) {
  std::string utf8 = toUtf8(text);
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += c;
        break;
      case '\r': out += "&#13;"; break;
      case '\n':
        if (attribute) out += "&#10;";
        else out += c;
        break;
      case '\t':
        if (attribute) out += "&#9;";
        else out += c;
        break;
      default: out += c; break;
    }
  }
}

// Where markup is written: a text, which a file (when given) takes in
// pieces, so that a large document is never held whole as text.
struct Markup {
  std::string text;
  os::AtomicFile* file = nullptr;
  bool failed = false;
  LeftOut leftOut;
  static constexpr std::size_t kPieceBytes = std::size_t(64) << 10;
  // Hands the text to the file once it holds a piece.
  void pass(bool all = false) {
    if (file == nullptr || (!all && text.size() < kPieceBytes)) return;
    failed = failed || !file->write(text);
    text.clear();
  }
};

// Writes the element's start tag without its end ("<name a=\"1\""), false
// when its name is no XML name (nothing is written). Attributes whose names
// are no XML names and characters XML cannot hold are left out.
bool writeStartTag(Markup& markup, const XmlNode& node, std::string& name) {
  if (!XmlNode::IsXmlName(node.name)) {
    ++markup.leftOut.names;
    return false;
  }
  std::string& out = markup.text;
  name = toUtf8(node.name);
  out += '<';
  out += name;
  std::wstring scratch;
  for (const auto& [key, value] : node.properties) {
    if (XmlNodeAccess::isPlaceholder(node, key, value)) continue;
    if (!XmlNode::IsXmlName(key)) {
      ++markup.leftOut.names;
      continue;
    }
    out += ' ';
    out += toUtf8(key);
    out += "=\"";
    appendEscaped(out, storable(value, scratch, markup.leftOut), true);
    out += '"';
  }
  return true;
}

// Writes the element; with indent >= 0 children go on lines of their own,
// indented, unless the element has text (mixed content stays on one line).
// An element whose name is no XML name is left out with all it holds.
void writeElement(Markup& markup, const XmlNode& node, int indent) {
  std::string& out = markup.text;
  const std::size_t before = out.size();
  if (indent > 0) out.append(static_cast<size_t>(indent) * 2, ' ');
  std::string name;
  if (!writeStartTag(markup, node, name)) {
    out.resize(before);
    return;
  }
  std::wstring scratch;
  const std::wstring& text = storable(node.text, scratch, markup.leftOut);
  if (text.empty() && node.children.empty()) {
    out += "/>";
    if (indent >= 0) out += '\n';
    return;
  }
  out += '>';
  appendEscaped(out, text, false);
  bool layout = indent >= 0 && text.empty();
  if (layout) out += '\n';
  for (const XmlNode& child : node.children) {
    writeElement(markup, child, layout ? indent + 1 : -1);
    markup.pass();
  }
  if (layout && indent > 0) out.append(static_cast<size_t>(indent) * 2, ' ');
  out += "</";
  out += name;
  out += '>';
  if (indent >= 0) out += '\n';
}

// A large parse lets go of much memory in small pieces (libxml2's buffers,
// texts being collected, a list of children outgrown) that glibc's allocator
// keeps in its heap; handed back, what the caller makes next (a store's
// records) takes new memory beside the tree alone, not beside the parse's
// whole peak.
void handBackFreedMemory(std::size_t sourceBytes) {
#if defined(__GLIBC__)
  if (sourceBytes >= (std::size_t(1) << 20)) malloc_trim(0);
#else
  (void)sourceBytes;
#endif
}

const std::wstring& emptyText() {
  static const std::wstring empty;
  return empty;
}

}  // namespace

XmlNode::XmlNode() = default;
XmlNode::XmlNode(const std::wstring& elementName) : name(elementName) {}
XmlNode::XmlNode(const XmlNode& other) = default;
XmlNode::XmlNode(XmlNode&& other) noexcept = default;
XmlNode& XmlNode::operator=(const XmlNode& other) = default;
XmlNode& XmlNode::operator=(XmlNode&& other) noexcept = default;
XmlNode::~XmlNode() = default;

bool XmlNode::ReadFile(const std::wstring& path) {
  bool nestedTooDeep = false;
  return ReadFile(path, nestedTooDeep);
}

bool XmlNode::ReadFile(const std::wstring& path, bool& nestedTooDeep) {
  bool tooMuchMemory = false;
  return ReadFile(path, nestedTooDeep, tooMuchMemory);
}

bool XmlNode::ReadFile(const std::wstring& path, bool& nestedTooDeep, bool& tooMuchMemory) {
  nestedTooDeep = false;
  tooMuchMemory = false;
  // Only a regular file is read: a FIFO would block the reader and a device
  // (a link to /dev/zero) never end.
  Source file;
  if (!file.open(std::filesystem::path(os::to_utf8(path)), kMaxFileBytes)) {
    Clear();
    return false;
  }
  XmlNode parsed;
  const std::size_t limit = Budget(file.size()).limit;
  const Parse result = parseFile(file, parsed, nestedTooDeep);
  tooMuchMemory = result == Parse::tooMany;
  if (tooMuchMemory) SayTooMuchMemory("XML file", path, "elements and attributes", limit);
  if (result == Parse::tooManyAttributes)
    os::notice("XML file " + os::to_utf8(path) + " has an element of more than " + std::to_string(kMaxAttributes) +
               " attributes; it is not read");
  const bool ok = result == Parse::ok;
  *this = ok ? std::move(parsed) : XmlNode();
  handBackFreedMemory(file.size());
  return ok;
}

std::size_t XmlNode::MemoryAllowed(std::uintmax_t fileBytes) {
  const std::uintmax_t most = (std::numeric_limits<std::size_t>::max() - kAllowanceBytes) / kItemBytesPerFileByte;
  return Budget(static_cast<std::size_t>(std::min(fileBytes, most))).limit;
}

std::size_t XmlNode::HeapBlockBytes(std::size_t bytes) { return heapBlock(bytes); }

std::size_t XmlNode::CopiedTextBytes(std::size_t length) {
  static const std::size_t inPlace = std::wstring().capacity();
  return length <= inPlace ? 0 : heapBlock((std::max(length, 2 * inPlace) + 1) * sizeof(wchar_t));
}

std::size_t XmlNode::MemoryBytes() const {
  std::size_t bytes = heapBytes(name) + heapBytes(text) + childrenBytes(children.capacity()) +
                      XmlNodeAccess::entryBytes(properties.size());
  for (const auto& item : properties) {
    bytes += heapBytes(item.second);
    // A shared name's memory is split among the attributes holding it.
    const XmlNodeAccess::Key* key = XmlNodeAccess::keyOf(properties, item.first);
    const std::size_t holders = std::max<std::uint32_t>(1, key->references.load(std::memory_order_relaxed));
    bytes += (XmlNodeAccess::keyBytes() + heapBytes(key->text) + holders - 1) / holders;
  }
  for (const XmlNode& child : children) bytes += child.MemoryBytes();
  return bytes;
}

void XmlNode::SayTooMuchMemory(const char* kind, const std::wstring& path, const char* items,
                               std::size_t allowed) {
  os::notice(std::string(kind) + " " + os::to_utf8(path) + " holds more " + items +
             " than its size allows: they would take more than " +
             std::to_string((allowed >> 20) + ((allowed & ((std::size_t(1) << 20) - 1)) != 0)) +
             " MB of memory; it is not read");
}

bool XmlNode::ReadMemory(const std::wstring& markup) {
  bool nestedTooDeep = false;
  return ReadMemory(markup, nestedTooDeep);
}

bool XmlNode::ReadMemory(const std::wstring& markup, bool& nestedTooDeep) {
  nestedTooDeep = false;
  XmlNode parsed;
  bool ok = parseWide(markup, parsed, nestedTooDeep) == Parse::ok;
  *this = ok ? std::move(parsed) : XmlNode();
  return ok;
}

bool XmlNode::ReadUtf8(std::string_view markup, std::size_t memoryLimit, bool& nestedTooDeep) {
  // Bytes that are not well-formed are read as ReadMemory reads their wide
  // text (each byte not UTF-8 a U+FFFD); the others as they are, without a
  // wide copy.
  std::string madeValid;
  if (!isWellFormedUtf8(markup)) {
    madeValid = os::to_utf8(os::from_utf8(markup));
    markup = madeValid;
  }
  nestedTooDeep = false;
  XmlNode parsed;
  Budget budget(0);
  budget.limit = memoryLimit;
  Source source(markup);
  const bool ok = parseBytes(source, 0, "UTF-8", parsed, budget, nestedTooDeep) == Parse::ok;
  *this = ok ? std::move(parsed) : XmlNode();
  handBackFreedMemory(markup.size());
  return ok;
}

struct XmlWriter::State {
  explicit State(os::AtomicFile& file) : target(file.target()) {
    markup.file = &file;
    markup.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  }
  Markup markup;
  std::filesystem::path target;
  // The open elements' names, innermost last; `started` when the innermost
  // one's start tag is still to be ended (nothing is in it yet).
  std::vector<std::string> open;
  bool started = false;
  bool failed = false;
  // Elements opened inside one left out (its name is no XML name), itself
  // included: what goes into them is left out with it.
  std::size_t skipped = 0;
  // Elements written at the top: a document needs exactly one.
  std::size_t roots = 0;
  // Something goes into the innermost open element: its start tag ends.
  void enter() {
    if (open.empty()) ++roots;
    if (!started) return;
    markup.text += ">\n";
    started = false;
  }
  void indent() { markup.text.append(open.size() * 2, ' '); }
};

XmlWriter::XmlWriter(os::AtomicFile& file) {
  try {
    state_ = std::make_unique<State>(file);
  } catch (...) {
    state_.reset();
  }
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::Open(const XmlNode& element) {
  if (!state_ || state_->failed) return;
  try {
    State& s = *state_;
    if (s.skipped > 0) {
      ++s.skipped;
      return;
    }
    // The element alone: its start tag.
    Markup tag;
    std::string name;
    if (!writeStartTag(tag, element, name)) {
      s.markup.leftOut.merge(tag.leftOut);
      s.skipped = 1;
      return;
    }
    s.enter();
    s.markup.leftOut.merge(tag.leftOut);
    s.indent();
    s.markup.text += tag.text;
    s.open.push_back(std::move(name));
    s.started = true;
  } catch (...) {
    state_->failed = true;
  }
}

void XmlWriter::Write(const XmlNode& element) {
  if (!state_ || state_->failed || state_->skipped > 0) return;
  try {
    State& s = *state_;
    if (!XmlNode::IsXmlName(element.name)) {
      ++s.markup.leftOut.names;
      return;
    }
    s.enter();
    writeElement(s.markup, element, static_cast<int>(s.open.size()));
    s.markup.pass();
  } catch (...) {
    state_->failed = true;
  }
}

void XmlWriter::Close() {
  if (!state_ || state_->failed) return;
  if (state_->skipped > 0) {
    --state_->skipped;
    return;
  }
  if (state_->open.empty()) return;
  try {
    State& s = *state_;
    const std::string name = std::move(s.open.back());
    s.open.pop_back();
    if (s.started) {
      s.markup.text += "/>\n";
      s.started = false;
    } else {
      s.indent();
      s.markup.text += "</" + name + ">\n";
    }
    s.markup.pass();
  } catch (...) {
    state_->failed = true;
  }
}

bool XmlWriter::Finish() {
  if (!state_) return false;
  state_->skipped = 0;
  while (!state_->failed && !state_->open.empty()) Close();
  if (state_->failed) return false;
  try {
    state_->markup.leftOut.say("XML file " + state_->target.string());
  } catch (...) {
    // the notice is lost, the file is not
  }
  // Without one root element the file would not read.
  if (state_->roots != 1) return false;
  state_->markup.pass(true);
  return !state_->markup.failed;
}

std::size_t XmlWriter::LeftOut() const {
  return state_ ? state_->markup.leftOut.characters + state_->markup.leftOut.names : 0;
}

bool XmlNode::Save(const std::wstring& path) const {
  if (name.empty()) return false;
  try {
    os::AtomicFile file(std::filesystem::path(os::to_utf8(path)));
    XmlWriter writer(file);
    writer.Write(*this);
    return writer.Finish() && file.commit();
  } catch (...) {
    return false;  // out of memory: the file stays as it was
  }
}

std::wstring XmlNode::GetContent() const {
  if (name.empty()) return std::wstring();
  Markup markup;
  writeElement(markup, *this, -1);
  markup.leftOut.say("XML markup of element \"" + toUtf8(StorableText(name)) + "\"");
  return fromUtf8(markup.text);
}

void XmlNode::Clear() {
  name.clear();
  text.clear();
  properties.clear();
  children.clear();
}

std::wstring& XmlNode::GetProperty(const std::wstring& key) { return properties.entry(key, true).value; }

const std::wstring& XmlNode::GetProperty(const std::wstring& key) const {
  auto it = properties.find(key);
  return it == properties.end() ? emptyText() : it->second;
}

bool XmlNode::HasProperty(const std::wstring& key) const {
  auto it = properties.find(key);
  return it != properties.end() && !XmlNodeAccess::isPlaceholder(*this, key, it->second);
}

void XmlNode::SetProperty(const std::wstring& key, const std::wstring& value) {
  XmlProperties::Entry& entry = properties.entry(key, false);
  // A placeholder's name is replaced by one that is no placeholder (a name
  // is shared and never changed).
  if (entry.key->placeholder) {
    XmlProperties::Key* was = entry.key;
    entry.key = XmlNodeAccess::newKey(std::wstring(key), false);
    XmlNodeAccess::release(was);
  }
  entry.value = value;
}

XmlNode* XmlNode::GetNode(const std::wstring& path) {
  return const_cast<XmlNode*>(static_cast<const XmlNode*>(this)->GetNode(path));
}

const XmlNode* XmlNode::GetNode(const std::wstring& path) const {
  std::vector<std::wstring> steps;
  split_vector(steps, path, L'/', true);
  if (steps.empty() || steps.front() != name) return nullptr;
  const XmlNode* node = this;
  for (size_t i = 1; i < steps.size(); ++i) {
    const XmlNode* next = nullptr;
    for (const XmlNode& child : node->children) {
      if (child.name == steps[i]) {
        next = &child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    node = next;
  }
  return node;
}
