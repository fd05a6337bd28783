// Item containers changed by code: sorted insertion, the selection following
// insertions and deletions, tree and list-view bookkeeping, radio groups,
// pages and modeless dialogs.
#include "ProbeDialog.h"

namespace uitest {
namespace {

// One list scenario: the style is set first, then the strings are added with addString, then the
// optional step runs; items and selected are the expected end state, with -1 meaning no selection.
struct ListCase {
  const char* name;
  unsigned style;
  std::vector<std::wstring> added;
  std::function<void(ui::ListBox&)> then;
  std::vector<std::wstring> items;
  int selected;
};

std::ostream& operator<<(std::ostream& os, const ListCase& c) { return os << c.name; }

// Builds a bare ListBox without the dialog layer, so it uses no UiTest reset.
class ListContentTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListContentTest, KeepsItemsAndSelection) {
  const ListCase& c = GetParam();
  ui::ListBox list;
  list.setStyle(c.style);
  for (const auto& t : c.added) list.addString(t);
  if (c.then) c.then(list);
  std::vector<std::wstring> items;
  for (int i = 0; i < list.count(); ++i) items.push_back(list.itemText(i));
  EXPECT_EQ(items, c.items);
  EXPECT_EQ(list.curSel(), c.selected);
}

// Traced cases. Sorted adding keeps duplicates, giving a, a, b, c. Inserting at 0 moves selection
// 1 to 2. Deleting the selected row clears it to -1. Deleting row 0 moves selection 2 to 1.
// Selecting 3 of one row gives -1. An insert at 5 of one row changes nothing.
const ListCase kLists[] = {
    {"AddKeepsOrder", 0, {L"b", L"a"}, nullptr, {L"b", L"a"}, -1},
    {"SortedAddSorts", ui::style_sorted, {L"c", L"a", L"b", L"a"}, nullptr, {L"a", L"a", L"b", L"c"}, -1},
    {"InsertBeforeSelectionMovesIt", 0, {L"a", L"b"},
     [](ui::ListBox& l) {
       l.setCurSel(1);
       l.insertString(0, L"z");
     },
     {L"z", L"a", L"b"}, 2},
    {"DeleteSelectedClearsSelection", 0, {L"a", L"b"},
     [](ui::ListBox& l) {
       l.setCurSel(1);
       l.deleteString(1);
     },
     {L"a"}, -1},
    {"DeleteBeforeSelectionMovesIt", 0, {L"a", L"b", L"c"},
     [](ui::ListBox& l) {
       l.setCurSel(2);
       l.deleteString(0);
     },
     {L"b", L"c"}, 1},
    {"SelectOutOfRangeSelectsNothing", 0, {L"a"}, [](ui::ListBox& l) { l.setCurSel(3); }, {L"a"}, -1},
    {"InsertPastTheEndIsRefused", 0, {L"a"}, [](ui::ListBox& l) { l.insertString(5, L"x"); }, {L"a"}, -1},
};

INSTANTIATE_TEST_SUITE_P(Lists, ListContentTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tree, DeletingAnItemTakesItsBranchAndTheSelection) {
  ui::Tree tree;
  const int a = tree.insertItem(L"甲");
  const int b = tree.insertItem(L"乙", a);
  const int c = tree.insertItem(L"丙", b);
  const int d = tree.insertItem(L"丁");
  // An unknown parent is refused with 0, the same value used below for no selection and for a path
  // not found.
  EXPECT_EQ(tree.insertItem(L"孤", 999), 0);
  tree.selectItem(c);
  // Deleting b also removes its child c, which was selected, so the selection falls to 0. The top
  // level keeps a and d.
  EXPECT_TRUE(tree.deleteItem(b));
  EXPECT_FALSE(tree.exists(c));
  EXPECT_EQ(tree.selectedItem(), 0);
  EXPECT_EQ(tree.childItems(), (std::vector<int>{a, d}));
  EXPECT_EQ(tree.findPath({L"甲", L"乙"}), 0);
}

TEST(ListView, ColumnsInsertedLaterShiftTheTexts) {
  ui::ListView view;
  view.insertColumn(0, L"名称", 60);
  view.insertColumn(1, L"值", 40);
  const int r = view.insertItem(-1, L"甲");
  view.setItemText(r, 1, L"1");
  // A column inserted at 1 pushes the old column-1 text to column 2 and leaves the new column
  // empty.
  view.insertColumn(1, L"单位", 40);
  EXPECT_EQ(view.itemText(r, 0), L"甲");
  EXPECT_EQ(view.itemText(r, 1), L"");
  EXPECT_EQ(view.itemText(r, 2), L"1");
}

// A group is a run of consecutive radio children. It is split where a button has style_group, as c
// does, and where any other control comes between, as the edit does between d and e. Clicking b
// clears a in its own group and leaves c checked.
TEST(RadioGroup, RunsOfRadioButtonsSplitAtGroupStyleAndOtherControls) {
  ui::Window parent;
  auto* a = parent.addChild<ui::Button>(ui::Kind::RadioButton);
  auto* b = parent.addChild<ui::Button>(ui::Kind::RadioButton);
  auto* c = parent.addChild<ui::Button>(ui::Kind::RadioButton);
  c->setStyle(ui::style_group);
  auto* d = parent.addChild<ui::Button>(ui::Kind::RadioButton);
  parent.addChild<ui::Edit>();
  auto* e = parent.addChild<ui::Button>(ui::Kind::RadioButton);
  EXPECT_EQ(ui::radioGroup(b), (std::vector<ui::Button*>{a, b}));
  EXPECT_EQ(ui::radioGroup(d), (std::vector<ui::Button*>{c, d}));
  EXPECT_EQ(ui::radioGroup(e), (std::vector<ui::Button*>{e}));
  a->setCheck(1);
  c->setCheck(1);
  b->userClick();
  EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(c->isChecked());
}

// A page of a dialog handles its own controls' notifications; the scripted
// user reaches the visible page's controls through the running dialog.
TEST_F(UiTest, PageHandlesItsControlsAndHiddenPagesAreOutOfReach) {
  // Both pages use the same template, so each has an edit 1004. With first hidden, the scripted
  // type reaches only second's edit. The sheet logs nothing but the OK.
  ui::DialogTemplate pageTpl{131, L"", 100, 40, {{1004, ui::Kind::Edit, {5, 5, 80, 12}, L""}}};
  ui::Dialog first(pageTpl), second(pageTpl);
  first.setStyle(ui::style_child);
  second.setStyle(ui::style_child);
  int firstChanges = 0, secondChanges = 0;
  first.handleCommand(1004, ui::Notify::TextChange, [&] { ++firstChanges; });
  second.handleCommand(1004, ui::Notify::TextChange, [&] { ++secondChanges; });
  ProbeDialog sheet;
  first.create(&sheet);
  second.create(&sheet);
  first.show(false);
  script({L"type 1004 二", L"ok"});
  EXPECT_EQ(sheet.runModal(), ui::kIdOk);
  EXPECT_EQ(firstChanges, 0);
  EXPECT_EQ(secondChanges, 1);
  EXPECT_EQ(second.itemText(1004), L"二");
  EXPECT_TRUE(sheet.events.size() == 1 && sheet.events[0] == "1 clicked");
}

TEST_F(UiTest, ModelessDialogRunsItsInitAndTakesPostedMessages) {
  struct Tool : ui::Dialog {
    Tool() : Dialog(ui::DialogTemplate{77, L"工具", 80, 30, {{5, ui::Kind::Static, {2, 2, 70, 8}, L""}}}) {
      handleMessage(9, [this](ui::Param w, ui::Param) {
        setItemText(5, std::to_wstring(w));
        return 0;
      });
    }
    bool onInit() override {
      setItemText(5, L"就绪");
      return true;
    }
  } tool;
  // create runs onInit at once, so the static already reads 就绪.
  EXPECT_TRUE(tool.create());
  EXPECT_EQ(tool.itemText(5), L"就绪");
  // post only queues the message. It is handled by pumpMessages, which reports 1 message handled.
  // No modal run is recorded.
  tool.post(9, 42);
  EXPECT_EQ(tool.itemText(5), L"就绪");
  EXPECT_EQ(ui::pumpMessages(), 1);
  EXPECT_EQ(tool.itemText(5), L"42");
  EXPECT_TRUE(ui::dialogRuns().empty());
}

}  // namespace
}  // namespace uitest
