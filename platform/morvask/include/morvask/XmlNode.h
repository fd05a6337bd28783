#pragma once
// An XML element as a value: name, text, attributes sorted by name and child
// elements in document order. Copies copy the whole tree.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MorvaskApi.h"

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
  // for a FIFO's writer nor reads a device.
  bool ReadFile(const std::wstring& path);
  // Parses markup already decoded to wide text (a declared encoding is
  // ignored). Same result as ReadFile.
  bool ReadMemory(const std::wstring& markup);
  // The deepest nesting of elements that reads (the root element is at depth
  // 1); a document with an element nested deeper does not read.
  static constexpr int kMaxDepth = 256;
  // ReadFile and ReadMemory that also tell whether the read failed for an
  // element nested deeper than kMaxDepth.
  bool ReadFile(const std::wstring& path, bool& nestedTooDeep);
  bool ReadMemory(const std::wstring& markup, bool& nestedTooDeep);
  // Writes the element as a UTF-8 document with an XML declaration, replacing
  // the file as a whole (temporary file, then rename). False on failure.
  bool Save(const std::wstring& path) const;
  // The element's markup without declaration, readable with ReadMemory.
  std::wstring GetContent() const;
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
  std::map<std::wstring, std::wstring> properties;
  std::vector<XmlNode> children;

 private:
  friend struct XmlNodeAccess;
  // Attributes that exist in `properties` only because GetProperty read them
  // while absent; they count as absent while their text stays empty.
  std::set<std::wstring> m_readOnly;
};
