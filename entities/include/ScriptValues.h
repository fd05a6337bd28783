#pragma once
// Script values that modules declare beside the base library's own kinds: a
// list of named switches (ListBoolean, statement "bools") and a choice among
// texts (ListString, statement "strings"). The evaluator holds them like any
// other value; scripts read an item's flag or the selected text as members.
#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "Morvask.h"

// One named switch of a ListBoolean.
struct BRIVANE_API StringAndBoolean {
    std::wstring text;
    bool flag;

    StringAndBoolean(const std::wstring& text = std::wstring(), bool flag = true);
    StringAndBoolean(const StringAndBoolean& other);
    StringAndBoolean& operator=(const StringAndBoolean& other);
};

class BRIVANE_API ListBoolean : public xVariant {
public:
    // One item per ','-separated piece of itemNames, each switched on.
    explicit ListBoolean(const std::wstring& name = std::wstring(),
                         const std::wstring& itemNames = std::wstring());
    ListBoolean(const ListBoolean& other);
    ListBoolean& operator=(const ListBoolean& other);

    const char* _ClassName() const override;
    bool IsKindOf(const char* className) const override;
    xVariant* Clone() const override;
    ~ListBoolean() override;
    // The flags as "true"/"false" joined by ','.
    std::wstring toString() const override;
    // A bool holding the flag of the item of that name (false for none).
    xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;

    // Sets the flags in item order from the ','-separated pieces of values: a
    // non-empty piece switches its item on unless it reads as false; an empty
    // piece leaves its item. Extra pieces or items are ignored.
    void SetValues(const std::wstring& values);
    // Appends the flags ("true"/"false" joined by ',') to out.
    void GetValues(std::wstring& out) const;
    bool GetItemValue(const std::wstring& itemName) const;
    void SetItemValue(const std::wstring& itemName, bool value);

    std::vector<StringAndBoolean> items;
};

class BRIVANE_API ListString : public xVariant {
public:
    // The trimmed, non-empty ','-separated pieces of items; nothing selected.
    explicit ListString(const std::wstring& name = std::wstring(),
                        const std::wstring& items = std::wstring());
    ListString(const ListString& other);
    ListString& operator=(const ListString& other);

    const char* _ClassName() const override;
    bool IsKindOf(const char* className) const override;
    xVariant* Clone() const override;
    ~ListString() override;
    // The selected item, or the empty text when the index names none.
    std::wstring toString() const override;
    // SelectString / selectString / selectstring: the selected text;
    // SelectIndex / selectIndex / selectindex: the stored index; else the empty value.
    xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;

    // Selects the first item equal to text; no change when none is.
    void SetSelectString(const std::wstring& text);
    // Assigns the selected item to out; leaves out when the index names none.
    void GetSelectString(std::wstring& out) const;

    int selectIndex;  // -1: none; set directly without a range check
    std::vector<std::wstring> items;
};
