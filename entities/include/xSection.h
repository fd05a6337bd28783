#pragma once
// Script value of a steel section: a section record of the section library.
// Scripts read its name, type, computed properties and parameters as members.
#include <string>

#include "BrivaneApi.h"
#include "Morvask.h"
#include "SectionRecord.h"

class BRIVANE_API xSection : public xVariant {
public:
    // An empty section record.
    explicit xSection(const std::wstring& name = std::wstring());
    xSection(const xSection& other);
    xSection& operator=(const xSection& other);

    const char* _ClassName() const override;
    bool IsKindOf(const char* className) const override;
    xVariant* Clone() const override;
    ~xSection() override;
    // The section's name.
    std::wstring toString() const override;
    // secType, secName, minXY, maxXY, a computed property or a parameter
    // (also under the other names scripts use for it); the real 0 otherwise.
    xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;

    section sec;
};
