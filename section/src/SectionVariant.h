#pragma once

// The script value of a section in section templates: owns one region and
// answers member access with its section properties and shape parameters.

#include <string>

#include "GeRegion.h"
#include "morvask/XmlNode.h"
#include "morvask/xVariant.h"

class SectionVariant : public xVariant {
public:
    explicit SectionVariant(const std::wstring& name = std::wstring());
    SectionVariant(const SectionVariant& other);
    SectionVariant& operator=(const SectionVariant& other) = delete;
    ~SectionVariant() override;

    const char* _ClassName() const override;
    bool IsKindOf(const char* className) const override;
    xVariant* Clone() const override;
    std::wstring toString() const override;
    xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;
    void MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                    int argCount) override;

    // Replaces the region (deleting the old one); takes ownership.
    void setRegion(GeRegion* newRegion);

    GeRegion* region = nullptr;  // owned, may be null
};

// Builds the value's region from a declaration element: attributes varName
// and type, one child element per parameter.
void sectionVariantFromXml(XmlNode& element, SectionVariant& value);
// Builds the value's region from a compact text "type:n1xn2x...".
void createRegionByType(SectionVariant& value, const std::wstring& text);
