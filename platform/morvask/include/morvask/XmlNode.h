#pragma once
// An XML element as a value: name, text, attributes sorted by name and child
// elements in document order. Copies copy the whole tree.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MorvaskApi.h"

// The attributes of an element, sorted by name: a map of names to texts with
// the members a map's user needs most (iteration in name order, find,
// operator[], ==). Iteration gives each attribute as a pair of references to
// its name and its text. An attribute's text stays at its address while
// others are added, as in a std::map. An element without attributes takes
// one pointer; attributes of one name read from one document (or copied)
// share the name's text.
class MORVASK_API XmlProperties {
  struct Key;
  struct Entry;

 public:
  using key_type = std::wstring;
  using mapped_type = std::wstring;
  using value_type = std::pair<const std::wstring, std::wstring>;
  using size_type = std::size_t;

  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = XmlProperties::value_type;
    using difference_type = std::ptrdiff_t;
    using reference =
        std::pair<const std::wstring&, std::conditional_t<Const, const std::wstring&, std::wstring&>>;
    struct pointer {
      reference item;
      const reference* operator->() const { return &item; }
    };

    Iterator() = default;
    // An iterator converts to a const_iterator.
    template <bool C = Const, typename = std::enable_if_t<C>>
    Iterator(const Iterator<false>& other) : at_(other.at_) {}
    reference operator*() const { return reference((*at_)->key->text, (*at_)->value); }
    pointer operator->() const { return pointer{**this}; }
    Iterator& operator++() { ++at_; return *this; }
    Iterator operator++(int) { Iterator was = *this; ++at_; return was; }
    Iterator& operator--() { --at_; return *this; }
    Iterator operator--(int) { Iterator was = *this; --at_; return was; }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.at_ != b.at_; }

   private:
    friend class XmlProperties;
    friend class Iterator<!Const>;
    explicit Iterator(const std::unique_ptr<Entry>* at) : at_(at) {}
    const std::unique_ptr<Entry>* at_ = nullptr;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  XmlProperties();
  XmlProperties(const XmlProperties& other);
  XmlProperties(XmlProperties&& other) noexcept;
  XmlProperties& operator=(const XmlProperties& other);
  XmlProperties& operator=(XmlProperties&& other) noexcept;
  ~XmlProperties();

  bool empty() const { return size() == 0; }
  size_type size() const;
  iterator begin() { return iterator(first()); }
  iterator end() { return iterator(first() + size()); }
  const_iterator begin() const { return const_iterator(first()); }
  const_iterator end() const { return const_iterator(first() + size()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  iterator find(const std::wstring& name);
  const_iterator find(const std::wstring& name) const;
  size_type count(const std::wstring& name) const { return find(name) == end() ? 0 : 1; }
  // The attribute's text, added empty when absent.
  std::wstring& operator[](const std::wstring& name);
  // Makes room for this many attributes in all.
  void reserve(size_type count);
  void clear();

  // Same names with the same texts.
  friend MORVASK_API bool operator==(const XmlProperties& a, const XmlProperties& b);
  friend bool operator!=(const XmlProperties& a, const XmlProperties& b) { return !(a == b); }

 private:
  friend class XmlNode;
  friend struct XmlNodeAccess;
  // An attribute's name, shared by the attributes that hold it; never
  // changed. `placeholder` when XmlNode's GetProperty made the attribute
  // because it read it while absent (it counts as absent while its text
  // stays empty).
  struct Key {
    std::atomic<std::uint32_t> references;
    bool placeholder;
    const std::wstring text;
  };
  // An attribute: its name (one reference to it) and its text.
  struct Entry {
    Entry(Key* takenKey, std::wstring text);
    Entry(const Entry& other);
    Entry& operator=(const Entry&) = delete;
    ~Entry();
    Key* key;
    std::wstring value;
  };
  struct Entries;
  const std::unique_ptr<Entry>* first() const;
  // The attribute, added (empty, with the given placeholder mark) when absent.
  Entry& entry(const std::wstring& name, bool placeholder);
  const Entry* findEntry(const std::wstring& name) const;
  // Adds an attribute of a shared name (a new reference to it) and an empty
  // text; the name must not be present yet.
  std::wstring& add(Key* key);

  std::unique_ptr<Entries> entries_;
};

class MORVASK_API XmlNode {
 public:
  XmlNode();
  explicit XmlNode(const std::wstring& name);
  XmlNode(const XmlNode& other);
  XmlNode(XmlNode&& other) noexcept;
  XmlNode& operator=(const XmlNode& other);
  XmlNode& operator=(XmlNode&& other) noexcept;
  ~XmlNode();

  // Reads a file in UTF-8, UTF-16 (LE or BE) or GBK/GB2312, known by its
  // byte-order mark or its XML declaration (no declaration: UTF-8); other
  // encodings that libxml2 knows by name are read as well. On success the
  // node is the root element; on failure (unreadable or malformed file,
  // unknown encoding, no regular file: a FIFO, a device, a folder, or a file
  // over 64 MB) it returns false and the node is left empty. It never waits
  // for a FIFO's writer nor reads a device, and reads the file in pieces,
  // never holding it whole. Nor is a file read whose reading would take more
  // than nine times its size in memory beyond 4 MB: its elements and
  // attributes together with what the parse holds meanwhile (libxml2's own
  // memory, texts being collected); that is said through os::notice, naming
  // the file and the limit. Nor is a document read (by any of the readers
  // below) that has an element of more than 1024 attributes, so that the
  // time a read takes follows the markup's size (a file is named in a
  // notice).
  bool ReadFile(const std::wstring& path);
  // Parses markup already decoded to wide text (a declared encoding is
  // ignored). Same result as ReadFile (the size of the markup in UTF-8 is
  // the file's size; nothing is said).
  bool ReadMemory(const std::wstring& markup);
  // The deepest nesting of elements that reads (the root element is at depth
  // 1); a document with an element nested deeper does not read.
  static constexpr int kMaxDepth = 256;
  // ReadFile and ReadMemory that also tell whether the read failed for an
  // element nested deeper than kMaxDepth.
  bool ReadFile(const std::wstring& path, bool& nestedTooDeep);
  bool ReadMemory(const std::wstring& markup, bool& nestedTooDeep);
  // ReadFile that also tells whether the file was refused for the memory
  // its elements and attributes would take, for a caller that tells the
  // user why.
  bool ReadFile(const std::wstring& path, bool& nestedTooDeep, bool& tooMuchMemory);
  // ReadMemory of the markup's UTF-8 bytes made wide (os::from_utf8: a byte
  // that is not UTF-8 reads as U+FFFD, a declared encoding is ignored),
  // without the wide copy: the bytes are parsed as they are. The tree and
  // what the parse holds meanwhile stay within `memoryLimit` bytes
  // (MemoryAllowed(markup.size()) for markup on its own; several documents
  // of one file share MemoryAllowed of their bytes together).
  bool ReadUtf8(std::string_view markup, std::size_t memoryLimit, bool& nestedTooDeep);

  // The memory that what is read from a file of `fileBytes` bytes may take:
  // ReadFile's limit for the elements and attributes and what the parse
  // holds beside them (nine times the file beyond an allowance of 4 MB). A store that builds records from a
  // document holds them within the same limit, together with whatever part
  // of the tree it keeps beside them.
  static std::size_t MemoryAllowed(std::uintmax_t fileBytes);
  // The heap memory this element and all below it take, counted as ReadFile
  // counts it (attribute names shared within a document counted once).
  std::size_t MemoryBytes() const;
  // What a store counts its own records in, as ReadFile counts: the bytes
  // glibc's allocator takes for a block of `bytes`, and the heap memory of a
  // wide text of `length` characters copied into a record (none when it fits
  // in the string itself; a copy assigned may take room for twice that).
  static std::size_t HeapBlockBytes(std::size_t bytes);
  static std::size_t CopiedTextBytes(std::size_t length);
  // Says through os::notice, in the words ReadFile uses for its own limit,
  // that the file (`kind`, e.g. "Section library file") is not read because
  // its `items` would take more than `allowed` bytes.
  static void SayTooMuchMemory(const char* kind, const std::wstring& path, const char* items,
                               std::size_t allowed);
  // Writes the element as a UTF-8 document with an XML declaration, replacing
  // the file as a whole (temporary file, then rename). False on failure.
  // What XML cannot hold is left out (see IsXmlChar, IsXmlName), so the
  // file always reads back.
  bool Save(const std::wstring& path) const;
  // The element's markup without declaration, readable with ReadMemory
  // (what XML cannot hold left out, as Save leaves it out).
  std::wstring GetContent() const;

  // Whether XML 1.0 can hold the character: tab, line feed, carriage return,
  // U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF. Save, XmlWriter
  // and GetContent leave every other one out of texts and attribute values
  // (the other control characters, U+FFFE, U+FFFF, a lone surrogate, a value
  // beyond U+10FFFF: a wide text here may hold them, the reader refuses a
  // file that does), and leave out an element or attribute whose name is no
  // XML name, with all it holds; each time they do, they say so through
  // os::notice, naming the file. A document whose root element is left out
  // is not written.
  static bool IsXmlChar(wchar_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u >= 0x20) return u <= 0xD7FF || (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
    return u == 0x9 || u == 0xA || u == 0xD;
  }
  // Whether the text is a name XML can hold for an element or attribute.
  static bool IsXmlName(const std::wstring& name);
  // The text without the characters XML cannot hold; `leftOut`, when given,
  // gets how many were taken out.
  static std::wstring StorableText(const std::wstring& text, std::size_t* leftOut = nullptr);
  // Empties the node: no name, text, attributes or children.
  void Clear();

  // The attribute's text, which the caller may assign to set the attribute.
  // An absent attribute reads as an empty text; reading alone does not make it
  // present (HasProperty stays false and Save and GetContent leave it out)
  // until something other than an empty text is assigned through the
  // reference (or SetProperty is called).
  std::wstring& GetProperty(const std::wstring& name);
  // Read-only form: a reference to an empty text when absent.
  const std::wstring& GetProperty(const std::wstring& name) const;
  // True when the attribute is present, even with an empty text.
  bool HasProperty(const std::wstring& name) const;
  // Sets or adds the attribute; an empty text is kept as a present attribute.
  void SetProperty(const std::wstring& name, const std::wstring& value);

  // The element at a slash path whose first step is this node's own name
  // ("root/a/b": the first child "a" of this node "root", then its first
  // child "b"), or null.
  XmlNode* GetNode(const std::wstring& path);
  const XmlNode* GetNode(const std::wstring& path) const;

  std::wstring name;
  std::wstring text;
  XmlProperties properties;
  std::vector<XmlNode> children;
};

// For a dialog that takes typed text for a store: takes out of `text` the
// characters XML cannot hold (XmlNode::IsXmlChar) and, when there were any,
// tells the user in a message box owned by `owner` that they were refused.
// True when characters were taken out.
MORVASK_API bool RefuseUnstorableCharacters(std::wstring& text, const void* owner);

namespace os {
class AtomicFile;
}

// Writes a document element by element into a file being written, laid out
// as XmlNode::Save lays it out, so that a store writes a large document
// without a tree of it all. The caller commits the file once Finish
// succeeded.
class MORVASK_API XmlWriter {
 public:
  // Writes the XML declaration first.
  explicit XmlWriter(os::AtomicFile& file);
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Starts an element of the element's name and attributes (its text and
  // children are not written) under the innermost open one; what is written
  // until its Close goes inside it.
  void Open(const XmlNode& element);
  // Writes the whole element under the innermost open one.
  void Write(const XmlNode& element);
  // Ends the innermost open element.
  void Close();
  // Ends every open element and hands all to the file; false when anything
  // failed.
  bool Finish();
  // How many characters and names XML cannot hold were left out so far: the
  // file then holds less than the values it was written from.
  std::size_t LeftOut() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
