// The property dialog's real-number items as a user meets them: a click on a
// result selects its whole text (so it can be copied), a click on an input
// leaves the caret at the end, and the longest results fit their cells.
#include <gtest/gtest.h>

#include <string>

#include "GridItems.h"
#include "PropertyDialog.h"
#include "SectionDialog.h"
#include "StdSectionsTestSupport.h"
#include "os/codepage.h"
#include "ui/PropertyGrid.h"
#include "ui/Script.h"

namespace {

class GridItemsTest : public rostemi_test::DialogFixture {
 protected:
  GridItemsTest() : DialogFixture("griditems") {}
};

struct ClickCase {
  const char* name;
  const wchar_t* item;
  bool selectsAll;  // a result; an input leaves the caret at the end
};

class ValueClick : public GridItemsTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ValueClick, SelectsAResultsWholeText) {
  const ClickCase& c = GetParam();
  act({L"choose 2000 矩形", L"prop 2006 b = 100", L"prop 2006 h = 200", L"ok"});
  CSteelSectionDlg source;
  source.runModal();
  act({std::wstring(L"clickvalue 2006 ") + c.item, L"end"});
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  auto* grid = dlg.control<ui::PropertyGrid>(IDC_PROPERTY_GRID);
  ASSERT_NE(grid, nullptr);
  CRealProp* item = dlg.item(c.item);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->readOnly, c.selectsAll);
  EXPECT_EQ(grid->selected(), item);
  ASSERT_EQ(grid->inPlaceItem(), item);
  EXPECT_EQ(grid->inPlaceText(), item->valueText());
  EXPECT_EQ(grid->inPlaceSelection(), c.selectsAll ? item->valueText() : L"");
}

INSTANTIATE_TEST_SUITE_P(Items, ValueClick,
                         ::testing::Values(ClickCase{"Area", L"Area", true}, ClickCase{"Ix", L"Ix", true},
                                           ClickCase{"Density", L"density", false},
                                           ClickCase{"NewY", L"newY", false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The longest numbers the items show are the moments of a large section,
// written out as plain numbers of 21 digits (an input such as the neutral
// axis is refused beyond 1e12): they fit their cells, so resting the mouse on
// them shows no tooltip. How a cut value shows whole in a tooltip is the
// grid's own behaviour, tested with the grid.
TEST_F(GridItemsTest, TheLongestValuesFitTheirCells) {
  act({L"choose 2000 矩形", L"prop 2006 b = 330000", L"prop 2006 h = 330000", L"ok"});
  CSteelSectionDlg source;
  source.runModal();
  act({L"hover 2006 Area", L"hover 2006 Ix", L"end"});
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  auto* grid = dlg.control<ui::PropertyGrid>(IDC_PROPERTY_GRID);
  ASSERT_NE(grid, nullptr);
  const std::wstring ix = dlg.item(L"Ix")->valueText();
  EXPECT_EQ(ix.size(), 21u) << os::to_utf8(ix);
  EXPECT_FALSE(dlg.item(L"Area")->valueTruncated()) << os::to_utf8(dlg.item(L"Area")->valueText());
  EXPECT_FALSE(dlg.item(L"Ix")->valueTruncated()) << os::to_utf8(ix);
  EXPECT_EQ(grid->toolTip(), L"");
  ASSERT_FALSE(ui::dialogRuns().empty());
  EXPECT_FALSE(ui::dialogRuns().back().picture.empty());
}

}  // namespace
