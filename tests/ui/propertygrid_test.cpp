// The property grid: typed items take typed text or refuse it, choice lists,
// the change report to the parent, and a caller's own item whose button
// opens another dialog.
#include "ProbeDialog.h"
#include "gfx/RecordingSurface.h"

namespace uitest {
namespace {

struct EditCase {
  const char* name;
  std::function<std::unique_ptr<ui::PropertyItem>()> make;
  std::wstring typed;
  bool accepted;
  std::wstring shown;  // value text afterwards
};

std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

std::unique_ptr<ui::PropertyItem> item(ui::Value v) { return std::make_unique<ui::PropertyItem>(L"项", std::move(v)); }

std::unique_ptr<ui::PropertyItem> choice(bool free) {
  auto p = item(std::wstring(L"实线"));
  for (const wchar_t* o : {L"根据层", L"实线", L"虚线"}) p->addOption(o);
  p->allowEdit(free);
  return p;
}

class ItemEditTest : public UiTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ItemEditTest, TakesOrRefusesTypedText) {
  const EditCase& c = GetParam();
  ProbeDialog dlg;
  auto* grid = dlg.control<ui::PropertyGrid>(kGrid);
  grid->setBooleanTexts(L"是", L"否");
  ui::PropertyItem* p = grid->addProperty(c.make());
  const std::wstring before = p->valueText();
  EXPECT_EQ(grid->userEdit(p, c.typed), c.accepted);
  EXPECT_EQ(p->valueText(), c.accepted ? c.shown : before);
  const bool reported = std::count(dlg.events.begin(), dlg.events.end(), "115 property changed") == 1;
  EXPECT_EQ(reported, c.accepted);
}

const EditCase kEdits[] = {
    {"RealTakesNumber", [] { return item(1.5); }, L" 2.25 ", true, L"2.25"},
    {"RealTakesIntText", [] { return item(1.5); }, L"80", true, L"80"},
    {"RealRefusesWord", [] { return item(1.5); }, L"abc", false, L""},
    {"RealRefusesTrailingText", [] { return item(1.5); }, L"2x", false, L""},
    {"IntTakesInteger", [] { return item(3); }, L"-12", true, L"-12"},
    {"IntRefusesFraction", [] { return item(3); }, L"1.5", false, L""},
    {"BoolTakesOwnText", [] { return item(false); }, L"是", true, L"是"},
    {"BoolTakesTrue", [] { return item(true); }, L"false", true, L"否"},
    {"BoolRefusesOther", [] { return item(true); }, L"也许", false, L""},
    {"TextTakesAnything", [] { return item(std::wstring(L"a")); }, L"门式钢架 GJ-1", true, L"门式钢架 GJ-1"},
    {"ChoiceTakesOption", [] { return choice(false); }, L"虚线", true, L"虚线"},
    {"ChoiceRefusesOther", [] { return choice(false); }, L"点线", false, L""},
    {"EditableChoiceTakesOther", [] { return choice(true); }, L"点线", true, L"点线"},
    {"ColorTakesTriple", [] { return std::make_unique<ui::ColorItem>(L"颜色", 0x0000FF); }, L"0,128,255", true,
     L"0,128,255"},
    {"ColorTakesHex", [] { return std::make_unique<ui::ColorItem>(L"颜色", 0x0000FF); }, L"#102030", true,
     L"16,32,48"},
    {"ColorRefusesRange", [] { return std::make_unique<ui::ColorItem>(L"颜色", 0x0000FF); }, L"256,0,0", false, L""},
    {"GroupRefusesValue", [] { return std::make_unique<ui::PropertyItem>(L"组"); }, L"1", false, L""},
};

INSTANTIATE_TEST_SUITE_P(PropertyGrid, ItemEditTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, HiddenOrDisabledItemTakesNoEdit) {
  ProbeDialog dlg;
  auto* grid = dlg.control<ui::PropertyGrid>(kGrid);
  auto* group = grid->add<ui::PropertyItem>(L"组");
  auto* inside = group->addSubItem(item(1.0));
  group->show(false);
  EXPECT_FALSE(grid->userEdit(inside, L"2"));
  group->show(true);
  inside->enable(false);
  EXPECT_FALSE(grid->userEdit(inside, L"2"));
  EXPECT_EQ(std::get<double>(inside->value()), 1.0);
}

TEST_F(UiTest, FindByNameCaptionOrPath) {
  ui::PropertyGrid grid;
  auto* start = grid.add<ui::PropertyItem>(L"起点", std::wstring());
  auto* sx = start->addSubItem(item(0.0));
  sx->setCaption(L"X");
  auto* end = grid.add<ui::PropertyItem>(L"终点", std::wstring());
  auto* ex = end->addSubItem(item(0.0));
  ex->setCaption(L"X");
  ex->setName(L"endX");
  EXPECT_EQ(grid.find(L"终点/X"), ex);
  EXPECT_EQ(grid.find(L"起点/X"), sx);
  EXPECT_EQ(grid.find(L"endX"), ex);
  EXPECT_EQ(grid.find(L"X"), sx);
  EXPECT_EQ(grid.find(L"中点/X"), nullptr);
}

// A section-like item: its own value text, and a button that runs another
// dialog and takes its result on OK.
class PickItem : public ui::PropertyItem {
 public:
  PickItem() : PropertyItem(L"截面", std::wstring()) {}
  bool hasButton() const override { return true; }
  std::wstring valueText() const override { return chosen.empty() ? L"(未定义)" : chosen; }
  void onButton() override {
    ProbeDialog picker;
    picker.setText(L"基本截面");
    if (picker.runModal(grid()) != ui::kIdOk) return;
    chosen = picker.control<ui::ComboBox>(kCombo)->currentText();
    notifyChanged();
  }
  std::wstring chosen;
};

TEST_F(UiTest, CustomItemButtonOpensADialogAndReportsItsResult) {
  script({L"button 115 截面", L"choose 106 角钢", L"ok", L"button 115 截面", L"cancel", L"ok"});
  ProbeDialog dlg;
  PickItem* pick = nullptr;
  dlg.handleMessage(kRefresh, [&](ui::Param w, ui::Param l) {
    dlg.events.push_back(w == reinterpret_cast<ui::Param>(pick) &&
                                 l == reinterpret_cast<ui::Param>(dlg.control<ui::PropertyGrid>(kGrid))
                             ? "3006 from the item"
                             : "3006 from elsewhere");
    return 0;
  });
  pick = dlg.control<ui::PropertyGrid>(kGrid)->add<PickItem>();
  EXPECT_EQ(pick->valueText(), L"(未定义)");
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_EQ(pick->valueText(), L"角钢");
  // One report for the OK'd picker, none for the cancelled one.
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "3006 from the item"), 1);
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "115 property changed"), 1);
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
}

TEST_F(UiTest, PathItemButtonUsesThePathChooser) {
  script({L"button 115 目录", L"path /srv/切片", L"ok"});
  ProbeDialog dlg;
  auto* path = dlg.control<ui::PropertyGrid>(kGrid)->add<ui::PathItem>(L"目录", L"/tmp", true);
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_EQ(path->valueText(), L"/srv/切片");
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "115 property changed"), 1);
}

TEST_F(UiTest, DataGridCellButtonAndReadOnlyCells) {
  struct ColorCell : ui::GridCell {
    ColorCell() : GridCell(1) {}
    bool hasButton() const override { return true; }
    void onButton() override {
      setValue(255);
      notifyChanged();
    }
  };
  script({L"cellbutton 116 0 1", L"cell 116 0 0 = 柱", L"ok"});
  ProbeDialog dlg;
  auto* data = dlg.control<ui::DataGrid>(kData);
  data->setCellAs<ColorCell>(0, 1);
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_EQ(data->cell(0, 1)->valueText(), L"255");
  EXPECT_EQ(data->cell(0, 0)->valueText(), L"梁");
  EXPECT_EQ(ui::scriptedUser().errorCount(), 1);  // the read-only cell
  EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "116 cell changed 0,1"), 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, RemovingAnItemDropsItAndTheSelectionInIt) {
  ui::PropertyGrid grid;
  auto* group = grid.add<ui::PropertyItem>(L"组");
  auto* inside = group->addSubItem(std::make_unique<ui::PropertyItem>(L"宽", 1.0));
  grid.select(inside);
  ui::PropertyGrid other;
  auto* foreign = other.add<ui::PropertyItem>(L"外", 1.0);
  EXPECT_FALSE(grid.removeProperty(foreign));
  EXPECT_TRUE(grid.removeProperty(group));
  EXPECT_EQ(grid.selected(), nullptr);
  EXPECT_EQ(grid.propertyCount(), 0);
  EXPECT_EQ(grid.find(L"宽"), nullptr);
}

// An item that selects its whole text when its value is clicked, as a
// read-only result does so that it can be copied.
class SelectingItem : public ui::PropertyItem {
 public:
  using ui::PropertyItem::PropertyItem;
  void onValueClicked() override {
    if (grid() && grid()->inPlaceItem() == this) grid()->selectInPlaceText(0, -1);
  }
};

// The strings of the dialog's picture drawn in the colour.
std::vector<std::wstring> stringsIn(ui::Dialog& dlg, std::uint32_t argb) {
  gfx::RecordingSurface surface(ui::pictureWidth(dlg), ui::pictureHeight(dlg));
  ui::paintWindow(dlg, surface);
  std::vector<std::wstring> out;
  for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String))
    if (r.brush.color.argb == argb) out.push_back(r.text);
  return out;
}

// A click on a value opens the in-place edit on its text: a plain item
// leaves the caret at the end, an item that selects on click has its whole
// text selected (drawn white on the selection colour). Selecting another
// item, typing a value or removing the item closes the edit.
TEST_F(UiTest, ClickOnAValueOpensTheInPlaceEdit) {
  ProbeDialog dlg;
  auto* grid = dlg.control<ui::PropertyGrid>(kGrid);
  auto* group = grid->add<ui::PropertyItem>(L"基本参数");
  ui::PropertyItem* plain = group->addSubItem(std::make_unique<ui::PropertyItem>(L"高度", 100.0));
  auto* result = static_cast<SelectingItem*>(grid->addProperty(std::make_unique<SelectingItem>(L"面积", 20000.0)));
  EXPECT_FALSE(grid->userClickValue(group)) << "a group has no value";
  EXPECT_EQ(grid->inPlaceItem(), nullptr);

  ASSERT_TRUE(grid->userClickValue(plain));
  EXPECT_EQ(grid->selected(), plain);
  EXPECT_EQ(grid->inPlaceItem(), plain);
  EXPECT_EQ(grid->inPlaceText(), L"100");
  EXPECT_EQ(grid->inPlaceSelection(), L"");

  ASSERT_TRUE(grid->userClickValue(result));
  EXPECT_EQ(grid->inPlaceItem(), result);
  EXPECT_EQ(grid->inPlaceSelection(), L"20000");
  // In the picture: the selected row's caption and the selected text.
  EXPECT_EQ(stringsIn(dlg, 0xFFFFFFFF), (std::vector<std::wstring>{L"面积", L"20000"}));
  result->setValue(12.5);  // a value set by code: the edit follows
  EXPECT_EQ(grid->inPlaceText(), L"12.5");

  ASSERT_TRUE(grid->userSelect(plain));
  EXPECT_EQ(grid->inPlaceItem(), nullptr);
  ASSERT_TRUE(grid->userClickValue(result));
  EXPECT_TRUE(grid->removeProperty(result));
  EXPECT_EQ(grid->inPlaceItem(), nullptr);
  EXPECT_EQ(grid->inPlaceSelection(), L"");
  ASSERT_TRUE(grid->userClickValue(plain));
  EXPECT_TRUE(grid->userEdit(plain, L"120"));
  EXPECT_EQ(grid->inPlaceItem(), nullptr);
}

// Resting the mouse on a value whose text was cut at its cell shows the
// whole text in a tooltip, drawn in the picture; a value that fits shows
// none. The scripted user does both with clickvalue and hover.
TEST_F(UiTest, ACutValueShowsWholeInATooltip) {
  const std::wstring longText = L"门式钢架跨度二十四米柱距";
  ProbeDialog dlg;
  auto* grid = dlg.control<ui::PropertyGrid>(kGrid);
  ui::PropertyItem* note = grid->add<ui::PropertyItem>(L"说明", longText);
  ui::PropertyItem* width = grid->add<ui::PropertyItem>(L"宽度", 80.0);
  EXPECT_FALSE(grid->userHover(width));
  EXPECT_FALSE(width->valueTruncated());
  EXPECT_EQ(grid->toolTip(), L"");
  EXPECT_TRUE(grid->userHover(note));
  EXPECT_TRUE(note->valueTruncated());
  EXPECT_EQ(grid->toolTip(), longText);
  const auto black = stringsIn(dlg, 0xFF000000);
  EXPECT_NE(std::find(black.begin(), black.end(), longText), black.end()) << "the tooltip in the picture";
  ASSERT_TRUE(grid->userSelect(width));
  EXPECT_EQ(grid->toolTip(), L"");

  script({L"clickvalue 115 宽度", L"hover 115 说明", L"end"});
  dlg.runModal();
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
  EXPECT_EQ(grid->inPlaceItem(), width);
  EXPECT_EQ(grid->inPlaceText(), L"80");
  EXPECT_EQ(grid->toolTip(), longText);
  script({L"clickvalue 115 基本参数", L"clickvalue 115 无此项", L"end"});
  dlg.runModal();
  EXPECT_EQ(ui::scriptedUser().errorCount(), 2);
  ui::scriptedUser().clearErrors();
}

}  // namespace
}  // namespace uitest
