// The text editing commands from qbhost scripts, the text-number sequence
// dialog (preview, fixed width, stored choice, numbers too long for an int)
// and the rich-text label it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../../drafting/utilities/src/ToolCommandList.h"
#include "DraftingTestSupport.h"
#include "Dunvale.h"
#include "RichTextLabel.h"
#include "gfx/RecordingSurface.h"
#include "TextNumberDialog.h"
#include "TextNumbers.h"
#include "ToolScriptHost.h"
#include "gfx/CairoSurface.h"
#include "ui/ui.h"

namespace {

using tool_script::text;

// Runs scripts in the host process and reads back the DXF entities it leaves.
class TextCommandScripts : public tool_script::ToolScriptTest {
protected:
    static std::vector<tool_script::DxfEntity> texts(const tool_script::HostRun& r) { return r.ofType("TEXT"); }
    // Returns the first TEXT with exactly this value, or null. Tests use it both to find a result
    // and to prove a text is gone.
    static const tool_script::DxfEntity* find(const tool_script::HostRun& r, const std::string& value) {
        for (const auto& e : r.entities)
            if (e.type == "TEXT" && e.text == value) return &e;
        return nullptr;
    }
};

TEST_F(TextCommandScripts, MergeAccumulateAndSplit) {
    // Merge takes A1 at x 0, B at 20 and - at 50 in x order, giving "A1B-". Accumulate runs twice
    // on 2.5 and 4; the second run is cancelled at the point prompt. Split picks the point 12,303
    // on "ABCDE".
    const tool_script::HostRun r = host(
        text("0,0", 10, "A1") + text("50,0", 10, "-") + text("20,0", 10, "B") +
            "qbSingleLineTextMerge\n> select window -5,-5 80,20\n" +
            text("0,100", 10, "2.5") + text("40,100", 10, "4") +
            "qbTextAccumulate\n> select window -5,95 80,120\n> point 200,100\n"
            "qbTextAccumulate\n> select window -5,95 80,120\n> cancel\n" +
            text("0,300", 10, "ABCDE") + "qbPointsSplitText\n> select window -5,295 80,320\n> point 12,303\n> none\n",
        "text_merge_split");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("选择文本:"));
    EXPECT_TRUE(r.has("插入点："));
    EXPECT_TRUE(r.has("选取文本上的点："));
    // Merge: left to right into the leftmost; the other two erased.
    const auto* merged = find(r, "A1B-");
    ASSERT_NE(merged, nullptr) << r.out;
    EXPECT_NEAR(merged->p10[0], 0, 1e-9);
    EXPECT_EQ(find(r, "B"), nullptr);
    EXPECT_EQ(find(r, "-"), nullptr);
    // Accumulate: the sum where the user picked, in the first text's height;
    // the cancelled run adds nothing.
    const auto* sum = find(r, "6.5");
    ASSERT_NE(sum, nullptr);
    // The sum is 2.5 + 4 = 6.5, placed at the picked x 200.
    EXPECT_NEAR(sum->p10[0], 200, 1e-9);
    EXPECT_NEAR(sum->g40, 10, 1e-9);
    // Unlike merge, accumulate keeps the texts it read.
    EXPECT_NE(find(r, "2.5"), nullptr);
    EXPECT_NE(find(r, "4"), nullptr);
    // Split before the third character: AB stays, CDE starts where C was drawn.
    const auto* ab = find(r, "AB");
    const auto* cde = find(r, "CDE");
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(cde, nullptr);
    EXPECT_NEAR(ab->p10[0], 0, 1e-9);
    EXPECT_NEAR(cde->p10[0], 10, 1e-9);
    EXPECT_NEAR(cde->p10[1], 300, 1e-9);
    // One merged text, plus 2.5, 4 and 6.5 from accumulate, plus AB and CDE from the split, makes
    // six.
    EXPECT_EQ(texts(r).size(), 1u + 3u + 2u);
}

// Texts whose sum no number can hold (or that are no finite number) are
// told and give no text, not one reading "inf".
TEST_F(TextCommandScripts, AccumulateBeyondTheRangeWritesNothing) {
    // Three runs: 1e308 + 1e308 overflows, inf + -inf is no finite number, and 1e308 + -1e308 = 0
    // fits. Only the third script line answers a point prompt.
    const tool_script::HostRun r = host(
        text("0,0", 10, "1e308") + text("40,0", 10, "1e308") +
            "qbTextAccumulate\n> select window -5,-5 80,20\n" +
            text("0,100", 10, "inf") + text("40,100", 10, "-inf") +
            "qbTextAccumulate\n> select window -5,95 80,120\n" +
            text("0,200", 10, "1e308") + text("40,200", 10, "-1e308") +
            "qbTextAccumulate\n> select window -5,195 80,220\n> point 200,200\n",
        "text_accumulate_range");
    ASSERT_EQ(r.status, 0) << r.out;
    std::size_t told = 0;
    // Counts the messages by searching again from one past each hit.
    for (std::size_t at = r.out.find("合计超出范围，未生成文本"); at != std::string::npos;
         at = r.out.find("合计超出范围，未生成文本", at + 1))
        ++told;
    EXPECT_EQ(told, 2u) << r.out;
    std::vector<std::string> all;
    for (const auto& t : texts(r)) all.push_back(t.text);
    std::sort(all.begin(), all.end());
    // Sorted: the six selected texts and the single sum "0".
    const std::vector<std::string> expected = {"-1e308", "-inf", "0", "1e308", "1e308", "1e308", "inf"};
    EXPECT_EQ(all, expected) << "the selected texts and the one sum that fits";
    const auto* zero = find(r, "0");
    ASSERT_NE(zero, nullptr);
    EXPECT_NEAR(zero->p10[0], 200, 1e-9);
}

// The sum is written as a drafter writes it: 1.1 and 2.2 make 3.3, not the
// 3.3000000000000003 of their binary sum.
TEST_F(TextCommandScripts, AccumulateWritesTheHandFigure) {
    const tool_script::HostRun r = host(
        text("0,0", 10, "1.1") + text("40,0", 10, "2.2") +
            "qbTextAccumulate\n> select window -5,-5 80,20\n> point 200,0\n" +
            text("0,100", 10, "0.1") + text("40,100", 10, "0.2") +
            "qbTextAccumulate\n> select window -5,95 80,120\n> point 200,100\n",
        "text_accumulate_figure");
    ASSERT_EQ(r.status, 0) << r.out;
    // 1.1 + 2.2 in binary is 3.3000000000000003, but the text must read 3.3. Likewise 0.1 + 0.2
    // must give 0.3.
    const auto* sum = find(r, "3.3");
    ASSERT_NE(sum, nullptr) << r.out;
    EXPECT_NEAR(sum->p10[0], 200, 1e-9);
    const auto* tenths = find(r, "0.3");
    ASSERT_NE(tenths, nullptr) << r.out;
    EXPECT_NEAR(tenths->p10[1], 100, 1e-9);
}

TEST_F(TextCommandScripts, NumberSequenceAndStatistics) {
    const std::filesystem::path dialogs = std::filesystem::path(QB_TEST_ENV_DIR) / "tools" / "dialogs";
    // Emptied so that the picture check at the end sees only files written by this run.
    std::filesystem::remove_all(dialogs);
    // A-09 with step 1 places A-10 and A-11 at y -20 and -40, and none ends. KL has no digits.
    // N99999999999 has eleven digits, too many for an int, so a message box is answered before the
    // dialog. Statistics runs on B, A, A at height 5, then on a lone line where no text is found.
    const tool_script::HostRun r = host(
        text("0,0", 10, "A-09") +
            "qbTextNumberAccumulate\n> select window -5,-5 60,20\n> point 0,0\n"
            "dialog type 6007 1\ndialog ok\n> point 0,-20\n> point 0,-40\n> none\n" +
            text("100,0", 10, "KL") + "qbTextNumberAccumulate\n> select window 95,-5 130,20\n> point 100,0\n" +
            text("200,0", 10, "N99999999999") +
            "qbTextNumberAccumulate\n> select window 195,-5 400,20\n> point 200,0\nmsgbox ok\ndialog ok\ndialog cancel\n" +
            text("0,500", 5, "B") + text("0,520", 5, "A") + text("0,540", 5, "A") +
            "qbTextStatistics\n> select window -5,495 40,560\n> point 100,500\n" +
            tool_script::line("2000,0", "2010,0") + "qbTextStatistics\n> select window 1990,-5 2020,5\n",
        "text_sequence", "--dialog-png " + quote(dialogs.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("选择参考文字:"));
    EXPECT_TRUE(r.has("参考点:"));
    EXPECT_TRUE(r.has("插入点:"));
    EXPECT_TRUE(r.has("[文本数字序列#6052] end 1"));
    EXPECT_TRUE(r.has("参考文本中未找到数字。"));
    EXPECT_TRUE(r.has("所选数字位数太多，无法递增。")) << "a number beyond an int is a message";
    EXPECT_TRUE(r.has("[文本数字序列#6052] end 2"));
    EXPECT_TRUE(r.has("结果插入点:"));
    EXPECT_TRUE(r.has("未找到!"));
    const auto* ten = find(r, "A-10");
    const auto* eleven = find(r, "A-11");
    ASSERT_NE(ten, nullptr) << r.out;
    ASSERT_NE(eleven, nullptr);
    EXPECT_NEAR(ten->p10[1], -20, 1e-9);
    EXPECT_NEAR(eleven->p10[1], -40, 1e-9);
    // Statistics: one line per value in order, two heights apart.
    const auto* a = find(r, "A:2");
    const auto* b = find(r, "B:1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(a->p10[0], 100, 1e-9);
    EXPECT_NEAR(a->p10[1], 500, 1e-9);
    // The second line is two heights below the first: 500 - 2*5 = 490.
    EXPECT_NEAR(b->p10[1], 490, 1e-9);
    EXPECT_NEAR(b->g40, 5, 1e-9);
    bool picture = false;
    // Any file name containing the dialog id 6052 counts as the picture written through
    // --dialog-png.
    for (const auto& e : std::filesystem::directory_iterator(dialogs))
        picture = picture || e.path().filename().string().find("6052") != std::string::npos;
    EXPECT_TRUE(picture);
}

// The dialog itself: preview lines for the chosen number, fixed width that
// pads but never cuts (so no two copies repeat), and the stored choice.
class TextNumberDialogTest : public drafting_test::PluginTest {
protected:
    // Returns the texts of preview list 6051 in order.
    std::vector<std::wstring> preview(tessary::CTextNumAccuDlg& dialog) {
        std::vector<std::wstring> lines;
        auto* list = dialog.control<ui::ListBox>(6051);
        for (int i = 0; i < list->count(); ++i) lines.push_back(list->itemText(i));
        return lines;
    }
};

struct SequenceCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* choose;  // combo entry, or null for the first
    const wchar_t* step;
    bool fixed;
    std::vector<std::wstring> expected;  // the five preview lines
    std::vector<std::wstring> copies;    // nextNumberedText after OK
};

class Sequences : public TextNumberDialogTest, public ::testing::WithParamInterface<SequenceCase> {};

// Every action except OK is queued before the dialog is built, and OK after; runModal plays them
// all in the queued order.
TEST_P(Sequences, PreviewAndCopies) {
    const SequenceCase& k = GetParam();
    const std::wstring s = k.text;
    const auto spans = tessary::digitRuns(s);
    if (k.choose) ui::scriptedUser().add(std::wstring(L"choose 6001 ") + k.choose);
    ui::scriptedUser().add(std::wstring(L"type 6007 ") + k.step);
    ui::scriptedUser().add(k.fixed ? L"check 6050" : L"uncheck 6050");
    tessary::CTextNumAccuDlg dialog(s, spans);
    ui::scriptedUser().add(L"ok");
    ASSERT_EQ(dialog.runModal(), ui::kIdOk);
    std::vector<std::wstring> copies;
    // Each call returns the next copy, starting one step after the reference. For A-09 with step 1
    // that is A-10, then A-11.
    for (std::size_t i = 0; i < k.copies.size(); ++i) copies.push_back(tessary::nextNumberedText(dialog));
    EXPECT_EQ(copies, k.copies);
    std::vector<std::wstring> lines = preview(dialog);
    // Five preview values followed by a "......" line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.back(), L"......");
    lines.pop_back();
    EXPECT_EQ(lines, k.expected);
}

// A-9 with fixed width grows to A-10 instead of being cut to A-0. P007 keeps three digits. A step
// of "2x" steps the second number 3 by 2. A step of "x" leaves B12 unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, Sequences,
    ::testing::Values(
        SequenceCase{"PaddedKeepsWidth", L"A-09", nullptr, L"1", true,
                     {L"A-10", L"A-11", L"A-12", L"A-13", L"A-14"}, {L"A-10", L"A-11"}},
        SequenceCase{"FixedWidthGrowsInsteadOfRepeating", L"A-9", nullptr, L"1", true,
                     {L"A-10", L"A-11", L"A-12", L"A-13", L"A-14"}, {L"A-10", L"A-11", L"A-12"}},
        SequenceCase{"ZerosInFront", L"P007", nullptr, L"1", true, {L"P008", L"P009", L"P010", L"P011", L"P012"},
                     {L"P008"}},
        SequenceCase{"FreeWidth", L"A-09", nullptr, L"1", false, {L"A-10", L"A-11", L"A-12", L"A-13", L"A-14"},
                     {L"A-10"}},
        SequenceCase{"StepWithSuffix", L"GL1-3", L"第2个数字", L"2x", false,
                     {L"GL1-5", L"GL1-7", L"GL1-9", L"GL1-11", L"GL1-13"}, {L"GL1-5", L"GL1-7"}},
        SequenceCase{"NoStep", L"B12", nullptr, L"x", false, {L"B12", L"B12", L"B12", L"B12", L"B12"}, {L"B12"}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// "1-22-333" has three digit runs, so the combo offers three entries. With none chosen, the stored
// index stays 0.
TEST_F(TextNumberDialogTest, OffersEveryNumberAndRemembersTheFixedWidth) {
    const std::wstring s = L"1-22-333";
    const auto spans = tessary::digitRuns(s);
    ASSERT_EQ(spans.size(), 3u);
    {
        ui::scriptedUser().add(L"check 6050");
        ui::scriptedUser().add(L"ok");
        tessary::CTextNumAccuDlg dialog(s, spans);
        ASSERT_EQ(dialog.runModal(), ui::kIdOk);
        auto* numbers = dialog.control<ui::ComboBox>(6001);
        ASSERT_EQ(numbers->count(), 3);
        EXPECT_EQ(numbers->itemText(2), L"第3个数字");
        EXPECT_EQ(tessary::chosenNumberIndex, 0);
    }
    // Built without running. The fixed-width flag and the step come from what the first dialog
    // stored.
    tessary::CTextNumAccuDlg again(s, spans);
    EXPECT_EQ(again.fixedWidth, 1);
    EXPECT_EQ(again.stepText, L"1");
}

class TextCommandInProcess : public drafting_test::PluginTest {};

// qbTextStatistics places its result where the user picked in a user
// coordinate system moved by (1000, 500).
TEST_F(TextCommandInProcess, StatisticsPointIsConvertedToWorld) {
    for (const wchar_t* value : {L"B", L"A"}) {
        const double at[3] = {0, 0, 0};
        // Both texts are at the origin with height 4; B is created before A.
        ASSERT_EQ(AppendEntityToCurDbs1(TextCreate2(at, value, nullObjectId, 4, 0)), 0);
    }
    // With the user coordinate system moved by (1000, 500), the answer point 0,0 is world (1000,
    // 500).
    cad::host().editor().setUcs(cad::Matrix3d::translation(cad::Vec3(1000, 500, 0)));
    answer({L"select all", L"point 0,0"});
    tessary::cmdTextStatistics();
    std::vector<std::pair<std::wstring, cad::Point3>> made;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Entity* entity = nullptr;
        ASSERT_EQ(id.db->openAs(id, cad::OpenMode::Read, entity), cad::Status::Ok);
        DbObjectHandle handle = entity;
        wchar_t buffer[64] = {0};
        TextString(handle, buffer, 64);
        double p[3];
        TextPosition(handle, p);
        // Only texts containing ':' are results; the inputs B and A are skipped.
        if (std::wstring(buffer).find(L':') != std::wstring::npos) made.push_back({buffer, {p[0], p[1], p[2]}});
        entity->close();
    }
    ASSERT_EQ(made.size(), 2u);
    // A comes first though B was created first. B is placed two heights lower: 500 - 2*4 = 492.
    EXPECT_EQ(made[0].first, L"A:1");
    EXPECT_DOUBLE_EQ(made[0].second.x, 1000);
    EXPECT_DOUBLE_EQ(made[0].second.y, 500);
    EXPECT_EQ(made[1].first, L"B:1");
    EXPECT_DOUBLE_EQ(made[1].second.y, 492);
}

// The rich-text label: words, spaces and colours as drawn.
struct RichCase {
    const char* name;
    const wchar_t* text;
    std::vector<std::wstring> words;
    std::vector<bool> spaced;           // a space's width before the word
    std::vector<std::uint32_t> colours;  // 0x00BBGGRR per word
    std::vector<unsigned> flags;
};

class RichText : public ::testing::TestWithParam<RichCase> {};

// The gap between the end of the previous run and the start of this one must be either one space
// width or zero.
TEST_P(RichText, DrawsTheWordsInTheirStyles) {
    const RichCase& k = GetParam();
    gfx::CairoSurface surface(400, 30);
    std::vector<tessary::RichRun> runs;
    const gfx::Font font(L"WenQuanYi Zen Hei", 16);
    tessary::drawRichText(surface, gfx::RectF{0, 0, 400, 30}, k.text, font, 0x000000, &runs);
    std::vector<std::wstring> words;
    for (const auto& r : runs) words.push_back(r.text);
    ASSERT_EQ(words, k.words);
    // Measured on the same surface with the same font, so it matches the layout's own space.
    const double space = surface.MeasureString(L" ", font).width;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const double end = i == 0 ? 0 : runs[i - 1].x + runs[i - 1].width;
        EXPECT_NEAR(runs[i].x - end, k.spaced[i] ? space : 0, 1e-9) << i;
        EXPECT_EQ(runs[i].colour, k.colours[i]) << i;
        if (!k.flags.empty()) {
            // Only the low five bits are compared. From the CapitalTags case: b and strong 1, i 2,
            // u 4, sup 8, sub 16.
            EXPECT_EQ(runs[i].flags & 0x1F, k.flags[i]) << i;
        }
    }
}

// '#ff0000' gives 0x0000FF because colours are stored as 0x00BBGGRR. Several blanks give one
// space. An unknown opening tag is drawn as the word "<xyz>", while its closing tag gives no word.
INSTANTIATE_TEST_SUITE_P(
    Texts, RichText,
    ::testing::Values(
        RichCase{"RedNumber", L"A<font color='#ff0000'>12</font>B", {L"A", L"12", L"B"}, {false, false, false},
                 {0, 0x0000FF, 0}, {}},
        RichCase{"BlanksAreOneSpace", L"a   b <b> c", {L"a", L"b", L"c"}, {false, true, true}, {0, 0, 0}, {0, 0, 1}},
        RichCase{"NoHashGreen", L"<font color='00ff00'>g</font>", {L"g"}, {false}, {0x00FF00}, {}},
        RichCase{"CapitalTags", L"<B>x</B><Strong>y</Strong><SUB>z</SUB><sup>w</sup><u>v</u><i>t</i>",
                 {L"x", L"y", L"z", L"w", L"v", L"t"}, {false, false, false, false, false, false},
                 {0, 0, 0, 0, 0, 0}, {1, 1, 16, 8, 4, 2}},
        RichCase{"BreaksDrawNothing", L"a<br>b<p>c", {L"a", L"b", L"c"}, {false, false, false}, {0, 0, 0}, {}},
        RichCase{"UnknownTags", L"a<xyz>b</xyz>c", {L"a", L"<xyz>", L"b", L"c"}, {false, false, false, false},
                 {0, 0, 0, 0}, {}}),
    [](const ::testing::TestParamInfo<RichCase>& info) { return std::string(info.param.name); });

// Without a rectangle the text starts at the current position and may use
// the device's width from there: words that start beyond the right edge are
// not drawn, and a position at or past the edge draws nothing. The recording
// surface's metric: 0.5 em a Latin character, so at 20 units "ab" is 20 wide
// and a space 10.
struct PositionCase {
    const char* name;
    double x, y;
    std::vector<std::wstring> drawn;  // the strings drawn
    std::vector<double> left;         // their layout's left
    std::vector<double> width;        // their layout's width
};

class RichTextAtPosition : public ::testing::TestWithParam<PositionCase> {};

// Layout at font 20: ab runs 0 to 20, a space of 10, cd 30 to 50, efghijkl 60 to 140, mn at 150.
// Each drawn width is the device width 200 minus its left: 200, 170, 140, 50. From x 150 only ab
// (150) and cd (180) start before 200.
TEST_P(RichTextAtPosition, UsesTheDeviceWidthFromThere) {
    const PositionCase& k = GetParam();
    gfx::RecordingSurface surface(200, 30);
    std::vector<tessary::RichRun> runs;
    // Expected to return 0 in every case.
    EXPECT_EQ(tessary::drawRichText(surface, gfx::PointF{k.x, k.y}, L"ab <font color='#ff0000'>cd</font> efghijkl mn",
                                    gfx::Font(L"WenQuanYi Zen Hei", 20), 0x000000, &runs),
              0);
    const auto strings = surface.RecordsOf(gfx::RecordKind::String);
    ASSERT_EQ(strings.size(), k.drawn.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(strings[i].text, k.drawn[i]) << i;
        EXPECT_DOUBLE_EQ(strings[i].rect.x, k.left[i]) << i;
        EXPECT_DOUBLE_EQ(strings[i].rect.y, k.y) << i;
        EXPECT_DOUBLE_EQ(strings[i].rect.width, k.width[i]) << i;
    }
    if (strings.size() > 1) {
        // The second drawn string is the red cd.
        EXPECT_EQ(strings[1].brush.color, gfx::Color::FromColorRef(0x0000FF));
    }
    // The runs are laid out from the position whatever is drawn.
    ASSERT_EQ(runs.size(), 4u);
    // These run positions are the same in every case, wherever the text starts.
    EXPECT_DOUBLE_EQ(runs[1].x, 30);
    EXPECT_DOUBLE_EQ(runs[3].x, 150);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, RichTextAtPosition,
    ::testing::Values(PositionCase{"AtTheLeft", 0, 5, {L"ab", L"cd", L"efghijkl", L"mn"}, {0, 30, 60, 150},
                                   {200, 170, 140, 50}},
                      PositionCase{"NearTheRightEdge", 150, 4, {L"ab", L"cd"}, {150, 180}, {50, 20}},
                      PositionCase{"AtTheRightEdge", 200, 0, {}, {}, {}},
                      PositionCase{"BeyondTheDevice", 500, 0, {}, {}, {}}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// With nine colours nested, the ninth is shown but the eighth is not saved:
// the innermost closing tag brings back the colour before the eighth tag.
TEST(RichTextColours, TheStackHoldsEight) {
    std::wstring s;
    // Builds nine nested font tags with colours #000001 to #000009. Since i is always below 10,
    // every colour gets one padding zero.
    for (int i = 1; i <= 9; ++i) s += L"<font color='#0000" + std::wstring(i < 10 ? L"0" : L"") + std::to_wstring(i) + L"'>";
    s += L"n</font>m";
    gfx::CairoSurface surface(200, 30);
    std::vector<tessary::RichRun> runs;
    tessary::drawRichText(surface, gfx::RectF{0, 0, 200, 30}, s, gfx::Font(L"WenQuanYi Zen Hei", 16), 0, &runs);
    ASSERT_EQ(runs.size(), 2u);
    // '#000009' gives 0x090000 in 0x00BBGGRR. After the closing tag, m gets 0x070000, the colour
    // before the eighth tag.
    EXPECT_EQ(runs[0].colour, 0x090000u);
    EXPECT_EQ(runs[1].colour, 0x070000u);
}

TEST(RichTextColours, ParsesHexPairs) {
    // '#FF8000' gives R FF, G 80, B 00, so 0x0080FF. Surrounding quotes, single or double, are
    // allowed, and a leading # is optional. Non-hex digits give 0.
    EXPECT_EQ(tessary::parseHtmlColour(L"'#FF8000'"), 0x0080FFu);
    EXPECT_EQ(tessary::parseHtmlColour(L"\"00ff00\""), 0x00FF00u);
    EXPECT_EQ(tessary::parseHtmlColour(L"#zz0000"), 0x000000u);
}

}  // namespace
