// A host application for the end-to-end test of dialog scripts: registers
// the command qbDialogTest, which runs a small dialog (an edit, a combo box,
// a check box, a property grid with an item whose button opens a nested
// dialog, a button that asks in a message box) and prints what it ended with.
#include <string>

#include "cad/host.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "ui/ui.h"

namespace {

// Control ids: kNested belongs to kSub and the rest to kMain; the script tests address controls by
// these numbers, such as "dialog type 7101".
enum { kName = 7101, kKind = 7102, kGrid = 7103, kCheck = 7104, kAsk = 7105, kAnswer = 7106, kNested = 7201 };

// Template 7100 of size 220 x 150; the label has id -1 because nothing addresses it, and the ok
// and cancel buttons use ui::kIdOk and ui::kIdCancel, which end the run.
const ui::DialogTemplate kMain{7100,
                               L"测试对话框",
                               220,
                               150,
                               {
                                   {-1, ui::Kind::Static, {7, 9, 30, 8}, L"名称:"},
                                   {kName, ui::Kind::Edit, {40, 7, 80, 12}, L""},
                                   {kKind, ui::Kind::ComboBox, {130, 7, 80, 60}, L""},
                                   {kCheck, ui::Kind::CheckBox, {7, 25, 80, 10}, L"固定宽度"},
                                   {kAsk, ui::Kind::Button, {100, 23, 50, 14}, L"提问"},
                                   {kAnswer, ui::Kind::Edit, {155, 24, 55, 12}, L"", ui::style_readonly},
                                   {kGrid, ui::Kind::PropertyGrid, {7, 42, 206, 80}, L""},
                                   {ui::kIdOk, ui::Kind::DefaultButton, {105, 130, 50, 14}, L"确定"},
                                   {ui::kIdCancel, ui::Kind::Button, {163, 130, 50, 14}, L"取消"},
                               }};

// The nested dialog, template 7200, with one edit whose text becomes the 子项 value.
const ui::DialogTemplate kSub{7200,
                              L"子对话框",
                              140,
                              46,
                              {
                                  {kNested, ui::Kind::Edit, {7, 7, 126, 12}, L""},
                                  {ui::kIdOk, ui::Kind::DefaultButton, {30, 26, 50, 14}, L"确定"},
                                  {ui::kIdCancel, ui::Kind::Button, {84, 26, 50, 14}, L"取消"},
                              }};

// A grid item with an empty value and a button; the button runs kSub modally over the grid.
class NestedItem : public ui::PropertyItem {
 public:
  NestedItem() : PropertyItem(L"子项", std::wstring()) {}
  bool hasButton() const override { return true; }
  void onButton() override {
    ui::Dialog sub(kSub);
    // Anything but OK returns here, so a cancelled nested dialog leaves the item's value as it
    // was.
    if (sub.runModal(grid()) != ui::kIdOk) return;
    setValue(sub.control<ui::Edit>(kNested)->text());
    notifyChanged();
  }
};

class MainDialog : public ui::Dialog {
 public:
  MainDialog() : Dialog(kMain) {
    // Registered in the constructor, before the dialog runs; the message box's return code is
    // stored as text in the read-only answer edit, giving 7 after "msgbox no" in the script test.
    handleCommand(kAsk, ui::Notify::Clicked, [this] {
      const int a = os::message_box(this, L"保存吗？", L"提问", os::box_yes_no);
      control<ui::Edit>(kAnswer)->setText(std::to_wstring(a));
    });
  }

 protected:
  // Fills the controls once they exist: the combo starts on its first entry, and the grid holds a
  // group with 高度 = 200.0 plus the nested item at top level.
  bool onInit() override {
    auto* kind = control<ui::ComboBox>(kKind);
    kind->addString(L"角钢");
    kind->addString(L"槽钢");
    kind->setCurSel(0);
    auto* grid = control<ui::PropertyGrid>(kGrid);
    grid->showHeader(true, L"参数", L"值");
    grid->showDescription(true, 2);
    auto* group = grid->add<ui::PropertyItem>(L"基本参数");
    group->addSubItem(std::make_unique<ui::PropertyItem>(L"高度", 200.0, L"截面高度,mm"));
    grid->add<NestedItem>();
    return true;
  }
};

// Looks up a grid item by its label; "?" keeps the result line printable when it is missing.
std::wstring valueOf(ui::PropertyGrid* grid, const wchar_t* key) {
  ui::PropertyItem* p = grid->find(key);
  return p ? p->valueText() : L"?";
}

// Reads the controls after runModal returns, then prints the code, name, kind, 高度, 子项, check state
// (1 or 0) and answer as one line converted to GBK.
void dialogCommand() {
  MainDialog dlg;
  const int code = dlg.runModal();
  auto* grid = dlg.control<ui::PropertyGrid>(kGrid);
  const std::wstring line = L"\n结果 " + std::to_wstring(code) + L": " + dlg.control<ui::Edit>(kName)->text() +
                            L" " + dlg.control<ui::ComboBox>(kKind)->currentText() + L" " +
                            valueOf(grid, L"高度") + L" " + valueOf(grid, L"子项") + L" " +
                            (dlg.control<ui::Button>(kCheck)->isChecked() ? L"1" : L"0") + L" " +
                            dlg.control<ui::Edit>(kAnswer)->text();
  cad::host().editor().print(os::to_gbk(line));
}

// A menu bar docked in the host's main window; its item runs the command.
ui::MenuBar* gBar = nullptr;

// The 测试 drop-down has items 801 and 802; the hook runs the command only for 801 and returns false
// for any other id, so 802 stays unhandled.
void dockMenuBar() {
  ui::Menu tools;
  tools.append(801, L"对话框(&D)");
  tools.append(802, L"无命令");
  ui::Menu menu;
  menu.appendPopup(L"测试", tools);
  gBar = ui::mainWindow().addChild<ui::MenuBar>();
  gBar->setRect(ui::Rect{0, 0, 1024, 22});
  gBar->setMenu(menu);
  gBar->setCommandHook([](int id) {
    if (id != 801) return false;
    cad::host().execute("qbDialogTest");
    return true;
  });
}

}  // namespace

// On init it registers the command in group QbDialogTest and docks the bar; on unload it removes
// the bar, if one was docked, and the group. It returns 0 for every message.
extern "C" __attribute__((visibility("default"))) int qbcadAppEntry(int message, void*) {
  if (message == cad::kInitAppMsg) {
    cad::host().commands().add("QbDialogTest", "qbDialogTest", "qbDialogTest", 0, dialogCommand);
    dockMenuBar();
  }
  if (message == cad::kUnloadAppMsg && gBar) {
    ui::mainWindow().removeChild(gBar);
    // Clearing gBar means a second unload message does not remove the bar twice.
    gBar = nullptr;
  }
  if (message == cad::kUnloadAppMsg) cad::host().commands().removeGroup("QbDialogTest");
  return 0;
}
