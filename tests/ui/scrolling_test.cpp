// Controls that show rows scroll: a scroll bar when the rows do not fit, only
// the rows that fit are painted, and a person's selection (or edit) of a row
// scrolls it into view, just far enough.
#include <functional>
#include <string>

#include "ProbeDialog.h"
#include "gfx/RecordingSurface.h"

namespace uitest {
namespace {

enum ScrollIds { kSList = 301, kSView, kSTree, kSData, kSGrid };

ui::DialogTemplate scrollTemplate() {
  using ui::Kind;
  return ui::DialogTemplate{
      300, L"滚动", 400, 200,
      {
          {kSList, Kind::ListBox, {5, 5, 70, 60}, L""},
          {kSView, Kind::ListView, {80, 5, 100, 70}, L""},
          {kSTree, Kind::Tree, {185, 5, 80, 60}, L""},
          {kSData, Kind::DataGrid, {5, 90, 150, 80}, L""},
          {kSGrid, Kind::PropertyGrid, {160, 90, 150, 90}, L""},
      }};
}

std::wstring rowText(int i) { return L"第" + std::to_wstring(i) + L"行"; }

// One kind of control: how to fill it with rows, how a person selects one,
// and where it stands.
struct ScrollCase {
  const char* name;
  int id;
  std::function<void(ui::Dialog&, int rows)> fill;
  std::function<bool(ui::Dialog&, int row)> userSelect;
  std::function<int(ui::Dialog&)> top;
  std::function<int(ui::Dialog&)> fitting;
};

std::ostream& operator<<(std::ostream& os, const ScrollCase& c) { return os << c.name; }

const ScrollCase kCases[] = {
    {"ListBox", kSList,
     [](ui::Dialog& d, int n) {
       for (int i = 0; i < n; ++i) d.control<ui::ListBox>(kSList)->addString(rowText(i));
     },
     [](ui::Dialog& d, int r) { return d.control<ui::ListBox>(kSList)->userChoose(r); },
     [](ui::Dialog& d) { return d.control<ui::ListBox>(kSList)->topIndex(); },
     [](ui::Dialog& d) { return d.control<ui::ListBox>(kSList)->visibleCount(); }},
    {"ListView", kSView,
     [](ui::Dialog& d, int n) {
       auto* v = d.control<ui::ListView>(kSView);
       v->insertColumn(0, L"名称", 90);
       for (int i = 0; i < n; ++i) v->insertItem(i, rowText(i));
     },
     [](ui::Dialog& d, int r) { return d.control<ui::ListView>(kSView)->userSelect(r); },
     [](ui::Dialog& d) { return d.control<ui::ListView>(kSView)->topIndex(); },
     [](ui::Dialog& d) { return d.control<ui::ListView>(kSView)->visibleCount(); }},
    {"Tree", kSTree,
     [](ui::Dialog& d, int n) {
       // Rows under one expanded parent: the parent is row 0.
       auto* t = d.control<ui::Tree>(kSTree);
       int parent = t->insertItem(rowText(0));
       for (int i = 1; i < n; ++i) t->insertItem(rowText(i), parent);
       t->expand(parent);
     },
     [](ui::Dialog& d, int r) {
       auto* t = d.control<ui::Tree>(kSTree);
       return r == 0 ? t->userSelect(t->findPath({rowText(0)})) : t->userSelect(t->findPath({rowText(0), rowText(r)}));
     },
     [](ui::Dialog& d) { return d.control<ui::Tree>(kSTree)->topRow(); },
     [](ui::Dialog& d) { return d.control<ui::Tree>(kSTree)->visibleCount(); }},
    {"DataGrid", kSData,
     [](ui::Dialog& d, int n) {
       auto* g = d.control<ui::DataGrid>(kSData);
       g->insertColumn(0, L"名称", 80);
       g->insertColumn(1, L"值", 60);
       for (int i = 0; i < n; ++i) {
         g->addRow();
         g->cell(i, 0)->setValue(rowText(i));
       }
     },
     [](ui::Dialog& d, int r) { return d.control<ui::DataGrid>(kSData)->userEdit(r, 1, L"5"); },
     [](ui::Dialog& d) { return d.control<ui::DataGrid>(kSData)->topRow(); },
     [](ui::Dialog& d) { return d.control<ui::DataGrid>(kSData)->visibleRowCount(); }},
    {"PropertyGrid", kSGrid,
     [](ui::Dialog& d, int n) {
       auto* g = d.control<ui::PropertyGrid>(kSGrid);
       for (int i = 0; i < n; ++i) g->add<ui::PropertyItem>(rowText(i), 1.0);
     },
     [](ui::Dialog& d, int r) {
       auto* g = d.control<ui::PropertyGrid>(kSGrid);
       return g->userSelect(g->find(rowText(r)));
     },
     [](ui::Dialog& d) { return d.control<ui::PropertyGrid>(kSGrid)->topRow(); },
     [](ui::Dialog& d) { return d.control<ui::PropertyGrid>(kSGrid)->visibleRowCount(); }},
};

// What a picture of the control shows: the row texts drawn inside it, and
// whether a scroll bar's track runs down its right edge.
struct Shown {
  std::vector<std::wstring> texts;
  bool bar = false;
  bool allInside = true;
};

Shown look(ui::Window& w) {
  gfx::RecordingSurface s(w.width(), w.height());
  w.paint(s);
  Shown out;
  for (const gfx::Record& r : s.RecordsOf(gfx::RecordKind::String)) {
    out.texts.push_back(r.text);
    if (r.rect.y < 0 || r.rect.y + r.rect.height > w.height() + 0.5) out.allInside = false;
  }
  for (const gfx::Record& r : s.RecordsOf(gfx::RecordKind::FillRectangle))
    if (r.rect.x >= w.width() - 20 && r.rect.x + r.rect.width >= w.width() - 1.5 && r.rect.width < 20 &&
        r.rect.height > w.height() / 2.0)
      out.bar = true;
  return out;
}

bool shows(const Shown& s, const std::wstring& text) {
  return std::find(s.texts.begin(), s.texts.end(), text) != s.texts.end();
}

class ScrollingTest : public UiTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollingTest, FewRowsNeedNoScrollBar) {
  ui::Dialog dlg(scrollTemplate());
  GetParam().fill(dlg, 2);
  const Shown s = look(*dlg.control<ui::Window>(GetParam().id));
  EXPECT_FALSE(s.bar);
  EXPECT_TRUE(shows(s, rowText(0)) && shows(s, rowText(1)));
  EXPECT_EQ(GetParam().top(dlg), 0);
}

TEST_P(ScrollingTest, SelectingARowScrollsItIntoView) {
  ui::Dialog dlg(scrollTemplate());
  const int rows = 30;
  GetParam().fill(dlg, rows);
  ui::Window& w = *dlg.control<ui::Window>(GetParam().id);
  const int fit = GetParam().fitting(dlg);
  ASSERT_GT(fit, 1);
  ASSERT_LT(fit, rows);

  Shown s = look(w);
  EXPECT_TRUE(s.bar);
  EXPECT_TRUE(s.allInside);
  EXPECT_TRUE(shows(s, rowText(0)));
  EXPECT_FALSE(shows(s, rowText(fit)));

  // Down to a far row: it becomes the last one shown.
  ASSERT_TRUE(GetParam().userSelect(dlg, 25));
  EXPECT_EQ(GetParam().top(dlg), 25 - fit + 1);
  s = look(w);
  EXPECT_TRUE(shows(s, rowText(25)));
  EXPECT_FALSE(shows(s, rowText(26)));
  EXPECT_TRUE(s.allInside);

  // A row already shown: nothing moves.
  ASSERT_TRUE(GetParam().userSelect(dlg, 25 - fit + 1));
  EXPECT_EQ(GetParam().top(dlg), 25 - fit + 1);

  // Back up: the row becomes the first one shown.
  ASSERT_TRUE(GetParam().userSelect(dlg, 3));
  EXPECT_EQ(GetParam().top(dlg), 3);
  s = look(w);
  EXPECT_TRUE(shows(s, rowText(3)));
  EXPECT_FALSE(shows(s, rowText(2)));

  // The last row: the last page is full.
  ASSERT_TRUE(GetParam().userSelect(dlg, rows - 1));
  EXPECT_EQ(GetParam().top(dlg), rows - fit);
}

INSTANTIATE_TEST_SUITE_P(Controls, ScrollingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The grid's own scroll interface: a scroll position past the end is kept
// in range, and a code selection scrolls as a person's does.
TEST_F(UiTest, PropertyGridScrollsToCodeSelectionAndKeepsInRange) {
  ui::Dialog dlg(scrollTemplate());
  auto* g = dlg.control<ui::PropertyGrid>(kSGrid);
  g->showHeader(true, L"参数", L"值");
  g->showDescription(true, 2);
  auto* group = g->add<ui::PropertyItem>(L"分组");
  for (int i = 0; i < 18; ++i) group->addSubItem(std::make_unique<ui::PropertyItem>(rowText(i), 1.0));
  const int fit = g->visibleRowCount();
  ASSERT_LT(fit, 19);
  g->setTopRow(100);
  EXPECT_EQ(g->topRow(), 19 - fit);
  g->setTopRow(0);
  g->select(g->find(rowText(17)));
  EXPECT_EQ(g->topRow(), 19 - fit);
  EXPECT_TRUE(shows(look(*g), rowText(17)));
  // Collapsing leaves fewer rows: the position follows into range.
  group->expand(false);
  const Shown s = look(*g);
  EXPECT_EQ(g->topRow(), 0);
  EXPECT_TRUE(shows(s, L"分组"));
  EXPECT_FALSE(s.bar);
}

}  // namespace
}  // namespace uitest
