#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "SectionApi.h"

#include "morvask/XmlNode.h"

// One computed property of a section: a number or a text, with its description.
struct SECTION_API SectionPropValue {
    std::variant<double, std::wstring> value;
    std::wstring desc;
};

using SectionPropMap = std::map<std::wstring, SectionPropValue>;

class section;

// An attached section as a parameter holds it: the section by value, kept
// apart so that a parameter that is a number takes no room for a whole
// section. Copies copy the section; two compare as their sections do. A
// moved-from one holds no section until it is assigned one.
class SECTION_API NestedSection {
public:
    NestedSection();
    // Implicit: a section is assigned to a parameter as it is.
    NestedSection(const section& value);
    NestedSection(section&& value);
    NestedSection(const NestedSection& other);
    NestedSection(NestedSection&& other) noexcept;
    NestedSection& operator=(const NestedSection& other);
    NestedSection& operator=(NestedSection&& other) noexcept;
    ~NestedSection();

    const section& operator*() const { return *value_; }
    section& operator*() { return *value_; }
    const section* operator->() const { return value_.get(); }
    section* operator->() { return value_.get(); }

    friend SECTION_API bool operator==(const NestedSection& a, const NestedSection& b);
    friend SECTION_API bool operator<(const NestedSection& a, const NestedSection& b);

private:
    std::unique_ptr<section> value_;
};

// The value record of one steel cross section: its identifying texts, its
// input values (numbers and attached sections by name) and the properties
// computed for it. Two records are the same section when their names are equal.
class SECTION_API section {
public:
    using Param = std::variant<double, NestedSection>;

    std::wstring name;
    std::wstring type;
    std::wstring detailType;
    std::wstring libName;
    std::map<std::wstring, Param> params;
    SectionPropMap props;                   // the whole section (index 0)
    std::map<int, SectionPropMap> attachedProps;  // attached sections, by index

    section();
    section(const section& other);
    section& operator=(const section& other);
    ~section();

    bool operator<(const section& other) const;
    bool operator==(const section& other) const;

    // The element form "section" with the four texts as attributes and one
    // child per parameter; properties are never written.
    XmlNode toXml() const;
    // Fills the record from its element form and recomputes its properties
    // with the template of its type.
    void fromXml(XmlNode& node);
    // Fills the record from an input declaration of a template or module
    // (its defaultValue text, or its older defaultSection child) and computes
    // its properties.
    void fromDefaultValueXml(XmlNode& declaration);
    // Appends the text listing of the computed properties.
    void getPropString(std::wstring& out) const;
};

// Receivers that store reported properties into a record; bind one to its
// record and pass it as the callback of CreateSection.
struct SECTION_API EnumSectionProperty {
    section* target = nullptr;
    void onSectionProperty(int index, const wchar_t* name, const wchar_t* textValue, double value,
                           const wchar_t* description);
};

struct SECTION_API EnumSectionProperty2 {
    section* target = nullptr;
    void onSectionProperty(int index, const wchar_t* name, const wchar_t* textValue, double value,
                           const wchar_t* description);
};

// The text a section-valued grid row shows for its section: its name; for a
// nameless section its type, ":" and the type's parameters in compact-text
// order joined by "x" (a missing or nested parameter leaves its place empty),
// so that the text reads back as a compact section text; "(未定义)" for a
// section with neither name nor type.
SECTION_API std::wstring sectionRowText(const section& record);
