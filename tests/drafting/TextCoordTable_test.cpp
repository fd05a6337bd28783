// The text coordinate table from a qbhost script: rows sorted by number,
// the first of two equal labels kept, coordinates relative to the base
// point in one decimal, columns as wide as their longest text; and the
// number helpers behind it.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "TextNumbers.h"
#include "ToolScriptHost.h"

namespace {

class TextCoordTableScript : public tool_script::ToolScriptTest {};

TEST_F(TextCoordTableScript, ListsLabelsByNumberRelativeToTheBasePoint) {
    using tool_script::text;
    const tool_script::HostRun r = host(
        text("1100,300", 50, "3") + text("1000,100", 50, "1") + text("1200,99.99996", 50, "2号") +
            text("1300,100", 50, "5") + text("1400,100", 50, "5") + text("1500,100", 50, "12abc") +
            "qbTextCoordTable\n> select window 900,0 1700,400\n> point 1000,100\n> point 0,0\n",
        "text_coord_table");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("选择文本:"));
    EXPECT_TRUE(r.has("输入文本基点："));
    EXPECT_TRUE(r.has("输入表格基点："));
    std::vector<tool_script::DxfEntity> cells;
    for (const auto& e : r.ofType("TEXT"))
        if (e.p10[0] < 900) cells.push_back(e);
    ASSERT_EQ(cells.size(), 5u * 4u);
    const double h = cells[0].g40;
    ASSERT_GT(h, 0);
    const std::vector<std::vector<std::string>> rows{{"1", "0.0", "0.0", "0.0"},
                                                     {"2", "200.0", "0.0", "0.0"},
                                                     {"3", "100.0", "200.0", "0.0"},
                                                     {"5", "300.0", "0.0", "0.0"},
                                                     {"12", "500.0", "0.0", "0.0"}};
    // Widths: the longest number "12" (2 characters), "500.0", "200.0", "0.0".
    const double W[4] = {2 * h, 5 * h, 5 * h, 3 * h};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        double x = 0.2 * h;
        for (std::size_t c = 0; c < 4; ++c) {
            const auto& cell = cells[row * 4 + c];
            EXPECT_EQ(cell.text, rows[row][c]) << row << "," << c;
            EXPECT_NEAR(cell.p10[0], x, 1e-9);
            EXPECT_NEAR(cell.p10[1], -1.5 * h - 2 * h * static_cast<double>(row), 1e-9);
            x += W[c];
        }
    }
    // Six row lines (five tops and the bottom), the left border and four
    // column lines reaching down to the bottom.
    int horizontal = 0, vertical = 0;
    for (const auto& e : r.ofType("LINE")) {
        if (e.p10[1] == e.p11[1]) {
            ++horizontal;
            EXPECT_NEAR(e.p11[0] - e.p10[0], W[0] + W[1] + W[2] + W[3], 1e-9);
        } else {
            ++vertical;
            EXPECT_NEAR(e.p11[1], -10 * h, 1e-9);
        }
    }
    EXPECT_EQ(horizontal, 6);
    EXPECT_EQ(vertical, 5);
}

struct LeadingCase {
    const char* name;
    const wchar_t* text;
    int value;
};

class LeadingInteger : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingInteger, ReadsTheLeadingDecimalInteger) {
    EXPECT_EQ(tessary::leadingInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingInteger,
    ::testing::Values(LeadingCase{"Plain", L"12", 12}, LeadingCase{"Suffix", L"12abc", 12},
                      LeadingCase{"Decimal", L"1.5", 1}, LeadingCase{"Blanks", L"  7x", 7},
                      LeadingCase{"Negative", L"-3", -3}, LeadingCase{"None", L"abc", 0},
                      LeadingCase{"Empty", L"", 0}, LeadingCase{"TooLong", L"99999999999999999999", INT_MAX}),
    [](const ::testing::TestParamInfo<LeadingCase>& info) { return std::string(info.param.name); });

}  // namespace
