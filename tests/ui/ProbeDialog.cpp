// The probe dialog of the tests.
#include "ProbeDialog.h"

namespace uitest {

using ui::Kind;

// Builds the probe's template: dialog id 900, its caption, a 320 by 260 size, and one control of
// each kind, with ids taken from ProbeIds. kRadioA carries style_group, so the two radio buttons
// form one group. The read-only edit, the hidden button and the disabled button give the
// bad-action tests targets that must refuse. The bad-action test expects every script error to
// name the dialog as caption#id, 探针对话框#900.
ui::DialogTemplate probeTemplate() {
  return ui::DialogTemplate{
      900,
      L"探针对话框",
      320,
      260,
      {
          {ui::kIdOk, Kind::DefaultButton, {200, 240, 50, 14}, L"确定"},
          {ui::kIdCancel, Kind::Button, {260, 240, 50, 14}, L"取消"},
          {kApply, Kind::Button, {140, 240, 50, 14}, L"应用(&A)"},
          {kCheck, Kind::CheckBox, {5, 5, 60, 10}, L"固定宽度"},
          {kRadioA, Kind::RadioButton, {70, 5, 40, 10}, L"标准库", ui::style_group},
          {kRadioB, Kind::RadioButton, {115, 5, 40, 10}, L"自定义"},
          {kLabel, Kind::Static, {160, 5, 30, 8}, L"步长:"},
          {kEdit, Kind::Edit, {190, 4, 50, 12}, L""},
          {kReadOnly, Kind::Edit, {245, 4, 70, 12}, L"结果", ui::style_readonly},
          {kCombo, Kind::ComboBox, {5, 20, 100, 60}, L""},
          {kComboEdit, Kind::ComboBox, {110, 20, 100, 60}, L"", ui::style_editable},
          {kList, Kind::ListBox, {5, 38, 60, 40}, L""},
          {kCheckList, Kind::ListBox, {70, 38, 70, 40}, L"", ui::style_checks},
          {kView, Kind::ListView, {145, 38, 170, 40}, L"", ui::style_checks},
          {kTree, Kind::Tree, {5, 82, 80, 50}, L""},
          {kTabs, Kind::Tab, {90, 82, 100, 50}, L""},
          {kSpinEdit, Kind::Edit, {195, 82, 30, 12}, L"0"},
          {kSpin, Kind::Spin, {226, 82, 10, 12}, L""},
          {kCanvas, Kind::Custom, {240, 82, 75, 50}, L""},
          {kGrid, Kind::PropertyGrid, {5, 136, 150, 100}, L""},
          {kData, Kind::DataGrid, {160, 136, 155, 70}, L""},
          {kMenu, Kind::MenuBar, {160, 210, 155, 12}, L""},
          {kHidden, Kind::Button, {5, 240, 40, 14}, L"隐藏", ui::style_hidden},
          {kDisabled, Kind::Button, {50, 240, 40, 14}, L"禁用", ui::style_disabled},
      }};
}

// The kRefresh handler is registered here, before init; onInit later makes it the property grid's
// change message. The data grid is filled here rather than in onInit. Its cell 0,0 is read-only,
// so the ReadOnlyCell bad case is refused, while cell 0,1 stays writable for EditCell.
ProbeDialog::ProbeDialog() : Dialog(probeTemplate()) {
  handleMessage(kRefresh, [this](ui::Param w, ui::Param) {
    // w != 0 turns the first parameter into 0 or 1, so the log reads "message 3006 1" when the
    // grid sends a nonzero value.
    events.push_back("message 3006 " + std::to_string(w != 0));
    return 0;
  });
  auto* data = control<ui::DataGrid>(kData);
  data->insertColumn(0, L"类别", 60);
  data->insertColumn(1, L"图层", 60);
  data->addRow();
  data->cell(0, 0)->setValue(std::wstring(L"梁"));
  data->cell(0, 0)->setReadOnly(true);
}

// Fills every container first, then sets the selections and values. The NothingForCodeChanges case
// expects no events from any of these steps and combo selection 1.
bool ProbeDialog::onInit() {
  auto* combo = control<ui::ComboBox>(kCombo);
  for (const wchar_t* t : {L"角钢", L"槽钢", L"工字钢"}) combo->addString(t);
  auto* edit = control<ui::ComboBox>(kComboEdit);
  edit->addString(L"1");
  edit->addString(L"2");
  auto* list = control<ui::ListBox>(kList);
  for (const wchar_t* t : {L"a", L"b", L"c"}) list->addString(t);
  auto* checks = control<ui::ListBox>(kCheckList);
  for (const wchar_t* t : {L"R15", L"R16"}) checks->addString(t);
  auto* view = control<ui::ListView>(kView);
  view->insertColumn(0, L"名称", 80);
  view->insertColumn(1, L"值", 60);
  // insertItem(-1, …) appends and returns the new row, which then gets its column-1 text.
  for (const wchar_t* t : {L"甲", L"乙"}) view->setItemText(view->insertItem(-1, t), 1, L"1");
  auto* tree = control<ui::Tree>(kTree);
  // steel is the handle of the new top-level item and becomes the parent of H型钢. The actions test
  // expects the path 钢/H型钢 to report item 2 and to expand item 1.
  const int steel = tree->insertItem(L"钢");
  tree->insertItem(L"H型钢", steel);
  tree->insertItem(L"混凝土");
  auto* tabs = control<ui::Tab>(kTabs);
  tabs->insertItem(0, L"基本");
  tabs->insertItem(1, L"高级");
  auto* spin = control<ui::Spin>(kSpin);
  // The range is 0 to 2 and the start is pos 1. "spin 113 3" therefore moves once, to 2, which
  // also rewrites buddy 121, and then stops at the top.
  spin->setRange(0, 2);
  spin->setBuddy(kSpinEdit);
  auto* grid = control<ui::PropertyGrid>(kGrid);
  grid->setChangeMessage(kRefresh);
  auto* group = grid->add<ui::PropertyItem>(L"基本参数");
  // Named "h" so scripts reach the nested item as "prop 115 h"; its value is held as a double.
  group->addSubItem(std::make_unique<ui::PropertyItem>(L"高度", 100.0, L"截面高度"))->setName(L"h");
  grid->add<ui::PropertyItem>(L"名称", std::wstring(L"GJ-1"));
  ui::Menu sub;
  // Command 501 is what "menu 绘图/梁" reports as "501 clicked".
  sub.append(501, L"梁(&B)");
  ui::Menu menu;
  menu.appendPopup(L"绘图", sub);
  control<ui::MenuBar>(kMenu)->setMenu(menu);
  // Programmatic changes: none of these may notify.
  combo->setCurSel(1);
  control<ui::Edit>(kEdit)->setText(L"1");
  control<ui::Button>(kCheck)->setCheck(1);
  list->setCurSel(0);
  view->setSelectedItem(0);
  tabs->setCurSel(0);
  spin->setPos(1);
  return true;
}

// KillFocus goes to the base handler without being logged. Every other notification is logged and
// then also forwarded.
bool ProbeDialog::onNotify(const ui::Notification& n) {
  if (n.code == ui::Notify::KillFocus) return Dialog::onNotify(n);
  std::string e = std::to_string(n.id);
  e += ' ';
  e += ui::notifyName(n.code);
  // An item or subItem below zero means none and is left out. A cell edit logs as "116 cell
  // changed 0,1".
  if (n.item >= 0) (e += ' ') += std::to_string(n.item);
  if (n.subItem >= 0) (e += ',') += std::to_string(n.subItem);
  events.push_back(e);
  return Dialog::onNotify(n);
}

}  // namespace uitest
