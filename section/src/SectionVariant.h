#pragma once

// The script value of a section in section templates: holds one region and
// answers member access with its section properties and shape parameters.

#include <memory>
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

    // Replaces the region (letting go of the old one); takes ownership. The
    // region is complete by the time the value is copied: it is not changed
    // after that (a piece placed from it is a clone).
    void setRegion(GeRegion* newRegion);

    GeRegion* region = nullptr;  // owned together with the value's copies, may be null

private:
    // Copies of the value share its region instead of cloning it: a
    // template's expression context is copied for each composition and each
    // property entry that runs statements, with every section in it.
    std::shared_ptr<GeRegion> shared_;
};

// Builds the value's region from a declaration element: attributes varName
// and type, one child element per parameter.
void sectionVariantFromXml(XmlNode& element, SectionVariant& value);
// Builds the value's region from a compact text "type:n1xn2x...".
void createRegionByType(SectionVariant& value, const std::wstring& text);
