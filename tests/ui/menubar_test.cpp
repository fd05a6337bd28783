// The menu bar in a top-level window: moving along the bar with a drop-down
// open closes it and opens the button under the mouse through the bar's
// posted message (a drop-down or a command), and sub-menus cascade beside
// their row while their parent stays open.
#include <algorithm>

#include "ProbeDialog.h"
#include "gfx/RecordingSurface.h"
#include "ui/Menu.h"
#include "ui/Picture.h"

namespace uitest {
namespace {

enum Button { kFile = 0, kRun = 1, kHelp = 2, kOff = 3 };

ui::Menu sampleMenu() {
  ui::Menu more, file, help, menu;
  more.append(12, L"甲");
  more.append(13, L"乙");
  file.append(11, L"新建");
  file.appendPopup(L"更多", more);
  file.appendSeparator();
  file.append(14, L"退出");
  help.append(31, L"关于");
  menu.appendPopup(L"文件", file);
  menu.append(20, L"运行");
  menu.appendPopup(L"帮助", help);
  menu.append(40, L"禁用").enabled = false;
  return menu;
}

// A top-level window with the bar docked at its top; the ids the bar ran.
class MenuBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    top_.setRect(ui::Rect{0, 0, 640, 400});
    bar_.setMenu(sampleMenu());
    top_.adoptChild(&bar_);
    bar_.setRect(ui::Rect{0, 0, 640, ui::MenuBar::kBarHeight});
    bar_.setCommandHook([this](int id) {
      ran_.push_back(id);
      return true;
    });
  }
  void TearDown() override {
    if (ui::DropDown* d = ui::DropDown::outermost()) d->closeSilently();
    ui::pumpMessages();
    UiTest::TearDown();
  }
  ui::Point centre(int button) const {
    const ui::Rect r = bar_.buttonRect(button);
    return ui::Point{r.x + r.width / 2, r.y + r.height / 2};
  }
  void mouse(ui::MouseAction a, ui::Point p) { bar_.userMouse(ui::MouseEvent{a, ui::MouseButton::Left, p, 0}); }
  // The first row of the innermost open drop-down ("" when none is open).
  static std::wstring openFirstRow() {
    const ui::DropDown* d = ui::DropDown::active();
    return d && d->rowCount() > 0 ? d->rows()[0].text : L"";
  }
  static ui::Point rowCentre(int row) { return ui::Point{20, 1 + row * ui::DropDown::kRowHeight + 9}; }

  ui::Window top_;
  ui::MenuBar bar_;
  std::vector<int> ran_;
};

struct SwitchCase {
  const char* name;
  int target;              // the button the mouse moves onto
  std::wstring firstRow;   // of the drop-down open after the posted message ("" none)
  std::vector<int> ran;    // the commands run
};

std::ostream& operator<<(std::ostream& os, const SwitchCase& c) { return os << c.name; }

class MenuSwitchTest : public MenuBarTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MenuSwitchTest, OpenDropDownClosesAndThePostedMessageOpensTheButtonUnderTheMouse) {
  const SwitchCase& c = GetParam();
  mouse(ui::MouseAction::Down, centre(kFile));
  ASSERT_EQ(openFirstRow(), L"新建");
  // Open a cascade too: it closes with its parent.
  ASSERT_TRUE(ui::DropDown::active()->userChoose(1));
  ASSERT_EQ(openFirstRow(), L"甲");

  mouse(ui::MouseAction::Move, centre(c.target));
  // Until the message is delivered the old drop-downs are gone and nothing
  // new is open; the button under the mouse is tracked.
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  EXPECT_EQ(bar_.trackedItem(), c.target);
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(ui::pumpMessages(), 1) << "one message posted";

  EXPECT_EQ(openFirstRow(), c.firstRow);
  EXPECT_EQ(ran_, c.ran);
  EXPECT_EQ(bar_.isDroppedDown(), !c.firstRow.empty());
  if (!c.firstRow.empty()) {
    EXPECT_EQ(ui::DropDown::active()->rect().x, bar_.buttonRect(c.target).x);
    EXPECT_EQ(ui::DropDown::active()->rect().y, bar_.rect().bottom());
  } else {
    // The menu ended: moving along the bar switches nothing any more.
    mouse(ui::MouseAction::Move, centre(kHelp));
    EXPECT_EQ(ui::pumpMessages(), 0);
    EXPECT_EQ(ui::DropDown::active(), nullptr);
  }
}

const SwitchCase kSwitchCases[] = {
    {"ToAnotherDropDown", kHelp, L"关于", {}},
    {"ToAButtonWithACommandRunsIt", kRun, L"", {20}},
    {"ToADisabledButtonOpensNothing", kOff, L"", {}},
};

INSTANTIATE_TEST_SUITE_P(Bar, MenuSwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(MenuBarTest, MovesThatSwitchNothingPostNothing) {
  // No drop-down open: moving along the bar opens and runs nothing.
  mouse(ui::MouseAction::Move, centre(kRun));
  mouse(ui::MouseAction::Move, centre(kHelp));
  EXPECT_EQ(ui::pumpMessages(), 0);
  EXPECT_EQ(ui::DropDown::active(), nullptr);

  mouse(ui::MouseAction::Down, centre(kFile));
  ASSERT_EQ(openFirstRow(), L"新建");
  // Within the tracked button, and off the buttons: the drop-down stays.
  mouse(ui::MouseAction::Move, ui::Point{centre(kFile).x + 1, centre(kFile).y});
  mouse(ui::MouseAction::Move, ui::Point{630, 5});
  EXPECT_EQ(ui::pumpMessages(), 0);
  EXPECT_EQ(openFirstRow(), L"新建");
  EXPECT_TRUE(ran_.empty());
}

TEST_F(MenuBarTest, MessageForAButtonNoLongerTrackedOpensNothing) {
  mouse(ui::MouseAction::Down, centre(kFile));
  mouse(ui::MouseAction::Move, centre(kHelp));
  // The user clicks 文件 again before the message arrives.
  mouse(ui::MouseAction::Down, centre(kFile));
  ASSERT_EQ(openFirstRow(), L"新建");
  EXPECT_EQ(ui::pumpMessages(), 1);
  EXPECT_EQ(openFirstRow(), L"新建");
  EXPECT_EQ(bar_.trackedItem(), kFile);
}

TEST_F(MenuBarTest, SubMenuCascadesBesideItsRowAndTheParentStaysOpen) {
  mouse(ui::MouseAction::Down, centre(kFile));
  ui::DropDown* parent = ui::DropDown::active();
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->rows()[1].subMenu);
  parent->userMouse(ui::MouseEvent{ui::MouseAction::Up, ui::MouseButton::Left, rowCentre(1), 0});

  ui::DropDown* sub = ui::DropDown::active();
  ASSERT_NE(sub, parent);
  EXPECT_EQ(ui::DropDown::outermost(), parent) << "the parent stays open";
  EXPECT_EQ(parent->cascade(), sub);
  EXPECT_EQ(sub->cascadedFrom(), parent);
  EXPECT_EQ(sub->cascadeRow(), 1);
  EXPECT_EQ(sub->rows()[0].text, L"甲");
  // On the parent's right, overlapping its border, first row level with 更多.
  EXPECT_EQ(sub->rect().x, parent->rect().right() - 2);
  EXPECT_EQ(sub->rect().y, parent->rect().y + ui::DropDown::kRowHeight);
  EXPECT_TRUE(bar_.isDroppedDown());

  // Both show in the picture, the sub-menu painted over the parent.
  gfx::RecordingSurface surface(top_.width(), top_.height());
  ui::paintWindow(top_, surface);
  std::vector<std::wstring> texts;
  for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String)) texts.push_back(r.text);
  for (const wchar_t* t : {L"新建", L"更多", L"退出", L"甲", L"乙"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << "missing row";
  const auto& children = top_.children();
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children.back(), sub);

  // Choosing a row of the sub-menu closes both and runs it.
  sub->userMouse(ui::MouseEvent{ui::MouseAction::Up, ui::MouseButton::Left, rowCentre(1), 0});
  EXPECT_EQ(ran_, std::vector<int>{13});
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  EXPECT_FALSE(bar_.isDroppedDown());
  EXPECT_EQ(top_.children().size(), 1u) << "only the bar is left";
}

TEST_F(MenuBarTest, SubMenuFollowsTheMouseAndEscapeClosesOnlyIt) {
  mouse(ui::MouseAction::Down, centre(kFile));
  ui::DropDown* parent = ui::DropDown::active();
  ASSERT_NE(parent, nullptr);
  auto move = [&](int row) {
    parent->userMouse(ui::MouseEvent{ui::MouseAction::Move, ui::MouseButton::Left, rowCentre(row), 0});
  };
  // Resting on the sub-menu row opens it; on another row it closes again.
  move(1);
  ASSERT_NE(parent->cascade(), nullptr);
  ui::DropDown* sub = parent->cascade();
  move(1);
  EXPECT_EQ(parent->cascade(), sub) << "the same row keeps the same sub-menu";
  move(0);
  EXPECT_EQ(parent->cascade(), nullptr);
  EXPECT_EQ(ui::DropDown::active(), parent);

  // Escape in the sub-menu closes it alone; the menu stays open.
  move(1);
  ASSERT_NE(parent->cascade(), nullptr);
  EXPECT_TRUE(ui::DropDown::active()->onKey(ui::Key::Escape));
  EXPECT_EQ(ui::DropDown::active(), parent);
  EXPECT_TRUE(bar_.isDroppedDown());
  // A click on the bar's empty part closes everything.
  move(1);
  mouse(ui::MouseAction::Down, ui::Point{630, 5});
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  EXPECT_EQ(bar_.trackedItem(), -1);
  EXPECT_TRUE(ran_.empty());
}

TEST_F(UiTest, CascadeOpensOnTheLeftWhenTheRightHasNoRoom) {
  ui::Window top;
  top.setRect(ui::Rect{0, 0, 300, 120});
  ui::Window owner;
  top.adoptChild(&owner);
  owner.setRect(ui::Rect{0, 0, 300, 20});
  std::vector<ui::DropRow> rows(4);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].text = L"行" + std::to_wstring(i);
  rows[3].subMenu = true;
  ui::DropDown* parent = ui::DropDown::open(owner, ui::Rect{200, 0, 100, 20}, rows, 30, {});
  ASSERT_NE(parent, nullptr);
  std::vector<ui::DropRow> subRows(5);
  for (auto& r : subRows) r.text = L"很长的子菜单行文字";
  ui::DropDown* sub = ui::DropDown::openCascade(*parent, 3, subRows, 30, {});
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->rect().right(), parent->rect().x + 2) << "on the left of its parent";
  // Moved up so that it ends at the window's bottom.
  EXPECT_EQ(sub->rect().bottom(), top.height());
  EXPECT_LT(sub->rect().y, parent->rect().y + 3 * ui::DropDown::kRowHeight);
  // A row that does not exist, or a drop-down that is not open, cascades nothing.
  EXPECT_EQ(ui::DropDown::openCascade(*parent, 9, subRows, 30, {}), nullptr);
  parent->closeSilently();
  EXPECT_EQ(ui::DropDown::active(), nullptr) << "the chain closed with its outermost";
  EXPECT_EQ(ui::DropDown::openCascade(*parent, 3, subRows, 30, {}), nullptr);
}

}  // namespace
}  // namespace uitest
