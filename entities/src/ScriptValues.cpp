// ListBoolean and ListString script values.
#include "ScriptValues.h"

#include <cstring>
#include <list>

// One item of a bool list: its name and its flag.
StringAndBoolean::StringAndBoolean(const std::wstring& text, bool flag) : text(text), flag(flag) {}
StringAndBoolean::StringAndBoolean(const StringAndBoolean& other) = default;
StringAndBoolean& StringAndBoolean::operator=(const StringAndBoolean& other) = default;

// ---- ListBoolean -----------------------------------------------------------

ListBoolean::ListBoolean(const std::wstring& name, const std::wstring& itemNames) : xVariant(name) {
    // Each comma-separated piece becomes an item that starts out true.
    std::list<std::wstring> pieces;
    split_list(pieces, itemNames, L',', false);
    for (const std::wstring& piece : pieces) items.emplace_back(piece, true);
}

ListBoolean::ListBoolean(const ListBoolean& other) = default;

ListBoolean& ListBoolean::operator=(const ListBoolean& other) {
    // Self-assignment is skipped so the items are not copied onto themselves.
    if (this != &other) {
        xVariant::operator=(other);
        items = other.items;
    }
    return *this;
}

ListBoolean::~ListBoolean() = default;

const char* ListBoolean::_ClassName() const { return "ListBoolean"; }

bool ListBoolean::IsKindOf(const char* className) const {
    return className && std::strcmp(className, _ClassName()) == 0;
}

xVariant* ListBoolean::Clone() const { return new ListBoolean(*this); }

// The flags are joined in item order, e.g. "true,false,true".
std::wstring ListBoolean::toString() const {
    std::wstring text;
    GetValues(text);
    return text;
}

xVariant* ListBoolean::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
    // The member name is looked up as an item name; an unknown name gives false, in a new unnamed
    // xBool.
    return new xBool(std::wstring(), GetItemValue(std::wstring(nameBegin, nameEnd)));
}

// The values pair with the items by position until either runs out: on three items "false,,true"
// clears the first, leaves the second and sets the third; extra pieces are ignored.
void ListBoolean::SetValues(const std::wstring& values) {
    std::list<std::wstring> pieces;
    split_list(pieces, values, L',', false);
    auto item = items.begin();
    for (auto piece = pieces.begin(); piece != pieces.end() && item != items.end(); ++piece, ++item)
        if (!piece->empty()) item->flag = !is_false(*piece);
}

// Appends to out without clearing it first.
void ListBoolean::GetValues(std::wstring& out) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += L',';
        out += items[i].flag ? L"true" : L"false";
    }
}

bool ListBoolean::GetItemValue(const std::wstring& itemName) const {
    // With duplicate names the first matching item wins, here and in SetItemValue; SetItemValue
    // ignores a name that no item has.
    for (const StringAndBoolean& item : items)
        if (item.text == itemName) return item.flag;
    return false;
}

void ListBoolean::SetItemValue(const std::wstring& itemName, bool value) {
    for (StringAndBoolean& item : items) {
        if (item.text == itemName) {
            item.flag = value;
            return;
        }
    }
}

// ---- ListString ------------------------------------------------------------

ListString::ListString(const std::wstring& name, const std::wstring& itemText)
    : xVariant(name), selectIndex(-1) {
    // selectIndex -1 means no item is selected.
    std::list<std::wstring> pieces;
    split_list(pieces, itemText, L',', true);
    items.assign(pieces.begin(), pieces.end());
}

ListString::ListString(const ListString& other) = default;

ListString& ListString::operator=(const ListString& other) {
    if (this != &other) {
        xVariant::operator=(other);
        selectIndex = other.selectIndex;
        items = other.items;
    }
    return *this;
}

ListString::~ListString() = default;

const char* ListString::_ClassName() const { return "ListString"; }

bool ListString::IsKindOf(const char* className) const {
    return className && std::strcmp(className, _ClassName()) == 0;
}

xVariant* ListString::Clone() const { return new ListString(*this); }

// Gives the selected item's text, or an empty string when the index is out of range.
std::wstring ListString::toString() const {
    std::wstring text;
    GetSelectString(text);
    return text;
}

xVariant* ListString::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
    const std::wstring member(nameBegin, nameEnd);
    // Three spellings of each member are accepted; any other name gives a plain xVariant.
    if (member == L"SelectString" || member == L"selectString" || member == L"selectstring")
        return new xString(std::wstring(), toString());
    if (member == L"SelectIndex" || member == L"selectIndex" || member == L"selectindex")
        return new xInt(std::wstring(), selectIndex);
    return new xVariant();
}

void ListString::SetSelectString(const std::wstring& text) {
    // Selects the first item equal to the text; when none matches, the previous selection stays.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            selectIndex = static_cast<int>(i);
            return;
        }
    }
}

void ListString::GetSelectString(std::wstring& out) const {
    // out is left untouched when the index is negative or past the last item.
    if (selectIndex >= 0 && static_cast<std::size_t>(selectIndex) < items.size())
        out = items[static_cast<std::size_t>(selectIndex)];
}
