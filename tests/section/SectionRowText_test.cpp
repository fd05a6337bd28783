// The text of a section-valued grid row.
#include <gtest/gtest.h>

#include "SectionRecord.h"

namespace {

// Each case pairs a label, which becomes the test name, with a section record and the row text it
// must produce.
struct RowTextCase {
    const char* label;
    section record;
    std::wstring text;
};

// Params are keyed by name, so a repeated key keeps only its last value.
section make(const std::wstring& name, const std::wstring& type,
             std::initializer_list<std::pair<const wchar_t*, double>> numbers)
{
    section s;
    s.name = name;
    s.type = type;
    for (const auto& [key, value] : numbers) s.params[key] = value;
    return s;
}

std::vector<RowTextCase> rowTextCases()
{
    section nestedInT = make(L"", L"角钢", {{L"b1", 63}, {L"b2", 40}, {L"r", 7}, {L"r1", 2.5}});
    // Replacing the t parameter with a nested section leaves its slot empty, so the text gets two
    // separators in a row: 63x40, empty, then 7 and 2.5.
    nestedInT.params[L"t"] = make(L"inner", L"圆钢", {{L"d", 5}});
    // The 工字钢 case gives its parameters out of order, but the text still reads h, b, tw, t, r, r1,
    // so the order comes from the type and not from insertion.
    return {
        {"NamedSectionShowsItsName", make(L"HW200x200", L"热轧H型钢", {{L"h", 200}}), L"HW200x200"},
        {"MissingTrailingValueKeepsItsSeparator", make(L"", L"矩形截面", {{L"w", 80}}), L"矩形截面:80x"},
        {"FullParameterListInCompactOrder",
         make(L"", L"工字钢", {{L"r1", 4.5}, {L"h", 200}, {L"b", 100}, {L"tw", 7}, {L"t", 11.4}, {L"r", 9}}),
         L"工字钢:200x100x7x11.4x9x4.5"},
        {"NestedSectionLeavesItsPlaceEmpty", nestedInT, L"角钢:63x40xx7x2.5"},
        {"WeldedHUsesItsOwnNames",
         make(L"", L"焊接H型钢", {{L"h", 400}, {L"b1", 200}, {L"b2", 250}, {L"tw", 8}, {L"tf1", 12}, {L"tf2", 14}}),
         L"焊接H型钢:400x200x250x8x12x14"},
        {"TypeOutsideTheTableShowsTypeAndColon", make(L"", L"组合截面", {{L"w", 1}}), L"组合截面:"},
        {"NeitherNameNorType", make(L"", L"", {{L"w", 1}}), L"(未定义)"},
    };
}

class SectionRowTextTest : public testing::TestWithParam<RowTextCase> {};

TEST_P(SectionRowTextTest, ShowsTheExpectedText) { EXPECT_EQ(sectionRowText(GetParam().record), GetParam().text); }

// The label becomes the test name suffix, so labels must be unique and valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, SectionRowTextTest, testing::ValuesIn(rowTextCases()),
                         [](const testing::TestParamInfo<RowTextCase>& info) { return std::string(info.param.label); });

}  // namespace
