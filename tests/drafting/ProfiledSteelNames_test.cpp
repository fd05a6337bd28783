// The profiled-steel dialog's grid shows every parameter name of every type
// whole: its name column is as wide as the longest name's text.
#include <gtest/gtest.h>

#include <filesystem>

#include "DraftingTestSupport.h"
#include "ProfiledSteelDialog.h"
#include "SectionManager.h"
#include "gfx/RecordingSurface.h"
#include "os/codepage.h"
#include "ui/PropertyGrid.h"
#include "ui/ui.h"

namespace {

using drafting_test::PluginTest;

class ProfiledSteelNamesTest : public PluginTest {
protected:
    // The folder is made before ui::setPictureFolder names it, so the dialogs below run with an
    // existing picture folder; create_directories leaves one already there untouched.
    void SetUp() override {
        PluginTest::SetUp();
        std::filesystem::create_directories(QB_TEST_ENV_DIR "/steel_names");
        ui::setPictureFolder(QB_TEST_ENV_DIR "/steel_names");
    }
};

TEST_F(ProfiledSteelNamesTest, EveryParameterNameFitsItsColumn) {
    section_manager::init();
    std::vector<std::wstring> types;
    {
        // This first dialog is cancelled at once by the queued answer and serves only to read the
        // type names from combo box 6001; the answer must be queued before runModal.
        tessary::CProfiledSteelDrawDlg probe;
        ASSERT_TRUE(ui::scriptedUser().add(L"cancel"));
        probe.runModal();
        for (const ui::ListItem& item : probe.control<ui::ComboBox>(6001)->items()) types.push_back(item.text);
    }
    ASSERT_FALSE(types.empty());
    gfx::RecordingSurface measure(10, 10);
    const gfx::Font font(L"WenQuanYi Zen Hei", 12);
    for (const std::wstring& type : types) {
        SCOPED_TRACE(os::to_utf8(type));
        // Each type gets a fresh dialog with its choice and the cancel queued first, so the grid
        // read after runModal holds that type's parameters.
        ASSERT_TRUE(ui::scriptedUser().add(L"choose 6001 " + type));
        ASSERT_TRUE(ui::scriptedUser().add(L"cancel"));
        tessary::CProfiledSteelDrawDlg dialog;
        dialog.runModal();
        auto* grid = dialog.control<ui::PropertyGrid>(6000);
        ASSERT_NE(grid, nullptr);
        for (ui::PropertyItem* item : grid->allItems()) {
            const double text = measure.MeasureString(item->caption(), font).width;
            // A name needs 20 more than its measured width: text 85 wide needs a column of at
            // least 105.
            EXPECT_LE(text + 20, grid->nameColumnWidth()) << os::to_utf8(item->caption());
        }
    }
}

}  // namespace
