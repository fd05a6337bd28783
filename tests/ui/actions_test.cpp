// The scripted user's actions on each kind of control: the notifications a
// person's action raises (and nothing for changes made by code), the state
// they leave, and the script errors of actions that do not fit.
#include <functional>

#include "ProbeDialog.h"

namespace uitest {
namespace {

// One scripted scenario: the actions are queued before the dialog runs, events lists the expected
// log, and check, when set, tests the state the dialog is left in.
struct ActionCase {
  const char* name;
  std::vector<std::wstring> actions;
  std::vector<std::string> events;  // after the run's start
  std::function<bool(ProbeDialog&)> check;
};

// Prints only the name, so gtest shows a readable parameter.
std::ostream& operator<<(std::ostream& os, const ActionCase& c) { return os << c.name; }

// Through UiTest the dialog layer is reset before and after each case, so no queued actions or
// errors carry over.
class ActionTest : public UiTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionTest, RaisesWhatAPersonsActionRaises) {
  const ActionCase& c = GetParam();
  // Queued before the dialog exists; the actions are played during runModal.
  script(c.actions);
  ProbeDialog dlg;
  // None of the scripts ends with ok, and the expected result is kIdCancel. The expected events
  // hold no entry for that cancel.
  EXPECT_EQ(dlg.runModal(), ui::kIdCancel);
  EXPECT_EQ(dlg.events, c.events);
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0) << (ui::scriptedUser().errors().empty()
                                                         ? std::string()
                                                         : std::string(ui::scriptedUser().errors()[0].begin(),
                                                                       ui::scriptedUser().errors()[0].end()));
  // A case without a check is judged by its events alone.
  if (c.check) {
    EXPECT_TRUE(c.check(dlg));
  }
}

using D = ProbeDialog;
// Worked cases. "应用(A)" matches caption 应用(&A) without the ampersand. Checking 固定宽度 raises nothing
// because onInit already checked it. Typing "1" into 104 raises nothing because it already holds
// "1". "#0" picks by index. From spin pos 1, three steps log spin, the buddy's text change, then
// two more spins while pos stays 2. A "[caption]" or "[id]" prefix targets this dialog.
const ActionCase kActions[] = {
    {"NothingForCodeChanges", {}, {}, [](D& d) { return d.control<ui::ComboBox>(kCombo)->curSel() == 1; }},
    {"ClickButton", {L"click 118"}, {"118 clicked"}, nullptr},
    {"ClickByCaptionWithoutMnemonic", {L"click 应用(A)"}, {"118 clicked"}, nullptr},
    {"UncheckCheckBox", {L"uncheck 101"}, {"101 clicked"},
     [](D& d) { return !d.control<ui::Button>(kCheck)->isChecked(); }},
    {"CheckCheckedBoxDoesNothing", {L"check 固定宽度"}, {}, nullptr},
    {"RadioClearsItsGroup", {L"check 102", L"check 103"}, {"102 clicked", "103 clicked"},
     [](D& d) { return !d.control<ui::Button>(kRadioA)->isChecked() && d.control<ui::Button>(kRadioB)->isChecked(); }},
    {"TypeIntoEdit", {L"type 104 2x"}, {"104 text changed"},
     [](D& d) { return d.control<ui::Edit>(kEdit)->text() == L"2x"; }},
    {"TypeSameTextRaisesNothing", {L"type 104 1"}, {}, nullptr},
    {"ChooseComboByText", {L"choose 106 工字钢"}, {"106 dropped down", "106 selection changed", "106 closed up"},
     [](D& d) { return d.control<ui::ComboBox>(kCombo)->curSel() == 2; }},
    {"ChooseComboByIndex", {L"choose 106 #0"}, {"106 dropped down", "106 selection changed", "106 closed up"},
     [](D& d) { return d.control<ui::ComboBox>(kCombo)->currentText() == L"角钢"; }},
    {"TypeIntoEditableCombo", {L"type 107 3"}, {"107 text changed"},
     [](D& d) { return d.control<ui::ComboBox>(kComboEdit)->currentText() == L"3"; }},
    {"ChooseListItem", {L"choose 108 c"}, {"108 selection changed"}, nullptr},
    {"DoubleClickListItem", {L"dblclick 108 b"}, {"108 selection changed", "108 double-clicked 1"}, nullptr},
    {"CheckListItem", {L"check 109 R16"}, {"109 check changed 1"},
     [](D& d) { return d.control<ui::ListBox>(kCheckList)->isChecked(1); }},
    {"SelectListViewRow", {L"select 110 乙"}, {"110 item changed 1"}, nullptr},
    {"CheckListViewRow", {L"check 110 #0"}, {"110 item changed 0"},
     [](D& d) { return d.control<ui::ListView>(kView)->isChecked(0); }},
    {"SelectTreePath", {L"select 111 钢/H型钢"}, {"111 selection changed 2"},
     [](D& d) { return d.control<ui::Tree>(kTree)->isExpanded(1); }},
    {"SelectTab", {L"select 112 高级"}, {"112 selection changed 1"}, nullptr},
    {"SpinStopsAtTheRange", {L"spin 113 3"}, {"113 spin 1", "121 text changed", "113 spin 1", "113 spin 1"},
     [](D& d) { return d.control<ui::Spin>(kSpin)->pos() == 2 && d.control<ui::Edit>(kSpinEdit)->text() == L"2"; }},
    {"EditPropertyInGroup", {L"prop 115 h = 120"}, {"115 selection changed", "message 3006 1", "115 property changed"},
     [](D& d) {
       // The item is found by its name h, not by its caption 高度.
       auto* p = d.control<ui::PropertyGrid>(kGrid)->find(L"h");
       return std::get<double>(p->value()) == 120.0 && p->isModified();
     }},
    {"EditCell", {L"cell 116 0 1 = 钢梁"}, {"116 cell changed 0,1"},
     [](D& d) { return d.control<ui::DataGrid>(kData)->cell(0, 1)->valueText() == L"钢梁"; }},
    {"ChooseMenuItem", {L"menu 绘图/梁"}, {"501 clicked"}, nullptr},
    {"TargetedActionForThisDialog", {L"[探针对话框] click 118", L"[900] click 118"}, {"118 clicked", "118 clicked"},
     nullptr},
};

// The case name becomes the test name, so each name must be unique and made only of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Controls, ActionTest, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::wstring action;
  // Only a substring of the error is compared, so the rest of the wording may vary.
  std::wstring reason;  // part of the reported error
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

class BadActionTest : public UiTest, public ::testing::WithParamInterface<BadCase> {};

// A bad action is reported and counted, changes nothing, and the run goes on
// with the next action.
TEST_P(BadActionTest, IsReportedAndTheRunGoesOn) {
  const BadCase& c = GetParam();
  // The trailing ok shows that the run goes on after the bad action. The run must then end with
  // kIdOk and exactly one counted error.
  script({c.action, L"ok"});
  ProbeDialog dlg;
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  ASSERT_EQ(ui::scriptedUser().errorCount(), 1);
  const std::wstring error = ui::scriptedUser().errors()[0];
  EXPECT_NE(error.find(c.reason), std::wstring::npos) << std::string(error.begin(), error.end());
  // Each error names the dialog as caption#id.
  EXPECT_NE(error.find(L"探针对话框#900"), std::wstring::npos);
  const auto log = ui::dialogLog();
  // The same error text must also appear in the dialog log.
  EXPECT_NE(std::find(log.begin(), log.end(), error), log.end());
  // Nothing but the OK (a refused value may still have selected its row).
  std::vector<std::string> events;
  // Selection changes are dropped, because RefusedNumber may select row h before refusing "abc".
  for (const auto& e : dlg.events)
    if (e.find("selection changed") == std::string::npos) events.push_back(e);
  // Only the OK button's click may remain.
  EXPECT_EQ(events, std::vector<std::string>{"1 clicked"});
}

// The reasons follow from the probe. 105 is style_readonly. 106 is a plain drop list, unlike the
// editable 107. 108 has no style_checks. 119 is hidden and 120 disabled. Cell 0,0 was made
// read-only in the constructor. A checked radio cannot be unchecked.
const BadCase kBad[] = {
    {"MissingControl", L"click 4242", L"no control 4242"},
    {"MissingCaption", L"click 关闭", L"no control 关闭"},
    {"ClickAnEdit", L"click 104", L"wrong control kind: edit"},
    {"TypeIntoReadOnly", L"type 105 x", L"read-only"},
    {"TypeIntoDropList", L"type 106 槽钢", L"drop-down list"},
    {"ChooseMissingItem", L"choose 106 圆钢", L"no item 圆钢"},
    {"CheckPlainList", L"check 108 a", L"no check boxes"},
    {"HiddenButton", L"click 119", L"hidden"},
    {"DisabledButton", L"click 120", L"disabled"},
    {"MissingProperty", L"prop 115 宽度 = 3", L"no property 宽度"},
    {"RefusedNumber", L"prop 115 h = abc", L"refused"},
    {"PropertyWithoutButton", L"button 115 h", L"has no button"},
    {"ReadOnlyCell", L"cell 116 0 0 = 柱", L"refused"},
    {"MissingCell", L"cell 116 5 0 = 柱", L"no cell"},
    {"MissingMenuItem", L"menu 绘图/柱", L"no menu item"},
    {"WizardActionOnDialog", L"next", L"not a wizard"},
    {"UncheckRadio", L"uncheck 102", L"radio"},
};

INSTANTIATE_TEST_SUITE_P(Script, BadActionTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
  const char* name;
  std::wstring line;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class MalformedActionTest : public UiTest, public ::testing::WithParamInterface<ParseCase> {};

// add rejects the line, fills why, and queues nothing. No dialog is built, so these lines are
// refused on their form alone; 6005 and 5 are ids the probe does not have.
TEST_P(MalformedActionTest, IsNotQueued) {
  std::wstring why;
  EXPECT_FALSE(ui::scriptedUser().add(GetParam().line, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(ui::scriptedUser().pending(), 0u);
}

// "spin 3 0" is refused for a zero count, and "   " for being blank.
const ParseCase kMalformed[] = {
    {"UnknownVerb", L"press 1"},        {"ClickWithoutControl", L"click"}, {"PropWithoutValue", L"prop 6005 h"},
    {"UnknownKey", L"key f1"},          {"OpenTarget", L"[基本截面 click 1"}, {"CellWithoutRow", L"cell 5 x 1 = 2"},
    {"SpinZero", L"spin 3 0"},          {"OkWithArgument", L"ok now"},    {"Empty", L"   "},
};

INSTANTIATE_TEST_SUITE_P(Script, MalformedActionTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uitest
