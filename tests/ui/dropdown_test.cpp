// The drop-down window: a combo box's list opened by the scripted user and
// chosen from, its place in the dialog and in the picture, grid items'
// drop-downs, check rows, and the other acts that close it.
#include <algorithm>
#include <filesystem>

#include "ProbeDialog.h"
#include "gfx/RecordingSurface.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

struct DropCase {
  const char* name;
  std::vector<std::wstring> actions;
  std::vector<std::string> events;  // the combo box's and the grid's notifications
  int comboSel;                     // the combo box's selection afterwards
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) { return os << c.name; }

class DropActionTest : public UiTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropActionTest, NotifiesAsAPersonsClicksWould) {
  const DropCase& c = GetParam();
  script(c.actions);
  ProbeDialog dlg;
  EXPECT_EQ(dlg.runModal(), ui::kIdCancel);
  std::vector<std::string> seen;
  for (const std::string& e : dlg.events)
    if (e.rfind("106 ", 0) == 0 || e.rfind("115 ", 0) == 0) seen.push_back(e);
  EXPECT_EQ(seen, c.events);
  EXPECT_EQ(dlg.control<ui::ComboBox>(kCombo)->curSel(), c.comboSel);
  EXPECT_EQ(ui::DropDown::active(), nullptr) << "the end of the run closes any list";
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0)
      << (ui::scriptedUser().errors().empty() ? std::string() : "script error");
}

const DropCase kDropCases[] = {
    {"DropdownThenDropChooses", {L"dropdown 106", L"drop 工字钢"},
     {"106 dropped down", "106 selection changed", "106 closed up"}, 2},
    {"ChooseTheSameItemChangesNothing", {L"dropdown 106", L"drop #1"}, {"106 dropped down", "106 closed up"}, 1},
    {"ChooseFromTheOpenList", {L"dropdown 106", L"choose 106 角钢"},
     {"106 dropped down", "106 selection changed", "106 closed up"}, 0},
    {"EscapeClosesWithoutAChoice", {L"dropdown 106", L"key escape"}, {"106 dropped down", "106 closed up"}, 1},
    {"KeysMoveAndEnterChooses", {L"dropdown 106", L"key down", L"key enter"},
     {"106 dropped down", "106 selection changed", "106 closed up"}, 2},
    {"AnotherActionClosesItFirst", {L"dropdown 106", L"prop 115 h = 120"},
     {"106 dropped down", "106 closed up", "115 selection changed", "115 property changed"}, 1},
    {"LeftOpenUntilTheRunEnds", {L"dropdown 106", L"end"}, {"106 dropped down"}, 1},
};

INSTANTIATE_TEST_SUITE_P(Combo, DropActionTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// The probe's grid item 名称 gets options for the grid case.
class OptionsProbe : public ProbeDialog {
 protected:
  bool onInit() override {
    ProbeDialog::onInit();
    auto* name = control<ui::PropertyGrid>(kGrid)->find(L"名称");
    name->addOption(L"GJ-1");
    name->addOption(L"钢梁");
    return true;
  }
};

TEST_F(UiTest, GridItemDropDownTypesTheChosenOptionAndMarksIt) {
  script({L"dropdown 115 名称", L"drop 钢梁"});
  OptionsProbe dlg;
  dlg.runModal();
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
  auto* grid = dlg.control<ui::PropertyGrid>(kGrid);
  grid->setMarkModified(true);
  ui::PropertyItem* name = grid->find(L"名称");
  EXPECT_EQ(std::get<std::wstring>(name->value()), L"钢梁");
  EXPECT_TRUE(name->isModified());
  EXPECT_TRUE(name->valueBold());
  // A plain number item has no drop-down.
  script({L"dropdown 115 h"});
  OptionsProbe again;
  again.runModal();
  EXPECT_EQ(ui::scriptedUser().errorCount(), 1);
}

// A list opens below its face, inside the dialog, painted over the controls
// under it; without room below it opens above.
TEST_F(UiTest, ListOpensBelowItsFaceOrAboveWhenThereIsNoRoom) {
  ui::Dialog dlg(ui::DialogTemplate{900, L"位置", 200, 120,
                                    {{1, ui::Kind::ComboBox, {5, 5, 80, 30}, L""},
                                     {2, ui::Kind::ComboBox, {5, 100, 80, 12}, L""},
                                     {3, ui::Kind::Edit, {5, 30, 80, 12}, L""}}});
  auto* top = dlg.control<ui::ComboBox>(1);
  auto* bottom = dlg.control<ui::ComboBox>(2);
  for (int i = 0; i < 40; ++i) {
    top->addString(L"项" + std::to_wstring(i));
    bottom->addString(L"项" + std::to_wstring(i));
  }
  EXPECT_EQ(top->droppedHeight(), top->height() - ui::ComboBox::kFaceHeight);
  ASSERT_TRUE(top->userDropDown());
  ui::DropDown* open = ui::DropDown::active();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->rect().y, top->rect().y + ui::ComboBox::kFaceHeight);
  EXPECT_LE(open->rect().bottom(), dlg.height());
  EXPECT_LT(open->visibleRows(), 40) << "the rest scrolls";
  EXPECT_EQ(dlg.children().back(), open) << "painted last, over the edit";
  // Scrolled so that the chosen row shows.
  EXPECT_TRUE(open->userChoose(35));
  EXPECT_EQ(top->curSel(), 35);
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  EXPECT_EQ(dlg.children().back()->id(), 3) << "the list left the dialog";

  ASSERT_TRUE(bottom->userDropDown());
  open = ui::DropDown::active();
  EXPECT_EQ(open->rect().bottom(), bottom->rect().y) << "above the face";
  EXPECT_GE(open->rect().y, 0);
  // Opening another list closes this one.
  ASSERT_TRUE(top->userDropDown());
  EXPECT_EQ(ui::DropDown::active()->owner(), top);
  EXPECT_FALSE(bottom->isDroppedDown());
  top->showDropDown(false);
  EXPECT_EQ(ui::DropDown::active(), nullptr);
}

// Check rows: a click on the box toggles it and keeps the list open; a click
// on the text changes nothing; Space toggles the highlighted row.
TEST_F(UiTest, CheckRowsToggleOnlyOnTheirBox) {
  ui::Dialog dlg(ui::DialogTemplate{901, L"清单", 200, 120, {{1, ui::Kind::Edit, {5, 5, 80, 12}, L""}}});
  std::vector<int> toggled;
  int chosen = 0, dismissed = 0;
  ui::DropDown::Events events;
  events.toggled = [&](int row) { toggled.push_back(row); };
  events.chosen = [&](int) { ++chosen; };
  events.dismissed = [&] { ++dismissed; };
  std::vector<ui::DropRow> rows(3);
  for (int i = 0; i < 3; ++i) {
    rows[static_cast<std::size_t>(i)].text = L"选项" + std::to_wstring(i);
    rows[static_cast<std::size_t>(i)].checkBox = true;
  }
  ui::Window* edit = dlg.item(1);
  ui::DropDown* d = ui::DropDown::open(*edit, ui::Rect{0, 0, edit->width(), edit->height()}, rows, 30, events);
  const int mid = 1 + ui::DropDown::kRowHeight + ui::DropDown::kRowHeight / 2;  // row 1
  d->userMouse(ui::MouseEvent{ui::MouseAction::Up, ui::MouseButton::Left, {d->width() - 10, mid}, 0});
  EXPECT_TRUE(toggled.empty()) << "a click on the text";
  d->userMouse(ui::MouseEvent{ui::MouseAction::Up, ui::MouseButton::Left, {6, mid}, 0});
  EXPECT_EQ(toggled, std::vector<int>{1});
  EXPECT_TRUE(d->rows()[1].checked);
  ASSERT_EQ(ui::DropDown::active(), d) << "stays open";
  d->onKey(ui::Key::Down);
  d->onKey(ui::Key::Space);
  EXPECT_EQ(toggled, (std::vector<int>{1, 2})) << "the row below the one clicked";
  d->onKey(ui::Key::Escape);
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(dismissed, 1);
}

// The picture of a dialog whose list was left open shows the list's rows
// over the controls below the combo box.
TEST_F(UiTest, PictureShowsTheOpenList) {
  script({L"dropdown 106", L"end"});
  const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "dropdown_picture";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ui::setPictureFolder(folder.string());
  ProbeDialog dlg;
  dlg.runModal();
  ASSERT_EQ(ui::dialogRuns().size(), 1u);
  EXPECT_TRUE(fs::exists(ui::dialogRuns()[0].picture));
  // Painted again with the list open: its rows are text runs of the picture.
  ASSERT_TRUE(dlg.control<ui::ComboBox>(kCombo)->userDropDown());
  gfx::RecordingSurface surface(ui::pictureWidth(dlg), ui::pictureHeight(dlg));
  ui::paintWindow(dlg, surface);
  int rows = 0;
  for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String))
    rows += r.text == L"角钢" || r.text == L"工字钢";
  EXPECT_EQ(rows, 2);
  ui::DropDown::dismissActive();
}

// A list its DropDown handler refilled: a row no longer there is a script
// error, and the list closes without a choice.
TEST_F(UiTest, ChoosingARowTheDropDownHandlerRemovedClosesTheList) {
  ui::Dialog dlg(ui::DialogTemplate{903, L"重填", 120, 60, {{1, ui::Kind::ComboBox, {5, 5, 80, 30}, L""}}});
  auto* combo = dlg.control<ui::ComboBox>(1);
  for (const wchar_t* t : {L"甲", L"乙", L"丙"}) combo->addString(t);
  std::vector<ui::Notify> seen;
  dlg.handleCommand(1, ui::Notify::DropDown, [&] {
    seen.push_back(ui::Notify::DropDown);
    combo->resetContent();
    combo->addString(L"甲");
  });
  dlg.handleCommand(1, ui::Notify::CloseUp, [&] { seen.push_back(ui::Notify::CloseUp); });
  script({L"choose 1 丙"});
  dlg.runModal();
  EXPECT_EQ(ui::scriptedUser().errorCount(), 1);
  EXPECT_EQ(seen, (std::vector<ui::Notify>{ui::Notify::DropDown, ui::Notify::CloseUp}));
  EXPECT_EQ(combo->curSel(), -1);
  EXPECT_EQ(ui::DropDown::active(), nullptr);
}

// A dialog whose start answers false still runs; the answer is noted.
TEST_F(UiTest, InitAnsweringFalseIsNotedAndTheDialogRuns) {
  class FalseStart : public ui::Dialog {
   public:
    FalseStart() : Dialog(ui::DialogTemplate{902, L"假", 100, 40, {{ui::kIdOk, ui::Kind::Button, {5, 5, 40, 14}, L"确定"}}}) {}

   protected:
    bool onInit() override { return false; }
  };
  script({L"ok"});
  FalseStart dlg;
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  const auto log = ui::dialogLog();
  EXPECT_NE(std::find(log.begin(), log.end(), L"[假#902] init gave false"), log.end());
}

}  // namespace
}  // namespace uitest
