// The example of platform/ui/README.md, kept compiling and working.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/ui.h"

namespace {

constexpr int kType = 5002, kName = 5003, kGrid = 6005, kPreview = 5004, kFixed = 5005;
constexpr unsigned kRefresh = 3006;  // the dialog's own message

const ui::DialogTemplate kSteelDlg{
    5002, L"基本截面", 368, 201,  // id, caption, client size in dialog units
    {
        {ui::kIdOk, ui::Kind::DefaultButton, {250, 182, 50, 14}, L"确定"},
        {ui::kIdCancel, ui::Kind::Button, {308, 182, 50, 14}, L"取消"},
        {-1, ui::Kind::Static, {7, 9, 40, 8}, L"截面类型"},
        {kType, ui::Kind::ComboBox, {50, 7, 120, 60}, L""},
        {kName, ui::Kind::Edit, {180, 7, 80, 12}, L""},
        {kFixed, ui::Kind::CheckBox, {270, 8, 60, 10}, L"固定宽度"},
        {kGrid, ui::Kind::PropertyGrid, {7, 25, 160, 150}, L""},
        {kPreview, ui::Kind::Custom, {175, 25, 186, 150}, L"", ui::style_border},
    }};

// An item of one's own: its text, and a button that opens another dialog.
class NestedItem : public ui::PropertyItem {
 public:
  NestedItem() : PropertyItem(L"子截面", std::wstring()) {}
  bool hasButton() const override { return true; }
  std::wstring valueText() const override { return chosen_.empty() ? L"(未定义)" : chosen_; }
  void onButton() override {
    ui::Dialog picker(ui::DialogTemplate{5010, L"选择", 120, 40, {
        {ui::kIdOk, ui::Kind::DefaultButton, {35, 20, 50, 14}, L"确定"},
        {501, ui::Kind::Edit, {5, 3, 110, 12}, L""}}});
    if (picker.runModal(grid()) != ui::kIdOk) return;  // nested: takes the next actions
    chosen_ = picker.control<ui::Edit>(501)->text();
    notifyChanged();  // the grid reports it: 3006 reaches the dialog
  }

 private:
  std::wstring chosen_;
};

class SteelDlg : public ui::Dialog {
 public:
  SteelDlg() : Dialog(kSteelDlg) {
    handleCommand(kType, ui::Notify::SelChange, [this] { typeChanged(); });
    handleMessage(kRefresh, [this](ui::Param, ui::Param) { refresh(); return 0; });
    // The preview paints through gfx; a person sees it in the picture.
    control<ui::CustomControl>(kPreview)->setPainter([this](gfx::Surface& s, int w, int h) {
      s.Clear(gfx::Color::FromRgb(0, 0, 0));
      const double shown = std::min(h - 20.0, height / 2);  // the section, scaled down
      s.DrawRectangle(gfx::Pen(gfx::Color::FromRgb(0, 255, 0)), {10, 10, w - 20.0, shown});
    });
  }
  double height = 0;

 protected:
  bool onInit() override {
    auto* type = control<ui::ComboBox>(kType);
    type->addString(L"工字钢");
    type->addString(L"槽钢");
    type->setCurSel(0);  // code changes notify nothing: call the step yourself
    auto* grid = control<ui::PropertyGrid>(kGrid);
    grid->showHeader(true, L"参数", L"值");
    grid->setChangeMessage(kRefresh);  // a user's edit sends 3006 to this dialog
    typeChanged();
    return true;
  }
  void onOk() override {
    send(kRefresh);
    endDialog(ui::kIdOk);
  }

 private:
  void typeChanged() {
    auto* grid = control<ui::PropertyGrid>(kGrid);
    grid->removeAll();
    auto* group = grid->add<ui::PropertyItem>(L"基本参数");
    group->addSubItem(std::make_unique<ui::PropertyItem>(L"高度", 200.0, L"截面高度"))->setName(L"h");
    grid->add<NestedItem>();
    send(kRefresh);
  }
  void refresh() {
    auto* h = control<ui::PropertyGrid>(kGrid)->find(L"h");
    height = h ? std::get<double>(h->value()) : 0;
    control<ui::CustomControl>(kPreview)->invalidate();  // repainted when idle
  }
};

}  // namespace

// Run it: queue what the user does (or let qbhost's `dialog` lines do it).
int readmeDemo() {
  ui::scriptedUser().add(L"choose 5002 槽钢");
  ui::scriptedUser().add(L"prop 6005 h = 250");
  ui::scriptedUser().add(L"button 6005 子截面");  // opens the nested dialog
  ui::scriptedUser().add(L"type 501 H200");       // ... which takes these two
  ui::scriptedUser().add(L"ok");
  ui::scriptedUser().add(L"ok");
  SteelDlg dlg;
  const int code = dlg.runModal();  // 1 (IDOK); 2 when the actions run out
  return code == ui::kIdOk ? static_cast<int>(dlg.height) : 0;
}

TEST(ReadmeExample, RunsAsDocumented) {
  ui::resetDialogLayer();
  EXPECT_EQ(readmeDemo(), 250);
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
  EXPECT_EQ(ui::dialogRuns().size(), 2u);
  ui::resetDialogLayer();
}
