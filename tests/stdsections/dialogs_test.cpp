// The section dialog and the property dialog, driven by the scripted user
// over the shipped libraries and templates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "FileBytes.h"
#include "LightEntities.h"
#include "PropertyDialog.h"
#include "SectionDialog.h"
#include "SectionLibraries.h"
#include "StdSectionsTestSupport.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/profile.h"
#include "os/registry.h"
#include "ui/DropDown.h"
#include "ui/Lists.h"
#include "ui/PropertyGrid.h"
#include "ui/Script.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the dialog tests; each test queues scripted actions with act(), and the next modal
// run of a dialog consumes them in order.
class DialogsTest : public rostemi_test::DialogFixture {
 protected:
  // The label names this fixture's own scratch setup, so these runs keep their settings and
  // libraries apart from other suites.
  DialogsTest() : DialogFixture("dialogs") {}
};

}  // namespace

TEST_F(DialogsTest, StandardSectionGivesItsCurvesAndTheOutlineAction) {
  // Choosing a standard type, switching the library, picking a section and clicking the outline
  // button closes the dialog with OK and records the drawing action asked for.
  act({L"choose 2000 工字钢", L"check 2001", L"choose 2005 #5", L"click 截面图"});
  CSteelSectionDlg dlg;
  ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_EQ(dlg.action(), IDC_DRAW_OUTLINE);
  // I20a of the standard library: 35.55 cm2.
  EXPECT_NEAR(dlg.properties().Area, 3555.47, 0.01);
  EXPECT_FALSE(dlg.properties().curves.empty());
  // No placement was typed, so the up direction keeps its z component of 1.
  EXPECT_EQ(dlg.upDirection()[2], 1);
}

TEST_F(DialogsTest, TemplateSectionTakesTheTypedParametersAndPlacement) {
  // Worked numbers: b 50 by h 80 gives an area of 50 * 80 = 4000; the 90 degree turn swaps the
  // extents so the width becomes 80, and offsetX moves the centroid from 0 to 100.
  act({L"choose 2000 矩形", L"prop 2006 b = 50", L"prop 2006 h = 80", L"prop 2006 angle = 90",
       L"prop 2006 offsetX = 100", L"type 2011 1", L"type 2013 0", L"click 两点实体"});
  CSteelSectionDlg dlg;
  ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_EQ(dlg.action(), IDC_DRAW_BETWEEN_POINTS);
  const quorbel::SectionProperties& p = dlg.properties();
  EXPECT_NEAR(p.Area, 4000, 1e-6);
  // Turned by 90 degrees, then moved: 80 wide and 50 high around (100, 0).
  EXPECT_NEAR(p.xmax - p.xmin, 80, 1e-9);
  EXPECT_NEAR(p.cx, 100, 1e-9);
  // With the placement typed here, the up direction checked below has x 1 and z 0.
  EXPECT_EQ(dlg.upDirection()[0], 1);
  EXPECT_EQ(dlg.upDirection()[2], 0);
}

TEST_F(DialogsTest, PlusAddsTheSectionAndMinusRemovesTheOneAdded) {
  // The first + stores b 30 with the default h 200 as "30x200"; the second + adds the b 40
  // section, and - removes that one again, so only the first entry is left.
  act({L"choose 2000 矩形", L"check 2002", L"prop 2006 b = 30", L"click +", L"prop 2006 b = 40", L"click +",
       L"click -", L"click 截面图"});
  CSteelSectionDlg dlg;
  ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  ASSERT_EQ(customSections[L"矩形"].size(), 1u);
  EXPECT_EQ(customSections[L"矩形"][0].name, L"30x200");
  EXPECT_EQ(customSections[L"矩形"][0].libName, L"自定义");
  // Reopened on the custom library (closed by a drawing button, the dialog
  // kept its settings), + works at once; the same parameters
  // again replace the entry rather than add one.
  act({L"choose 2000 矩形", L"prop 2006 b = 30", L"click +", L"end"});
  CSteelSectionDlg again;
  again.runModal();
  EXPECT_EQ(customSections[L"矩形"].size(), 1u);
}

TEST_F(DialogsTest, StandardLibraryDisablesPlusAndMinus) {
  // The type has only standard-library sections, so the + button is disabled and the scripted
  // click counts as an error instead of adding anything.
  act({L"choose 2000 角钢", L"check 2002", L"check 2001", L"click +", L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  // The click on the disabled button is refused as a person's would be.
  EXPECT_EQ(ui::scriptedUser().errorCount(), 1);
  // Clearing the recorded error keeps it from being counted against later checks.
  ui::scriptedUser().clearErrors();
  EXPECT_TRUE(customSections.empty());
}

TEST_F(DialogsTest, ReopeningRestoresTypeLibrarySectionAndLastValues) {
  act({L"choose 2000 槽钢", L"choose 2005 #3", L"prop 2006 t = 9.75", L"click 截面图"});
  {
    CSteelSectionDlg dlg;
    ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  }
  // Only the closing click is queued. The type, section and t = 9.75 must therefore come back from
  // the settings the previous OK run left behind.
  act({L"click 截面图"});
  CSteelSectionDlg dlg;
  ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  const auto values = dlg.parameterValues();
  ASSERT_FALSE(values.empty());
  bool found = false;
  // Searches the restored parameters by name rather than position, so the order of the channel's
  // inputs does not matter.
  for (const auto& [name, value] : values)
    if (name == L"t") {
      EXPECT_EQ(value, 9.75);
      found = true;
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(dlg.currentTemplate()->GetProperty(L"type"), L"槽钢");
}

// Closed with "关闭", the dialog leaves the settings as it found them: a
// value it refused (and any other change of the run) is not there next time.
TEST_F(DialogsTest, ClosingForgetsTheRunsValuesAndARefusedOne) {
  act({L"choose 2000 矩形", L"prop 2006 b = 50", L"prop 2006 h = 80", L"click 截面图"});
  {
    CSteelSectionDlg dlg;
    ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  }
  // h 90 is accepted, 1e300 for b is refused with the message checked below, and the type is
  // changed. Closing then cancels, so none of these changes may persist.
  act({L"prop 2006 h = 90", L"prop 2006 b = 1e300", L"choose 2000 圆钢", L"click 关闭"});
  {
    CSteelSectionDlg dlg;
    EXPECT_EQ(dlg.runModal(), ui::kIdCancel);
    EXPECT_TRUE(told(L"“宽度 b”不能大于1e+12。"));
  }
  os::clear_message_box_record();
  // The bracketed prefix sends "end" to the property dialog opened by the button, so that dialog
  // closes and the section dialog goes on with the next action.
  act({L"click 截面特性", L"[截面特性] end", L"click 截面图"});
  CSteelSectionDlg dlg;
  ASSERT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_TRUE(os::message_box_record().empty()) << "no refusal when the dialog opens again";
  EXPECT_EQ(dlg.currentTemplate()->GetProperty(L"type"), L"矩形");
  const auto values = dlg.parameterValues();
  const std::vector<std::pair<std::wstring, double>> expected = {{L"b", 50}, {L"h", 80}};
  EXPECT_EQ(values, expected);
  EXPECT_NEAR(dlg.properties().Area, 4000, 1e-9);
  // Four runs in total: the three section dialog runs and the one property dialog opened from the
  // last of them.
  EXPECT_EQ(ui::dialogRuns().size(), 4u) << "the property dialog opened";
}

TEST_F(DialogsTest, PropertyDialogShowsTheResultsAndTakesItsInputs) {
  act({L"choose 2000 矩形", L"prop 2006 b = 100", L"prop 2006 h = 200", L"ok"});
  CSteelSectionDlg source;
  source.runModal();
  // newY and the density are inputs and are taken. Area is a computed result, so typing into it is
  // the one error counted below.
  act({L"prop 2006 newY = 0", L"prop 2006 密度 = 7850", L"prop 2006 Area = 5", L"end"});
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  // Typing into a result is refused.
  EXPECT_EQ(ui::scriptedUser().errorCount(), 1);
  ui::scriptedUser().clearErrors();
  // Worked numbers for b 100, h 200: area 100 * 200 = 20000; weight 20000 mm2 = 0.02 m2 times 7850
  // gives 157; Sx = b * h * h / 8 = 500000; ix = h / sqrt(12) ≈ 57.7.
  EXPECT_NEAR(dlg.item(L"Area")->realValue(), 20000, 1e-6);
  EXPECT_NEAR(dlg.item(L"weight")->realValue(), 157, 1e-9);
  EXPECT_NEAR(dlg.item(L"Sx")->realValue(), 100 * 200 * 200 / 8.0, 1);
  EXPECT_NEAR(dlg.item(L"ix")->realValue(), 200 / std::sqrt(12.0), 1e-9);
  // The value text shows the whole number without decimals.
  EXPECT_EQ(dlg.item(L"Area")->valueText(), L"20000");
}

TEST_F(DialogsTest, PropertyButtonOpensThePropertyDialogOverTheSectionDialog) {
  // The angle section is picked by its listed name. The property dialog is ended by its prefixed
  // action, then the section dialog by the last "end".
  act({L"choose 2000 角钢", L"choose 2005 25x16x3x3.5x1", L"click 截面特性", L"[截面特性] end", L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  const auto runs = ui::dialogRuns();
  // Two runs are recorded, and the property dialog comes before the section dialog it was opened
  // over.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].caption, L"截面特性");
  EXPECT_EQ(runs[1].caption, L"型钢");
}

TEST_F(DialogsTest, EveryShippedTemplateDrawsAClosedSection) {
  // Each shipped template is chosen by its type name and drawn once. It must give a positive area
  // and Ix, and no message box may appear.
  for (const auto& [type, node] : templatesByType) {
    act({L"choose 2000 " + type, L"click 截面图"});
    CSteelSectionDlg dlg;
    ASSERT_EQ(dlg.runModal(), ui::kIdOk) << os::to_utf8(type);
    EXPECT_GT(dlg.properties().Area, 0) << os::to_utf8(type);
    EXPECT_GT(dlg.properties().Ix, 0) << os::to_utf8(type);
  }
  // One dialog run per template shows that every one of them reached the drawing button.
  EXPECT_EQ(ui::dialogRuns().size(), templatesByType.size());
  EXPECT_TRUE(os::message_box_record().empty()) << "no template failed to run";
}

TEST_F(DialogsTest, PreviewTurnsAndMovesAThreePointArcLikeItsCurve) {
  XmlNode t;
  // A test template of radius a = 10: an arc from (10, 0) through (6, 8) to (0, 10), which is a
  // quarter circle about the origin, closed by two lines through the origin.
  ASSERT_TRUE(t.ReadMemory(
      L"<section type='测试'><input><real name='a' caption='半径' defaultValue='10'/></input><composition>"
      L"<point name='p' valueString='a, 0'/><point name='q' valueString='a*0.6, a*0.8'/>"
      L"<point name='r' valueString='0, a'/><arc firstPoint='p' secondPoint='q' thirdPoint='r'/>"
      L"<point name='o' valueString='0,0'/><line startPoint='r' endPoint='o'/><line startPoint='o' endPoint='p'/>"
      L"</composition></section>"));
  templatesByType[L"测试"] = t;
  act({L"choose 2000 测试", L"prop 2006 angle = 90", L"prop 2006 offsetX = 5", L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  auto* canvas = dlg.control<CSectionCanvas>(IDC_PREVIEW);
  ASSERT_NE(canvas, nullptr);
  const qbArc2d* arc = nullptr;
  // Keeps the last preview entity that passes the kind test, so the check below reads the arc the
  // canvas drew.
  for (const auto& e : canvas->container())
    if (e->IsKindOf(3)) arc = static_cast<const qbArc2d*>(e.get());
  ASSERT_NE(arc, nullptr);
  // The arc's own curve: a quarter turned by 90 degrees about the origin,
  // then moved by (5, 0).
  const auto& curve = static_cast<const quorbel::section_arc&>(*dlg.properties().curves[0]);
  EXPECT_NEAR(curve.center.x, 5, 1e-9);
  EXPECT_NEAR(arc->center.x, 5, 1e-9);
  EXPECT_NEAR(arc->center.y, 0, 1e-9);
  EXPECT_NEAR(arc->startAngle, curve.start_angle, 1e-9);
  EXPECT_NEAR(arc->endAngle, curve.end_angle, 1e-9);
  // Turning the start point (10, 0) by 90 degrees gives the angle pi/2. The turned end point (-10,
  // 0) and the origin, shifted by 5, give the x extents of 5 and -5 checked below.
  EXPECT_NEAR(arc->startAngle, quorbel::kPi / 2, 1e-9);
  EXPECT_NEAR(canvas->container().maxX, 5, 1e-9);
  EXPECT_NEAR(canvas->container().minX, -5, 1e-9);
}

TEST_F(DialogsTest, RemovingTheFirstSectionLeavesNoSelectionAndKeepsTheValues) {
  LibrarySection s;
  s.type = L"矩形";
  s.name = L"30x60";
  s.libName = L"自定义";
  s.params = {{L"b", 30}, {L"h", 60}};
  // Seeds the custom library with one rectangle so that removing it removes the first and only
  // entry of the type.
  addLibrarySection(customSections, s);
  act({L"choose 2000 矩形", L"check 自定义", L"choose 2005 30x60", L"click -", L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  EXPECT_TRUE(customSections[L"矩形"].empty());
  // With its only entry gone, the section list has no selection (-1). The grid keeps b 30 and h
  // 60, so the area stays 30 * 60 = 1800.
  EXPECT_EQ(dlg.control<ui::ComboBox>(IDC_SECTION_LIST)->curSel(), -1);
  EXPECT_EQ(dlg.parameterValues()[0].second, 30);
  EXPECT_NEAR(dlg.properties().Area, 1800, 1e-9);
}

TEST_F(DialogsTest, TemplatePropertiesShowUnderOthers) {
  XmlNode t;
  // A square of side a that also declares a property with the value a * a.
  ASSERT_TRUE(t.ReadMemory(
      L"<section type='方块'><input><real name='a' caption='边长' defaultValue='10'/></input><composition>"
      L"<point name='p0' valueString='0,0'/><point name='p1' valueString='a,0'/>"
      L"<point name='p2' valueString='a,a'/><point name='p3' valueString='0,a'/>"
      L"<line startPoint='p0' endPoint='p1'/><line startPoint='p1' endPoint='p2'/>"
      L"<line startPoint='p2' endPoint='p3'/><line startPoint='p3' endPoint='p0'/>"
      L"<property name='G' caption='边长平方' desc='a*a' value='a*a'/></composition></section>"));
  templatesByType[L"方块"] = t;
  act({L"choose 2000 方块", L"prop 2006 a = 3", L"ok"});
  CSteelSectionDlg source;
  source.runModal();
  act({L"end"});
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  // The template's property is listed under the group path "其它/边长平方". With a = 3 it holds 9 and is
  // read-only, because it is computed.
  ui::PropertyItem* item = dlg.control<CPropList>(IDC_PROPERTY_GRID)->find(L"其它/边长平方");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<CRealProp*>(item)->realValue(), 9);
  EXPECT_TRUE(static_cast<CRealProp*>(item)->readOnly);

  // A template without properties has no such group.
  act({L"choose 2000 矩形", L"ok"});
  CSteelSectionDlg plain;
  plain.runModal();
  act({L"end"});
  CSectionPropDlg none(&plain);
  none.runModal();
  // The rectangle template declares no property, so the grid has no "其它" group at all.
  EXPECT_EQ(none.control<CPropList>(IDC_PROPERTY_GRID)->find(L"其它"), nullptr);
}

// The property dialog at its layout's height shows the table's four groups
// whole, the weight group included: selecting the last row scrolls nothing.
TEST_F(DialogsTest, PropertyDialogAtItsLayoutHeightShowsTheWeightGroupWhole) {
  // Adds the actions one at a time and asserts each is accepted, instead of using act().
  ASSERT_TRUE(ui::scriptedUser().add(L"choose 2000 矩形"));
  ASSERT_TRUE(ui::scriptedUser().add(L"ok"));
  CSteelSectionDlg source;
  source.runModal();
  ASSERT_TRUE(ui::scriptedUser().add(L"select 2006 weight"));
  ASSERT_TRUE(ui::scriptedUser().add(L"end"));
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  // The property dialog's layout height that the visible-row check below depends on.
  EXPECT_EQ(dlg.dialogTemplate().height, 367);
  auto* grid = dlg.control<ui::PropertyGrid>(IDC_PROPERTY_GRID);
  ASSERT_NE(grid, nullptr);
  int tableRows = 0;  // the groups of the table and their items
  for (ui::PropertyItem* p : grid->allItems())
    if (p->caption() != L"其它" && (!p->parentItem() || p->parentItem()->caption() != L"其它")) ++tableRows;
  EXPECT_GE(grid->visibleRowCount(), tableRows);
  EXPECT_EQ(grid->selected(), dlg.item(L"weight"));
  // Selecting the weight row, the last of the table, leaves the top row at 0, so the grid did not
  // scroll.
  EXPECT_EQ(grid->topRow(), 0) << "nothing had to scroll";
}

// The section dialog's grid shows every row of the types with the most
// parameters (six, then the placement group) without scrolling.
TEST_F(DialogsTest, SectionDialogGridShowsTheLargestTemplatesWhole) {
  for (const wchar_t* type : {L"工字钢", L"槽钢"}) {
    SCOPED_TRACE(os::to_utf8(type));
    act({std::wstring(L"choose 2000 ") + type, L"end"});
    CSteelSectionDlg dlg;
    dlg.runModal();
    auto* grid = dlg.control<ui::PropertyGrid>(IDC_PARAMETER_GRID);
    ASSERT_NE(grid, nullptr);
    // Checked for the two types that have the most parameters: at least 11 rows, and every one of
    // them must fit without scrolling.
    EXPECT_GE(grid->allItems().size(), 11u);
    EXPECT_GE(grid->visibleRowCount(), static_cast<int>(grid->allItems().size()));
  }
}

// Values the user typed are marked (bold); values set by the dialog (a
// library section, the computed results) are not.
TEST_F(DialogsTest, ValuesTheUserChangedAreBoldInBothGrids) {
  act({L"choose 2000 矩形", L"prop 2006 b = 50", L"prop 2006 h = 80", L"ok"});
  CSteelSectionDlg source;
  source.runModal();
  auto* grid = source.control<ui::PropertyGrid>(IDC_PARAMETER_GRID);
  ASSERT_NE(grid, nullptr);
  // Only values the user typed are bold: b was typed here, angle kept its default.
  EXPECT_TRUE(grid->marksModified());
  EXPECT_TRUE(grid->find(L"b")->valueBold());
  EXPECT_FALSE(grid->find(L"angle")->valueBold());

  act({L"prop 2006 density = 7800", L"end"});
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  EXPECT_TRUE(dlg.item(L"density")->valueBold());
  // Area is set by the dialog from the section, so it is not bold even though its value, 50 * 80 =
  // 4000, changed.
  EXPECT_FALSE(dlg.item(L"Area")->valueBold()) << "a result set by the dialog";
  EXPECT_NEAR(dlg.item(L"Area")->realValue(), 4000, 1e-9);
}

// The type and section lists are 30 dialog units high (their face and the
// dropped list) and open below their face, listing every entry.
TEST_F(DialogsTest, DropDownListsOpenBelowTheirFace) {
  act({L"dropdown 2000", L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  // Looks up both lists in the dialog template by id and checks their height of 30 dialog units.
  for (int id : {IDC_SECTION_TYPE, IDC_SECTION_LIST}) {
    const ui::ControlTemplate* t = nullptr;
    for (const ui::ControlTemplate& c : dlg.dialogTemplate().controls)
      if (c.id == id) t = &c;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rect.height, 30) << id;
  }
  // The picture was taken with the type list open; the run's end closed it.
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  // This pointer is read after the second run; the first dialog is still in scope, so its list
  // stays valid for the count check.
  auto* types = dlg.control<ui::ComboBox>(IDC_SECTION_TYPE);
  act({L"dropdown 2000", L"drop 槽钢", L"end"});
  CSteelSectionDlg again;
  again.runModal();
  // Dropping the list open and picking an entry makes that entry the list's current text.
  EXPECT_EQ(again.control<ui::ComboBox>(IDC_SECTION_TYPE)->currentText(), L"槽钢");
  EXPECT_GT(types->count(), 1);
}

// A custom library with sections directly under its root, a value that is
// not a plain number, attributes and elements the reader does not use: a
// dialog run writes back only what the user changed, in place, and keeps
// everything else as it was read.
struct CustomLibraryRun {
  // Label used as the test's name by the instantiation below.
  const char* name;
  std::vector<std::wstring> actions;
  // Expected result of saving after the run; false also means the file's bytes stay exactly as
  // they were.
  bool written;
  std::vector<std::wstring> sections;  // names after the next start
  std::vector<std::string> kept;       // texts the file still holds
  std::vector<std::string> gone;       // texts it no longer holds
};

class CustomLibraryRuns : public rostemi_test::DialogFixture,
                          public ::testing::WithParamInterface<CustomLibraryRun> {
 protected:
  CustomLibraryRuns() : DialogFixture("custom_runs") {}
  // Custom library file in the fixture's data folder; each run overwrites it with the test data
  // before loading.
  std::filesystem::path file() const { return data() / "Sections" / "截面库_自定义.xml"; }
  // Empties the three global tables before loading, so they hold only what this load reads from
  // the shipped data and the scratch folder.
  void reload() {
    standardSections.clear();
    customSections.clear();
    templatesByType.clear();
    loadSectionLibrariesFrom(os::from_utf8(std::string(QB_SOURCE_DIR) + "/data/"),
                             os::from_utf8(data().string()) + L"/");
  }
};

TEST_P(CustomLibraryRuns, WriteOnlyWhatTheUserChanged) {
  const CustomLibraryRun& run = GetParam();
  // The test file keeps rectangles directly under the root, a value that is not a plain number,
  // and extra attributes and elements.
  const std::string mine = qb_test::readBytes(std::filesystem::path(QB_TEST_DATA) / "custom_under_root.xml");
  qb_test::writeBytes(file(), mine);
  reload();
  // Three rectangles are read, and the second has two parameters, the first of them 30.
  ASSERT_EQ(customSections[L"矩形"].size(), 3u);
  EXPECT_TRUE(customSections[L"矩形"][1].params.size() == 2u && customSections[L"矩形"][1].params[0].value == 30);

  act(run.actions);
  CSteelSectionDlg dlg;
  dlg.runModal();
  // The save reports whether the file was written; it must match the run's expectation.
  EXPECT_EQ(saveCustomSectionsTo(os::from_utf8(data().string()) + L"/"), run.written);
  const std::string after = qb_test::readBytes(file());
  if (!run.written) {
    EXPECT_EQ(after, mine);
  }
  for (const std::string& text : run.kept) EXPECT_NE(after.find(text), std::string::npos) << text << "\n" << after;
  for (const std::string& text : run.gone) EXPECT_EQ(after.find(text), std::string::npos) << text << "\n" << after;

  // Loads again, as at the next start, to compare the section names with the run's expected order.
  reload();
  std::vector<std::wstring> names;
  for (const LibrarySection& section : customSections[L"矩形"]) names.push_back(section.name);
  EXPECT_EQ(names, run.sections);
}

// Four runs: closing writes nothing. Adding 70x80 appends it and keeps every unused text. Removing
// entry #0 drops its own texts. Typing 30 by 40 replaces the existing 30x40 in place, losing its
// old library name and detail type.
INSTANTIATE_TEST_SUITE_P(
    Runs, CustomLibraryRuns,
    ::testing::Values(
        CustomLibraryRun{"OpenedAndClosed",
                         {L"choose 2000 矩形", L"check 2002", L"choose 2005 #1", L"click 关闭"},
                         false,
                         {L"A", L"30x40", L"50x60"},
                         {},
                         {}},
        CustomLibraryRun{"AddedOne",
                         {L"choose 2000 矩形", L"check 2002", L"prop 2006 b = 70", L"prop 2006 h = 80", L"click +",
                          L"end"},
                         true,
                         {L"A", L"30x40", L"50x60", L"70x80"},
                         {"<b>12.5mm</b>", "maker=\"工地\"", "<note>保留</note>", "<info>unknown text</info>",
                          "version=\"2\"", "origin=\"手写\"", "libName=\"旧库\"", "name=\"70x80\""},
                         {}},
        CustomLibraryRun{"RemovedTheFirst",
                         {L"choose 2000 矩形", L"check 2002", L"choose 2005 #0", L"click -", L"end"},
                         true,
                         {L"30x40", L"50x60"},
                         {"<info>unknown text</info>", "libName=\"旧库\"", "origin=\"手写\""},
                         {"12.5mm", "maker="}},
        CustomLibraryRun{"ReplacedOneInPlace",
                         {L"choose 2000 矩形", L"check 2002", L"prop 2006 b = 30", L"prop 2006 h = 40", L"click +",
                          L"end"},
                         true,
                         {L"A", L"30x40", L"50x60"},
                         {"<b>12.5mm</b>", "<info>unknown text</info>"},
                         {"旧库", "detailType=\"旧\""}}),
    [](const ::testing::TestParamInfo<CustomLibraryRun>& info) { return std::string(info.param.name); });
