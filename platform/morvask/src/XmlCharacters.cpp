// What XML 1.0 can hold: its names (its characters: XmlNode::IsXmlChar,
// inline in the header, as the writer asks it of every character). The one
// check every store's XML goes through when it is written (XmlNode::Save,
// XmlWriter, GetContent), and the refusal of such characters where a dialog
// takes typed text for a store.
#include <cstdint>
#include <string>

#include "morvask/XmlNode.h"
#include "os/message_box.h"

namespace {

std::uint32_t codeOf(wchar_t c) { return static_cast<std::uint32_t>(c); }

// NameStartChar of XML 1.0 (fifth edition), the colon aside.
bool isNameStart(std::uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// NameChar of XML 1.0 (fifth edition), the colon aside.
bool isNameChar(std::uint32_t c) {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool XmlNode::IsXmlName(const std::wstring& name) {
  // The reader resolves namespaces: a colon may only part a prefix from the
  // local name, both names of their own. One pass: the writer asks it of
  // every element and attribute.
  bool partStarts = true;
  bool colon = false;
  for (wchar_t c : name) {
    const std::uint32_t u = codeOf(c);
    if (u == ':') {
      if (partStarts || colon) return false;
      colon = true;
      partStarts = true;
    } else if (partStarts ? !isNameStart(u) : !isNameChar(u)) {
      return false;
    } else {
      partStarts = false;
    }
  }
  return !partStarts;
}

std::wstring XmlNode::StorableText(const std::wstring& text, std::size_t* leftOut) {
  std::wstring kept;
  kept.reserve(text.size());
  for (wchar_t c : text)
    if (IsXmlChar(c)) kept += c;
  if (leftOut != nullptr) *leftOut = text.size() - kept.size();
  return kept;
}

bool RefuseUnstorableCharacters(std::wstring& text, const void* owner) {
  std::size_t leftOut = 0;
  std::wstring kept = XmlNode::StorableText(text, &leftOut);
  if (leftOut == 0) return false;
  text = std::move(kept);
  os::message_box(owner, L"输入的文字中含有无法保存的字符（如控制字符），这些字符已被删除。", L"提示",
                  os::box_ok | os::box_icon_warning);
  return true;
}
