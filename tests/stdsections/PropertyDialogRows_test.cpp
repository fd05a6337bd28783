// The property dialog at its layout's height: rows that do not fit are
// reached by scrolling the grid, and a selected row is scrolled into view.
#include <gtest/gtest.h>

#include "PropertyDialog.h"
#include "SectionDialog.h"
#include "SectionLibraries.h"
#include "StdSectionsTestSupport.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/profile.h"
#include "os/registry.h"
#include "ui/PropertyGrid.h"
#include "ui/Script.h"

namespace {

class PropertyDialogRowsTest : public ::testing::Test {
 protected:
  // Each test starts from an empty dialog layer, no message boxes and no stored profile, with the
  // libraries freshly loaded and the custom library in a scratch folder.
  void SetUp() override {
    ui::resetDialogLayer();
    os::clear_message_box_record();
    os::RegistryKey::remove(os::RegistryRoot::user, rostemiProfile().key_path());
    standardSections.clear();
    customSections.clear();
    templatesByType.clear();
    const auto data = rostemi_test::scratchFolder("rows_data");
    loadSectionLibrariesFrom(os::from_utf8(std::string(QB_SOURCE_DIR) + "/data/"),
                             os::from_utf8(data.string()) + L"/");
    // Without templates the dialogs would have no section types to choose from.
    ASSERT_FALSE(templatesByType.empty());
    ui::setPictureFolder(rostemi_test::scratchFolder("rows_pictures").string());
  }
  void TearDown() override {
    EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
    ui::resetDialogLayer();
  }
};

TEST_F(PropertyDialogRowsTest, LayoutHeightAndTheWeightRowsScrolledIntoView) {
  // The first dialog chooses the rectangle type in list 2000 and closes with ok; the property
  // dialog is then built on it.
  ASSERT_TRUE(ui::scriptedUser().add(L"choose 2000 矩形"));
  ASSERT_TRUE(ui::scriptedUser().add(L"ok"));
  CSteelSectionDlg source;
  source.runModal();
  // Selects the weight row in grid 2006, then ends the dialog.
  ASSERT_TRUE(ui::scriptedUser().add(L"select 2006 weight"));
  ASSERT_TRUE(ui::scriptedUser().add(L"end"));
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  EXPECT_EQ(dlg.dialogTemplate().height, 367);
  auto* grid = dlg.control<ui::PropertyGrid>(IDC_PROPERTY_GRID);
  ASSERT_NE(grid, nullptr);
  EXPECT_LT(grid->visibleRowCount(), static_cast<int>(grid->allItems().size()))
      << "the rows do not all fit; the grid scrolls";
  EXPECT_EQ(grid->selected(), dlg.item(L"weight"));
  EXPECT_GT(grid->topRow(), 0) << "the weight row was scrolled into view";
}

}  // namespace
