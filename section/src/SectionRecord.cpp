/*
 * Reads, writes and fills section records and formats their computed properties.
 * readSectionElement copies a record's attributes from an XML element, turns each child element
 * into a numeric or nested-section parameter, and can then run the type's template through
 * computeProperties. The template's callback reaches storeProperty, which files each reported
 * property under props or attachedProps. toXml writes the same shape that readSectionElement reads
 * back. fromDefaultValueXml builds a record from a declaration's compact size text or its
 * defaultSection element, then computes properties from its own XML. getPropString turns the
 * stored properties into tab-separated text.
 */
#include "SectionRecord.h"

#include <cmath>
#include <cwchar>
#include <iterator>
#include <functional>
#include <vector>

#include "SectionFunctions.h"
#include "SectionInternal.h"
#include "SectionManager.h"
#include "morvask/TextFunctions.h"

namespace {

// Runs the template of the record's type over an element and stores what it
// reports into the record. A type without a template computes nothing.
void computeProperties(section& record, XmlNode& element)
{
    // The template is looked up by the record's type alone; detailType plays no part in choosing
    // it.
    auto it = section_library::sectionTemplates().find(record.type);
    if (it == section_library::sectionTemplates().end()) return;
    // The bound callable holds the address of this local receiver, so it is usable only for the
    // duration of this call.
    EnumSectionProperty2 receiver{&record};
    using namespace std::placeholders;
    computeSectionProperties(
        it->second, element,
        std::bind(&EnumSectionProperty2::onSectionProperty, &receiver, _1, _2, _3, _4, _5));
}

// Each property becomes one line of the form "name:", three tabs, the value, three tabs, the
// description and CRLF. The lines follow the container's iteration order.
void appendPropLines(std::wstring& out, const SectionPropMap& props)
{
    for (const auto& [name, prop] : props) {
        out += name;
        out += L":\t\t\t";
        if (const double* number = std::get_if<double>(&prop.value)) {
            // What a stream of precision 10 writes (%g), without a stream
            // and its buffer for each number.
            wchar_t text[40];
            // The buffer of 40 wide characters holds any %.10g output, such as
            // "-1.234567891e+308". A negative return (an error) appends nothing. For example, 0.1
            // is written as "0.1" and 1e20 as "1e+20".
            const int length = std::swprintf(text, std::size(text), L"%.10g", *number);
            if (length > 0) out.append(text, static_cast<std::size_t>(length));
        } else {
            out += std::get<std::wstring>(prop.value);
        }
        out += L"\t\t\t";
        out += prop.desc;
        out += L"\r\n";
    }
}

// Index 0 files the property under the whole section and any other index under that attached
// section, matching getPropString's headings. A non-null textValue makes the property a text and
// ignores value. A repeated name overwrites the earlier entry.
void storeProperty(section* target, int index, const wchar_t* name, const wchar_t* textValue,
                   double value, const wchar_t* description)
{
    if (!target || !name) return;
    SectionPropValue prop;
    if (textValue)
        prop.value = std::wstring(textValue);
    else
        prop.value = value;
    // A null description is stored as empty text, so appendPropLines can append it without a
    // check.
    prop.desc = description ? description : L"";
    if (index == 0)
        target->props[name] = std::move(prop);
    else
        target->attachedProps[index][name] = std::move(prop);
}

}  // namespace

// A throwing conversion or a non-finite result returns false and leaves value untouched, so the
// caller's default stands. For example, "12.5" gives true and 12.5, while "abc" or "inf" gives
// false.
bool parseNumber(const std::wstring& text, double& value)
{
    try {
        const double number = lexical_cast<double>(text);
        // A section measure is finite: "inf" and "nan" are no measures.
        if (!std::isfinite(number)) return false;
        value = number;
        return true;
    } catch (...) {
        return false;
    }
}

const std::wstring& attributeOf(const XmlNode& node, const std::wstring& name)
{
    return node.GetProperty(name);
}

// A parameter that is a number takes no more room than a number and a tag.
static_assert(sizeof(section::Param) <= 2 * sizeof(double));

// The section is held through a unique_ptr because a section's parameters can themselves be
// sections. A section cannot contain its own type by value. Every constructor here makes a
// section, so a new NestedSection is never empty.
NestedSection::NestedSection() : value_(std::make_unique<section>()) {}
NestedSection::NestedSection(const section& value) : value_(std::make_unique<section>(value)) {}
NestedSection::NestedSection(section&& value) : value_(std::make_unique<section>(std::move(value))) {}
// Copying is deep: each copy owns a separate section, so editing a nested parameter of one record
// leaves the others alone. A moved-from source holds null and copies as null.
NestedSection::NestedSection(const NestedSection& other)
    : value_(other.value_ ? std::make_unique<section>(*other.value_) : nullptr)
{
}
NestedSection::NestedSection(NestedSection&& other) noexcept = default;

NestedSection& NestedSection::operator=(const NestedSection& other)
{
    if (this != &other) value_ = other.value_ ? std::make_unique<section>(*other.value_) : nullptr;
    return *this;
}

NestedSection& NestedSection::operator=(NestedSection&& other) noexcept = default;
NestedSection::~NestedSection() = default;

// These compare the nested sections through section's operators, that is, by name only.
bool operator==(const NestedSection& a, const NestedSection& b) { return *a == *b; }
bool operator<(const NestedSection& a, const NestedSection& b) { return *a < *b; }

section::section() = default;
section::section(const section& other) = default;
section& section::operator=(const section& other) = default;
section::~section() = default;

// Records are ordered and compared by name only. Two records with the same name but different
// parameters compare equal.
bool section::operator<(const section& other) const { return name < other.name; }
bool section::operator==(const section& other) const { return name == other.name; }

// Numbers become child elements named by their key with the number as text. Nested sections become
// their own "section" element, with innerName holding the key. Children follow params' iteration
// order.
XmlNode section::toXml() const
{
    XmlNode node(L"section");
    node.SetProperty(L"name", name);
    node.SetProperty(L"type", type);
    node.SetProperty(L"detailType", detailType);
    node.SetProperty(L"libName", libName);
    for (const auto& [key, param] : params) {
        if (const double* number = std::get_if<double>(&param)) {
            XmlNode child(key);
            child.text = lexical_cast<std::wstring>(*number);
            node.children.push_back(std::move(child));
        } else {
            XmlNode child = std::get<NestedSection>(param)->toXml();
            child.SetProperty(L"innerName", key);
            node.children.push_back(std::move(child));
        }
    }
    return node;
}

// Adds to params without clearing them, so existing entries that the node lacks remain. The result
// is false if any numeric child, here or in a nested section, fails to parse, yet every other
// child is still read. For example, <h>200</h><b>x</b> sets h to 200 and returns false.
bool readSectionElement(section& record, XmlNode& node, bool withProperties)
{
    record.type = attributeOf(node, L"type");
    record.name = attributeOf(node, L"name");
    record.detailType = attributeOf(node, L"detailType");
    record.libName = attributeOf(node, L"libName");
    bool allNumbers = true;
    for (XmlNode& child : node.children) {
        // A nested section without innerName has no key to be stored under and is dropped.
        if (child.name == L"section") {
            const std::wstring& innerName = attributeOf(child, L"innerName");
            if (innerName.empty()) continue;
            section nested;
            // A bad number of an attached section is one of the record.
            if (!readSectionElement(nested, child, withProperties)) allNumbers = false;
            record.params[innerName] = std::move(nested);
        } else if (child.name == L"property") {
            continue;
        } else {
            double value = 0;
            if (parseNumber(child.text, value))
                record.params[child.name] = value;
            else
                allNumbers = false;
        }
    }
    // Properties are computed from the element as given, not from the record just filled.
    if (withProperties) computeProperties(record, node);
    return allNumbers;
}

void section::fromXml(XmlNode& node)
{
    try {
        readSectionElement(*this, node);
    } catch (...) {
        // Only an allocation failure gets here; the record keeps what it got.
    }
}

void section::fromDefaultValueXml(XmlNode& declaration)
{
    try {
        const std::wstring dv = attributeOf(declaration, L"defaultValue");
        if (!dv.empty()) {
            std::vector<std::wstring> parts;
            // For example, "工字钢:200x100x7x11.4x9x4.5" gives the type and the name
            // "200x100x7x11.4x9x4.5". The name's pieces 200, 100, 7, 11.4, 9 and 4.5 then go to h,
            // b, tw, t, r and r1. Text after a second colon is ignored.
            split_vector(parts, dv, L':', false);
            // A declaration whose type is not a base section type leaves the record unchanged.
            if (parts.size() < 2 || !section_manager::isBaseSectionType(parts[0])) return;
            type = parts[0];
            name = parts[1];
            std::vector<std::wstring> pieces;
            split_vector(pieces, parts[1], L'x', false);
            if (const auto* names = parameterNamesOf(type)) {
                // Extra pieces beyond the type's names are ignored, and missing ones leave their
                // trailing parameters unset.
                for (std::size_t i = 0; i < pieces.size() && i < names->size(); ++i) {
                    double value = 0;
                    // A piece that is not a number leaves its parameter unset.
                    if (parseNumber(pieces[i], value)) params[(*names)[i]] = value;
                }
            }
        } else {
            XmlNode* defaultSection = declaration.GetNode(L"section/defaultSection");
            if (!defaultSection) return;
            std::wstring defaultType = attributeOf(*defaultSection, L"type");
            // Both angle variants are read as the single angle row of the parameter table.
            if (defaultType == L"等边角钢" || defaultType == L"不等边角钢") defaultType = L"角钢";
            if (!section_manager::isBaseSectionType(defaultType)) return;
            type = defaultType;
            name = attributeOf(*defaultSection, L"name");
            libName = attributeOf(*defaultSection, L"category");
            for (const XmlNode& child : defaultSection->children) {
                double value = 0;
                if (!parseNumber(child.text, value)) continue;
                // The name as written is always stored, so an older name appears both under its
                // own key and under the newer one.
                params[child.name] = value;
                // Older names of some parameters.
                if (type == L"焊接H型钢") {
                    if (child.name == L"t1") params[L"tf1"] = value;
                    if (child.name == L"t2") params[L"tf2"] = value;
                } else if (type == L"角钢") {
                    if (child.name == L"B") params[L"b1"] = value;
                    if (child.name == L"b") params[L"b2"] = value;
                }
            }
        }
        // Both branches compute properties from the record's own XML form, the same shape
        // readSectionElement receives.
        XmlNode element = toXml();
        computeProperties(*this, element);
    } catch (...) {
        // Only an allocation failure gets here; the record keeps what it got.
    }
}

// Appends to out without clearing it. The whole section's block comes first, then one block per
// attached index in attachedProps' order, each headed by twelve em dashes on either side.
void section::getPropString(std::wstring& out) const
{
    const std::wstring dashes(12, L'\u2014');
    out += L"\r\n" + dashes + L"全截面" + dashes + L"\r\n";
    appendPropLines(out, props);
    for (const auto& [index, attached] : attachedProps) {
        out += L"\r\n" + dashes + L"第" + lexical_cast<std::wstring>(index) + L"个附属截面" +
               dashes + L"\r\n";
        appendPropLines(out, attached);
    }
}

// Both receivers file a property the same way; a null target or name is ignored.
void EnumSectionProperty::onSectionProperty(int index, const wchar_t* name,
                                            const wchar_t* textValue, double value,
                                            const wchar_t* description)
{
    storeProperty(target, index, name, textValue, value, description);
}

void EnumSectionProperty2::onSectionProperty(int index, const wchar_t* name,
                                             const wchar_t* textValue, double value,
                                             const wchar_t* description)
{
    storeProperty(target, index, name, textValue, value, description);
}
