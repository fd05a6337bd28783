// The arguments of the last menu-bar command as the plug-in's commands read
// them, and the preview's zoom limits.
#include <gtest/gtest.h>

#include <cwchar>

#include "DraftingTestSupport.h"
#include "MenuCommand.h"
#include "Preview.h"
#include "ToolCommands.h"

namespace {

using drafting_test::PluginTest;

// Text that provider hands out; each test sets it just before running the menu command, so the
// cases share it one after another.
std::wstring g_providerText;

// Copies the shared text into the caller's buffer, up to maxChars characters, and reports success;
// the third argument is ignored.
bool provider(wchar_t* buffer, int maxChars, unsigned) {
    std::wcsncpy(buffer, g_providerText.c_str(), static_cast<std::size_t>(maxChars));
    return true;
}

struct MenuCase {
    const char* name;
    std::wstring text;
    std::wstring arguments;
    // The command that reads them (the menu text's first word by default).
    std::wstring command = L"";
};

// Name of the command that reads the arguments: the explicit command if one is given, else the
// text up to the first blank. For example, "qbTextAlignCurve   U" gives "qbTextAlignCurve". With
// no blank, find returns npos and the whole text is taken; with a leading blank the name is empty.
std::wstring readerOf(const MenuCase& c) {
    if (!c.command.empty()) return c.command;
    return c.text.substr(0, c.text.find(L' '));
}

class MenuArguments : public PluginTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuArguments, AreTheTextAfterTheFirstBlank) {
    // Clearing first keeps an earlier case's command out of the "nothing chosen yet" check.
    dunvale::clearLastMenuCommand();
    EXPECT_EQ(tessary::lastMenuCommandArguments(readerOf(GetParam())), L"") << "nothing chosen yet";
    g_providerText = GetParam().text;
    dunvale::runMenuCommand(provider, 1);
    EXPECT_EQ(tessary::lastMenuCommandText(), GetParam().text);
    EXPECT_EQ(tessary::lastMenuCommandArguments(readerOf(GetParam())), GetParam().arguments);
    // With no name given, the arguments are read for the running tool command, and none is running
    // here.
    EXPECT_EQ(tessary::lastMenuCommandArguments(), L"") << "no tool command is running";
    // Cleared again so later tests start with no last command.
    dunvale::clearLastMenuCommand();
}

// The name field becomes each case's test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Texts, MenuArguments,
    ::testing::Values(MenuCase{"LeadingBlanksGo", L"qbTextAlignCurve   U", L"U"},
                      MenuCase{"TrailingBlanksStay", L"qbScriptQuickDraw 柱脚 铰接柱脚 ", L"柱脚 铰接柱脚 "},
                      MenuCase{"CommandAlone", L"qbDrawScript", L""},
                      MenuCase{"BlankFirst", L" qbDrawScript x", L""},
                      MenuCase{"NameInAnyCase", L"QBLOCKSELECTEDLAYERS false", L"false", L"qbLockSelectedLayers"},
                      MenuCase{"AnotherCommandsItem", L"qbTextAlignCurve CD", L"", L"qbLockSelectedLayers"},
                      MenuCase{"NameOnlyStartsTheWord", L"qbLockSelectedLayersX true", L"", L"qbLockSelectedLayers"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Wheel turns zoom by 1.25 or 0.8 about the pointer while the total factor
// stays within 0.02 and 50; a middle double-click zooms to the extents and
// starts counting again.
TEST_F(PluginTest, PreviewZoomStaysWithinItsBounds) {
    tessary::CDbShowWnd preview;
    preview.setRect({0, 0, 200, 150});
    preview.showEmpty();
    ui::MouseEvent wheel;
    wheel.action = ui::MouseAction::Wheel;
    // Pointer at the centre of the 200 x 150 rectangle.
    wheel.point = {100, 75};
    wheel.wheelDelta = 120;
    // 1.25^17 ≈ 44.409 stays under 50; one more turn would give about 55.5.
    for (int i = 0; i < 17; ++i) preview.onMouse(wheel);
    EXPECT_NEAR(preview.zoomFactor(), 44.4089, 1e-3);
    preview.onMouse(wheel);
    EXPECT_NEAR(preview.zoomFactor(), 44.4089, 1e-3) << "the 18th turn would pass 50";
    wheel.wheelDelta = -120;
    // One backward turn: 44.409 × 0.8 ≈ 35.527.
    preview.onMouse(wheel);
    EXPECT_NEAR(preview.zoomFactor(), 35.5271, 1e-3);
    ui::MouseEvent extents;
    extents.action = ui::MouseAction::DoubleClick;
    extents.button = ui::MouseButton::Middle;
    preview.onMouse(extents);
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 1.0);
    // From 1.0, 0.8^17 ≈ 0.0225 stays above 0.02, while 0.8^18 ≈ 0.018 would fall below it.
    for (int i = 0; i < 18; ++i) preview.onMouse(wheel);
    EXPECT_NEAR(preview.zoomFactor(), 0.0225, 1e-4) << "the 18th backward turn is ignored";
}

}  // namespace
