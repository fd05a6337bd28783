// XmlNode over libxml2: libxml2's parser calls back for each element and its
// text, which go straight into plain containers (documents with a document
// type declaration go through libxml2's streaming reader); writing is our
// own serializer (UTF-8).
#include "morvask/XmlNode.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "morvask/TextFunctions.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/notice.h"

// Reaches the placeholder set of GetProperty from the helpers below.
struct XmlNodeAccess {
  static std::set<std::wstring>& readOnly(XmlNode& node) { return node.m_readOnly; }
  static const std::set<std::wstring>& readOnly(const XmlNode& node) { return node.m_readOnly; }
};

namespace {

// A larger file is not read: the largest files read this way (section
// libraries) take a few MB.
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
// Nor a file of more elements and attributes than this: each takes memory of
// its own (an element some 200 bytes), however few bytes it has in the file.
constexpr std::size_t kMaxItems = 500'000;

// How a parse ended.
enum class Parse { ok, malformed, tooMany };

void initLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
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

std::wstring fromXml(const xmlChar* text) {
  if (text == nullptr) return std::wstring();
  return fromUtf8(reinterpret_cast<const char*>(text));
}

bool isBlankText(const std::wstring& text) {
  for (wchar_t c : text)
    if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') return false;
  return true;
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

Parse parseDirect(const char* data, size_t size, const char* encoding, XmlNode& node, bool& tooDeep);

// Whether the bytes (in an ASCII-compatible encoding) hold a document type
// declaration, which may declare entities and attribute defaults: such
// documents take libxml2's reader, which keeps its rules for them.
bool hasDocumentType(const char* data, size_t size) {
  static constexpr char kMark[] = "<!DOCTYPE";
  return std::string_view(data, size).find(kMark) != std::string_view::npos;
}

// Parses UTF-8 (or, with encoding null, bytes in the encoding they declare)
// into node: bytes in a known encoding without a document type declaration
// through libxml2's element callbacks (parseDirect), others streaming
// through libxml2's reader. Comments, processing instructions and the DTD
// are dropped; neither external entities nor the network are touched;
// errors are not printed (the result says it all).
Parse parseBytes(const char* data, size_t size, const char* encoding, XmlNode& node, bool& tooDeep) {
  node.Clear();
  if (size > static_cast<size_t>(INT32_MAX)) return Parse::malformed;
  initLibxml();
  SilentLibxml silent;
  if (encoding != nullptr && !hasDocumentType(data, size)) {
    const Parse result = parseDirect(data, size, encoding, node, tooDeep);
    if (result != Parse::ok) node.Clear();
    return result;
  }
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (encoding != nullptr) options |= XML_PARSE_IGNORE_ENC;
  xmlTextReaderPtr reader =
      xmlReaderForMemory(data, static_cast<int>(size), nullptr, encoding, options);
  if (reader == nullptr) return Parse::malformed;
  xmlTextReaderSetErrorHandler(reader, ignoreReaderError, nullptr);
  xmlResetLastError();

  // The open elements, innermost last, and whether each has child elements.
  // Pointers stay valid: only the innermost element's child list grows.
  std::vector<XmlNode*> open;
  std::vector<bool> hasElements;
  bool ok = true;
  bool rootDone = false;
  std::size_t items = 0;
  int status;
  while (ok && (status = xmlTextReaderRead(reader)) == 1) {
    switch (xmlTextReaderNodeType(reader)) {
      case XML_READER_TYPE_ELEMENT: {
        items += 1 + static_cast<std::size_t>(std::max(0, xmlTextReaderAttributeCount(reader)));
        if (items > kMaxItems) {
          ok = false;
          break;
        }
        if (open.size() >= static_cast<size_t>(XmlNode::kMaxDepth)) {
          tooDeep = true;
          ok = false;
          break;
        }
        XmlNode* element = &node;
        if (!open.empty()) {
          hasElements.back() = true;
          element = &open.back()->children.emplace_back();
        } else if (rootDone) {
          ok = false;
          break;
        }
        element->name = fromXml(xmlTextReaderConstName(reader));
        bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
        while (xmlTextReaderMoveToNextAttribute(reader) == 1)
          element->properties[fromXml(xmlTextReaderConstName(reader))] =
              fromXml(xmlTextReaderConstValue(reader));
        xmlTextReaderMoveToElement(reader);
        if (empty) {
          rootDone = rootDone || open.empty();
        } else {
          open.push_back(element);
          hasElements.push_back(false);
        }
        break;
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (!open.empty()) open.back()->text += fromXml(xmlTextReaderConstValue(reader));
        break;
      case XML_READER_TYPE_END_ELEMENT:
        if (open.empty()) {
          ok = false;
          break;
        }
        // Indentation between child elements is layout, not text.
        if (hasElements.back() && isBlankText(open.back()->text)) open.back()->text.clear();
        open.pop_back();
        hasElements.pop_back();
        rootDone = rootDone || open.empty();
        break;
      default:
        break;
    }
  }
  ok = ok && status == 0 && rootDone && open.empty();
  if (!ok && libxmlFoundTooDeep()) tooDeep = true;
  xmlFreeTextReader(reader);
  if (!ok) node.Clear();
  return ok ? Parse::ok : items > kMaxItems ? Parse::tooMany : Parse::malformed;
}

// ---- the direct reader ---------------------------------------------------------

// Appends UTF-8 that libxml2 produced (always well formed) as wide characters.
void appendUtf8(std::wstring& out, const xmlChar* p, std::size_t n) {
  const std::size_t start = out.size();
  out.resize(start + n);  // at most one wide character per byte
  wchar_t* w = out.data() + start;
  const xmlChar* end = p + n;
  while (p < end) {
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
}

// What the element callbacks build: the open elements, innermost last, each
// with whether it has child elements (pointers stay valid: only the
// innermost element's child list grows), and the names met so far.
struct DirectRead {
  XmlNode* root = nullptr;
  std::vector<XmlNode*> open;
  std::vector<bool> hasElements;
  // Leading white space of the open element at each depth (see characters).
  std::vector<std::wstring> leadingBlank;
  bool rootDone = false;
  bool ok = true;
  bool tooDeep = false;  // an element nested deeper than XmlNode::kMaxDepth
  std::size_t items = 0;  // elements and attributes
  // Element and attribute names, decoded once per parse: libxml2 hands out
  // each name as one pointer of its dictionary (prefixed names are joined
  // and decoded each time).
  std::unordered_map<const xmlChar*, std::wstring> names;

  const std::wstring& name(const xmlChar* local, const xmlChar* prefix) {
    if (prefix != nullptr) {
      joined.clear();
      appendUtf8(joined, prefix, std::strlen(reinterpret_cast<const char*>(prefix)));
      joined += L':';
      appendUtf8(joined, local, std::strlen(reinterpret_cast<const char*>(local)));
      return joined;
    }
    auto [it, added] = names.try_emplace(local);
    if (added) appendUtf8(it->second, local, std::strlen(reinterpret_cast<const char*>(local)));
    return it->second;
  }
  std::wstring joined;
};

DirectRead& readOf(void* context) {
  return *static_cast<DirectRead*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void collapseAmpersands(std::wstring& value) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < value.size(); ++from) {
    value[to++] = value[from];
    if (value[from] == L'&' && value.compare(from, 5, L"&#38;") == 0) from += 4;
  }
  value.resize(to);
}

void startElement(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                  const xmlChar** attributes) {
  DirectRead& read = readOf(context);
  read.items += 1 + static_cast<std::size_t>(namespaceCount) + static_cast<std::size_t>(attributeCount);
  if (read.items > kMaxItems) {
    read.ok = false;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    return;
  }
  if (read.open.size() >= static_cast<std::size_t>(XmlNode::kMaxDepth)) {
    read.tooDeep = true;
    read.ok = false;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    return;
  }
  XmlNode* element = read.root;
  if (!read.open.empty()) {
    read.hasElements.back() = true;
    element = &read.open.back()->children.emplace_back();
  } else if (read.rootDone) {
    read.ok = false;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    return;
  }
  element->name = read.name(local, prefix);
  auto& properties = element->properties;
  // Namespace declarations read as the attributes they are written as.
  for (int i = 0; i < namespaceCount; ++i) {
    const xmlChar* declared = namespaces[2 * i];
    const xmlChar* uri = namespaces[2 * i + 1];
    std::wstring key = L"xmlns";
    if (declared != nullptr) {
      key += L':';
      appendUtf8(key, declared, std::strlen(reinterpret_cast<const char*>(declared)));
    }
    std::wstring& value = properties[key];
    value.clear();
    if (uri != nullptr) appendUtf8(value, uri, std::strlen(reinterpret_cast<const char*>(uri)));
  }
  // Attributes: local name, prefix, URI, value start and end.
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** a = attributes + 5 * i;
    std::wstring& value = properties[read.name(a[0], a[1])];
    value.clear();
    appendUtf8(value, a[3], static_cast<std::size_t>(a[4] - a[3]));
    // Without entity substitution libxml2 hands each '&' of a value over as
    // "&#38;" (for its own tree to read back); nothing else there holds '&'.
    if (value.find(L'&') != std::wstring::npos) collapseAmpersands(value);
  }
  read.open.push_back(element);
  read.hasElements.push_back(false);
  if (read.leadingBlank.size() < read.open.size()) read.leadingBlank.resize(read.open.size());
}

void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  DirectRead& read = readOf(context);
  if (read.open.empty()) {
    read.ok = false;
    return;
  }
  // Indentation between child elements is layout, not text: white space
  // alone in an element with child elements reads as no text.
  XmlNode& element = *read.open.back();
  std::wstring& blank = read.leadingBlank[read.open.size() - 1];
  if (!read.hasElements.back() && element.text.empty()) element.text = blank;
  blank.clear();
  read.open.pop_back();
  read.hasElements.pop_back();
  read.rootDone = read.rootDone || read.open.empty();
}

bool isBlankBytes(const xmlChar* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') return false;
  return true;
}

// Text goes to the innermost element. White space before its first other
// character waits in a buffer of that depth (kept from element to element,
// so indentation costs no allocation) until a character that is not white
// space, or the element's end, decides whether it is text.
void characters(void* context, const xmlChar* text, int length) {
  DirectRead& read = readOf(context);
  if (read.open.empty() || length <= 0) return;
  std::wstring& target = read.open.back()->text;
  const std::size_t depth = read.open.size() - 1;
  if (read.leadingBlank.size() <= depth) read.leadingBlank.resize(depth + 1);
  std::wstring& blank = read.leadingBlank[depth];
  if (target.empty()) {
    if (isBlankBytes(text, length)) {
      appendUtf8(blank, text, static_cast<std::size_t>(length));
      return;
    }
    target = blank;
    blank.clear();
  }
  appendUtf8(target, text, static_cast<std::size_t>(length));
}

void ignoreSaxError(void*, const char*, ...) {}

// Parses bytes in a known encoding without a document type declaration
// straight into node, through libxml2's element callbacks (no tree of its
// own). Entities are then only the predefined ones and character references.
Parse parseDirect(const char* data, size_t size, const char* encoding, XmlNode& node, bool& tooDeep) {
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) return Parse::malformed;
  xmlSAXHandler& sax = *context->sax;
  sax = xmlSAXHandler{};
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
  DirectRead read;
  read.root = &node;
  context->_private = &read;
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                      XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc = xmlCtxtReadMemory(context, data, static_cast<int>(size), nullptr, encoding,
                                    options);
  const bool ok = context->wellFormed != 0 && read.ok && read.rootDone && read.open.empty();
  tooDeep = read.tooDeep;
  if (doc != nullptr) xmlFreeDoc(doc);
  xmlFreeParserCtxt(context);
  return ok ? Parse::ok : read.items > kMaxItems ? Parse::tooMany : Parse::malformed;
}

Parse parseWide(const std::wstring& markup, XmlNode& node, bool& tooDeep) {
  std::string utf8 = os::to_utf8(markup);
  return parseBytes(utf8.data(), utf8.size(), "UTF-8", node, tooDeep);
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

std::u16string utf16Units(std::string_view bytes, bool littleEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
    auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return units;
}

Parse parseFileBytes(std::string_view bytes, XmlNode& node, bool& tooDeep) {
  auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
  using namespace std::string_view_literals;
  // Byte-order marks (UTF-32 is not supported).
  if (starts("\x00\x00\xFE\xFF"sv) || starts("\xFF\xFE\x00\x00"sv)) {
    node.Clear();
    return Parse::malformed;
  }
  if (starts("\xEF\xBB\xBF"sv)) return parseBytes(bytes.data() + 3, bytes.size() - 3, "UTF-8", node, tooDeep);
  if (starts("\xFF\xFE"sv)) return parseWide(os::from_utf16(utf16Units(bytes.substr(2), true)), node, tooDeep);
  if (starts("\xFE\xFF"sv)) return parseWide(os::from_utf16(utf16Units(bytes.substr(2), false)), node, tooDeep);
  // UTF-16 without a mark: '<' as one 16-bit unit.
  if (starts("<\x00"sv)) return parseWide(os::from_utf16(utf16Units(bytes, true)), node, tooDeep);
  if (starts("\x00<"sv)) return parseWide(os::from_utf16(utf16Units(bytes, false)), node, tooDeep);

  std::string encoding = declaredEncoding(bytes);
  if (encoding.empty() || encoding == "utf-8" || encoding == "utf8")
    return parseBytes(bytes.data(), bytes.size(), "UTF-8", node, tooDeep);
  // GB2312 files often hold GBK characters: read every Chinese code page as
  // its superset.
  if (encoding == "gb18030") return parseBytes(bytes.data(), bytes.size(), "GB18030", node, tooDeep);
  if (isGbkName(encoding)) return parseBytes(bytes.data(), bytes.size(), "GBK", node, tooDeep);
  if (encoding.rfind("utf-16", 0) == 0 || encoding.rfind("utf-32", 0) == 0 ||
      encoding.rfind("ucs", 0) == 0) {
    node.Clear();  // a 16- or 32-bit encoding declared in 8-bit bytes
    return Parse::malformed;
  }
  // Any other declared encoding: libxml2 decodes it when it knows it.
  return parseBytes(bytes.data(), bytes.size(), nullptr, node, tooDeep);
}

// ---- writing -----------------------------------------------------------------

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

bool isImplicit(const XmlNode& node, const std::wstring& name, const std::wstring& value) {
  return value.empty() && XmlNodeAccess::readOnly(node).count(name) != 0;
}

// Writes the element; with indent >= 0 children go on lines of their own,
// indented, unless the element has text (mixed content stays on one line).
void writeElement(std::string& out, const XmlNode& node, int indent) {
  if (indent > 0) out.append(static_cast<size_t>(indent) * 2, ' ');
  std::string name = toUtf8(node.name);
  out += '<';
  out += name;
  for (const auto& [key, value] : node.properties) {
    if (isImplicit(node, key, value)) continue;
    out += ' ';
    out += toUtf8(key);
    out += "=\"";
    appendEscaped(out, value, true);
    out += '"';
  }
  if (node.text.empty() && node.children.empty()) {
    out += "/>";
    if (indent >= 0) out += '\n';
    return;
  }
  out += '>';
  appendEscaped(out, node.text, false);
  bool layout = indent >= 0 && node.text.empty();
  if (layout) out += '\n';
  for (const XmlNode& child : node.children) writeElement(out, child, layout ? indent + 1 : -1);
  if (layout && indent > 0) out.append(static_cast<size_t>(indent) * 2, ' ');
  out += "</";
  out += name;
  out += '>';
  if (indent >= 0) out += '\n';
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
  nestedTooDeep = false;
  // Only a regular file is read: a FIFO would block the reader and a device
  // (a link to /dev/zero) never end.
  std::string bytes;
  if (os::read_regular_file(std::filesystem::path(os::to_utf8(path)), bytes, kMaxFileBytes) !=
      os::RegularRead::ok) {
    Clear();
    return false;
  }
  XmlNode parsed;
  const Parse result = parseFileBytes(bytes, parsed, nestedTooDeep);
  if (result == Parse::tooMany)
    os::notice("XML file " + os::to_utf8(path) + " holds more than " + std::to_string(kMaxItems) +
               " elements and attributes; it is not read");
  const bool ok = result == Parse::ok;
  *this = ok ? std::move(parsed) : XmlNode();
  return ok;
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

bool XmlNode::Save(const std::wstring& path) const {
  if (name.empty()) return false;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  writeElement(out, *this, 0);
  return os::write_file(std::filesystem::path(os::to_utf8(path)), out);
}

std::wstring XmlNode::GetContent() const {
  if (name.empty()) return std::wstring();
  std::string out;
  writeElement(out, *this, -1);
  return fromUtf8(out);
}

void XmlNode::Clear() {
  name.clear();
  text.clear();
  properties.clear();
  children.clear();
  m_readOnly.clear();
}

std::wstring& XmlNode::GetProperty(const std::wstring& key) {
  auto it = properties.find(key);
  if (it != properties.end()) return it->second;
  m_readOnly.insert(key);
  return properties[key];
}

const std::wstring& XmlNode::GetProperty(const std::wstring& key) const {
  auto it = properties.find(key);
  return it == properties.end() ? emptyText() : it->second;
}

bool XmlNode::HasProperty(const std::wstring& key) const {
  auto it = properties.find(key);
  return it != properties.end() && !isImplicit(*this, key, it->second);
}

void XmlNode::SetProperty(const std::wstring& key, const std::wstring& value) {
  properties[key] = value;
  m_readOnly.erase(key);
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
