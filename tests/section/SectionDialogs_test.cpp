// The section dialogs run against the scripted user over the shipped section
// library: choosing a type and a library section, editing the grid, nested
// sections, OK and cancel, and the definition dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "CBaseSectionDlg.h"
#include "CPropList.h"
#include "CSectionCanvas.h"
#include "CSectionEditDlg.h"
#include "SectionDialogMessages.h"
#include "SectionDialogs.h"
#include "SectionInternal.h"
#include "SectionManager.h"
#include "SectionTestSupport.h"
#include "gfx/RecordingSurface.h"
#include "os/codepage.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Returns the parameter as a number: -1 when the key is absent, -2 when it holds something other
// than a number, such as a nested section. Tests use -1 to assert that a row does not exist.
double number(const section& s, const std::wstring& key)
{
    auto it = s.params.find(key);
    if (it == s.params.end()) return -1;
    const double* n = std::get_if<double>(&it->second);
    return n ? *n : -2;
}

// The same lookup as number, but over the computed properties' value field.
double prop(const section& s, const std::wstring& key)
{
    auto it = s.props.find(key);
    if (it == s.props.end()) return -1;
    const double* n = std::get_if<double>(&it->second.value);
    return n ? *n : -2;
}

// Gives the combo box's item texts in list order, so whole lists can be compared at once.
std::vector<std::wstring> comboTexts(const ui::Dialog& dialog, int id)
{
    std::vector<std::wstring> out;
    for (const ui::ListItem& item : dialog.control<ui::ComboBox>(id)->items()) out.push_back(item.text);
    return out;
}

// Builds a section from "type:name" text through a section element's defaultValue. For example,
// "圆钢:12" gives type 圆钢 with d = 12.
section compact(const std::wstring& text)
{
    XmlNode declaration(L"section");
    declaration.SetProperty(L"defaultValue", text);
    section s;
    s.fromDefaultValueXml(declaration);
    return s;
}

// Each test starts from a freshly loaded shipped library. Teardown reports every scripted-user
// error as a failure, so a test that expects an error must clear them itself.
class SectionDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        section_library::reset();
        section_library::loadFrom(shippedDataDir());
        ui::resetDialogLayer();
    }
    void TearDown() override
    {
        for (const std::wstring& error : ui::scriptedUser().errors()) ADD_FAILURE() << os::to_utf8(error);
        ui::resetDialogLayer();
        section_library::reset();
    }
    // An ASSERT inside this helper only leaves the helper, so a rejected action does not stop the
    // calling test.
    static void user(std::initializer_list<const wchar_t*> actions)
    {
        for (const wchar_t* a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
    }
};

// With no input, the first offered type 矩形截面 takes its template defaults 100x200. Area is 100 *
// 200 = 20000, and G = 20000 * 0.00785 = 157.
TEST_F(SectionDialogTest, OkRightAfterOpeningGivesTheTemplateDefaultsWithTheirProperties)
{
    user({L"ok"});
    section result;
    EXPECT_EQ(ShowBasicSectionDlg(result, section(), L""), ui::kIdOk);
    EXPECT_EQ(result.type, L"矩形截面");
    EXPECT_EQ(result.name, L"100x200");
    EXPECT_EQ(number(result, L"w"), 100);
    EXPECT_EQ(number(result, L"h"), 200);
    EXPECT_NEAR(prop(result, L"Area"), 20000, 1e-6);
    EXPECT_NEAR(prop(result, L"G"), 20000 * 0.00785, 1e-9);
    EXPECT_TRUE(result.detailType.empty());
    EXPECT_TRUE(result.libName.empty());
}

// Both the cancel button and running out of scripted actions end with cancel. The result keeps its
// incoming 圆钢 d = 12, not the I-beam initial value or the edited h.
TEST_F(SectionDialogTest, CancelLeavesTheResultUntouched)
{
    struct Case {
        const char* label;
        std::vector<const wchar_t*> actions;
    } cases[] = {
        {"cancel button", {L"prop 6005 h = 80", L"cancel"}},
        {"no action left", {L"prop 6005 h = 80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui::scriptedUser().clear();
        for (const wchar_t* a : c.actions) ui::scriptedUser().add(a);
        section result = compact(L"圆钢:12");
        EXPECT_EQ(ShowBasicSectionDlg(result, compact(L"工字钢:200x100x7x11.4x9x4.5"), L""), ui::kIdCancel);
        EXPECT_EQ(result.type, L"圆钢");
        EXPECT_EQ(number(result, L"d"), 12);
    }
}

// The dialog cancels once the actions run out, yet the result and the preview already carry the
// edits. The preview's area is 80 * 200 = 16000.
TEST_F(SectionDialogTest, EditedValueReachesResultAndPreview)
{
    user({L"prop 6005 w = 80", L"prop 6005 名称 = 自定矩形"});
    CBaseSectionDlg dialog;
    EXPECT_EQ(dialog.runModal(), ui::kIdCancel);
    // The grid's change refreshed the result and handed it to the preview,
    // whose paint computed the properties of the new size.
    EXPECT_EQ(dialog.result().name, L"自定矩形");
    EXPECT_EQ(number(dialog.result(), L"w"), 80);
    EXPECT_EQ(number(dialog.preview()->value(), L"w"), 80);
    EXPECT_NEAR(prop(dialog.preview()->value(), L"Area"), 80 * 200, 1e-6);
}

// The grid marks what the user changed: the typed real-number row is drawn
// in bold, the rows the template filled are not.
TEST_F(SectionDialogTest, TypedRealRowIsDrawnBold)
{
    user({L"prop 6005 w = 80"});
    CBaseSectionDlg dialog;
    dialog.runModal();
    CPropList* grid = dialog.grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->marksModified());
    gfx::RecordingSurface surface(grid->width(), grid->height());
    grid->paint(surface);
    // Exactly one bold "80" and exactly one plain "200" must appear among the strings the grid
    // draws.
    int bold80 = 0, plain200 = 0;
    for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String)) {
        const bool bold = (r.font.style & gfx::FontStyleBold) != 0;
        if (r.text == L"80" && bold) ++bold80;
        if (r.text == L"200" && !bold) ++plain200;
    }
    EXPECT_EQ(bold80, 1);
    EXPECT_EQ(plain200, 1);
}

// Text that is not a number is refused: w stays 100 and one scripted error is recorded. The error
// is cleared so teardown does not fail the test.
TEST_F(SectionDialogTest, NonNumberTypedIntoARealRowChangesNothing)
{
    ASSERT_TRUE(ui::scriptedUser().add(L"prop 6005 w = 宽"));
    ASSERT_TRUE(ui::scriptedUser().add(L"ok"));
    section result;
    EXPECT_EQ(ShowBasicSectionDlg(result, section(), L""), ui::kIdOk);
    EXPECT_EQ(number(result, L"w"), 100);
    EXPECT_EQ(ui::scriptedUser().errorCount(), 1);
    ui::scriptedUser().clearErrors();
}

// The initial section's name fills the grid: its fourth number (11.4) lands in t and its sixth
// (4.5) in r1.
TEST_F(SectionDialogTest, InitialSectionSelectsItsTypeAndFillsTheGrid)
{
    user({L"ok"});
    section result;
    const section initial = compact(L"工字钢:200x100x7x11.4x9x4.5");
    EXPECT_EQ(ShowBasicSectionDlg(result, initial, L""), ui::kIdOk);
    EXPECT_EQ(result.type, L"工字钢");
    EXPECT_EQ(result.name, L"200x100x7x11.4x9x4.5");
    EXPECT_EQ(number(result, L"t"), 11.4);
    EXPECT_EQ(number(result, L"r1"), 4.5);
    EXPECT_GT(prop(result, L"Area"), 0);
}

// A section without a type falls back to the first type's defaults, so its w = 7 is dropped.
TEST_F(SectionDialogTest, InitialSectionWithoutTypeCountsAsNone)
{
    user({L"ok"});
    section initial;
    initial.params[L"w"] = 7.0;
    section result;
    EXPECT_EQ(ShowBasicSectionDlg(result, initial, L""), ui::kIdOk);
    EXPECT_EQ(result.type, L"矩形截面");
    EXPECT_EQ(number(result, L"w"), 100);
}

TEST_F(SectionDialogTest, InitialSectionOfAnotherTypeFillsTheRowsOfTheSameName)
{
    // 矩形管 is not offered; its w and h go into the rows of 矩形截面.
    user({L"ok"});
    section result;
    EXPECT_EQ(ShowBasicSectionDlg(result, compact(L"矩形管:60x90x4"), L"矩形截面"), ui::kIdOk);
    EXPECT_EQ(result.type, L"矩形截面");
    EXPECT_EQ(number(result, L"w"), 60);
    EXPECT_EQ(number(result, L"h"), 90);
    // 矩形截面 has no t row, so the 4 from the initial name is not carried over.
    EXPECT_EQ(number(result, L"t"), -1);
}

// Initial values apply only when the dialog opens. Going to 圆钢 and back brings the template
// defaults 100x200, not 30x40.
TEST_F(SectionDialogTest, AnotherTypeAfterTheStartDoesNotBringTheInitialValuesBack)
{
    user({L"choose 5002 圆钢", L"choose 5002 矩形截面", L"ok"});
    section result;
    EXPECT_EQ(ShowBasicSectionDlg(result, compact(L"矩形截面:30x40"), L""), ui::kIdOk);
    EXPECT_EQ(result.type, L"矩形截面");
    EXPECT_EQ(number(result, L"w"), 100);
    EXPECT_EQ(number(result, L"h"), 200);
}

// Choosing a library section by its text fills the grid from that name: b = 80 and tw = 5.5.
TEST_F(SectionDialogTest, StandardSectionFillsTheGrid)
{
    user({L"choose 5002 工字钢", L"choose 5003 140x80x5.5x9.1x7.5x3.8", L"ok"});
    CBaseSectionDlg dialog;
    ASSERT_EQ(dialog.runModal(), ui::kIdOk);
    EXPECT_EQ(dialog.result().name, L"140x80x5.5x9.1x7.5x3.8");
    EXPECT_EQ(number(dialog.result(), L"b"), 80);
    EXPECT_EQ(number(dialog.result(), L"tw"), 5.5);
    // The list holds the library's sections of the type, in library order.
    const auto names = comboTexts(dialog, kStandardSectionCombo);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], L"100x68x4.5x7.6x6.5x3.3");
    EXPECT_TRUE(dialog.control<ui::ComboBox>(kStandardSectionCombo)->isEnabled());
}

// With no actions the dialog cancels at once. The first type has no library sections, so the list
// is empty and disabled.
TEST_F(SectionDialogTest, TypeWithoutStandardSectionsDisablesTheList)
{
    CBaseSectionDlg dialog;
    dialog.runModal();
    EXPECT_EQ(dialog.control<ui::ComboBox>(kSectionTypeCombo)->currentText(), L"矩形截面");
    EXPECT_FALSE(dialog.control<ui::ComboBox>(kStandardSectionCombo)->isEnabled());
    EXPECT_EQ(dialog.control<ui::ComboBox>(kStandardSectionCombo)->count(), 0);
}

// One case of a type filter and the type list it should produce.
struct FilterCase {
    const char* label;
    std::wstring filter;
    std::vector<std::wstring> types;  // empty: all base types
};

class SectionDialogFilterTest : public SectionDialogTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(SectionDialogFilterTest, OffersTheTypesOfTheFilter)
{
    CBaseSectionDlg dialog;
    dialog.setFilter(GetParam().filter);
    dialog.runModal();
    const auto expected = GetParam().types.empty() ? section_manager::baseSectionTypes : GetParam().types;
    EXPECT_EQ(comboTexts(dialog, kSectionTypeCombo), expected);
}

// A blank filter or " * " offers every type. Two angle kinds both map to 角钢, so it is offered
// twice. Unknown names are dropped. " 圆钢" with its leading blank matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Filters, SectionDialogFilterTest,
    testing::Values(FilterCase{"Empty", L"", {}}, FilterCase{"Star", L" * ", {}},
                    FilterCase{"AngleKindsGiveAngleTwice", L"等边角钢,不等边角钢", {L"角钢", L"角钢"}},
                    FilterCase{"UnknownPiecesAreLeftOut", L"槽钢,木梁,圆钢", {L"槽钢", L"圆钢"}},
                    FilterCase{"PiecesKeepTheirBlanks", L"槽钢, 圆钢", {L"槽钢"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.label); });

// A filter with no known type leaves no types and no grid rows. OK then gives a section with no
// type, parameters or properties.
TEST_F(SectionDialogTest, FilterWithoutKnownTypeLeavesEverythingEmptyAndOkGivesAnEmptySection)
{
    user({L"ok"});
    CBaseSectionDlg dialog;
    dialog.setFilter(L"木梁");
    ASSERT_EQ(dialog.runModal(), ui::kIdOk);
    EXPECT_EQ(dialog.control<ui::ComboBox>(kSectionTypeCombo)->count(), 0);
    EXPECT_EQ(dialog.grid()->propertyCount(), 0);
    EXPECT_TRUE(dialog.result().type.empty());
    EXPECT_TRUE(dialog.result().params.empty());
    EXPECT_TRUE(dialog.result().props.empty());
}

// The dialogs work on copies: the library's counts stay the same, and the entry at index 2 still
// has h = 140 after 999 was typed over the "#2" choice.
TEST_F(SectionDialogTest, LibraryCollectionsStayAsTheyWere)
{
    const auto gbTypes = section_manager::gbSections.size();
    const auto templates = section_manager::sectionTemplates.size();
    const auto count = section_manager::gbSections[L"工字钢"].size();
    user({L"choose 5002 工字钢", L"choose 5003 #2", L"prop 6005 h = 999", L"ok"});
    section result;
    ShowBasicSectionDlg(result, section(), L"");
    user({L"choose 5002 工字钢", L"click 5006", L"click 5007", L"ok"});
    EXPECT_EQ(ShowSectionEditDlg(), ui::kIdOk);
    EXPECT_EQ(section_manager::gbSections.size(), gbTypes);
    EXPECT_EQ(section_manager::sectionTemplates.size(), templates);
    EXPECT_EQ(section_manager::gbSections[L"工字钢"].size(), count);
    EXPECT_EQ(number(section_manager::gbSections[L"工字钢"][2], L"h"), 140);
}

// --- the grid ------------------------------------------------------------------

TEST_F(SectionDialogTest, GridRowsComeFromTheInputNode)
{
    // This replaces the shipped library with the nested test data.
    section_library::reset();
    section_library::loadFrom(fs::path(QB_TEST_DATA) / "nested");
    CBaseSectionDlg dialog;
    dialog.runModal();
    CPropList& grid = *dialog.grid();
    // The name row, w, h, the section row; the element without a name gives none.
    ASSERT_EQ(grid.propertyCount(), 4);
    EXPECT_EQ(grid.property(0)->caption(), L"名称");
    EXPECT_EQ(grid.property(0)->valueText(), L"100x200");
    EXPECT_EQ(grid.property(1)->caption(), L"宽度 w");
    EXPECT_EQ(grid.property(1)->description(), L"宽度 w (mm)");
    auto* inner = dynamic_cast<CSectionProp*>(grid.property(3));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->caption(), L"内截面");
    EXPECT_EQ(inner->filter(), L"圆钢");
    EXPECT_EQ(inner->valueText(), L"20");
    EXPECT_EQ(number(inner->value(), L"d"), 20);
}

TEST_F(SectionDialogTest, InputWithoutNameShowsUnnamed)
{
    // The input node has no name attribute, and a's default "x1" is not a number.
    XmlNode input = parseXml(L"<input><real name='a' caption='A' defaultValue='x1'/></input>");
    CPropList grid;
    grid.build(input);
    EXPECT_EQ(grid.row(kSectionNameRow)->valueText(), L"unnamed");
    // A default that is no number shows 0.
    EXPECT_EQ(grid.row(L"a")->valueText(), L"0");
}

// A row takes a loaded value only if the value is of the row's kind. w keeps 100 against a
// section, inner keeps its 20 against a number, and h takes 55.
TEST_F(SectionDialogTest, LoadTakesOnlyValuesOfTheRowsKind)
{
    section_library::reset();
    section_library::loadFrom(fs::path(QB_TEST_DATA) / "nested");
    CPropList grid;
    grid.build(*section_manager::sectionTemplates.at(L"矩形截面").GetNode(L"section/input"));
    section record;
    record.name = L"载入";
    record.params[L"w"] = compact(L"圆钢:5");  // a section into a real row
    record.params[L"inner"] = 3.0;             // a number into a section row
    record.params[L"h"] = 55.0;
    grid.load(record);
    EXPECT_EQ(grid.row(kSectionNameRow)->valueText(), L"载入");
    EXPECT_EQ(grid.row(L"w")->valueText(), L"100");
    EXPECT_EQ(grid.row(L"h")->valueText(), L"55");
    EXPECT_EQ(grid.row(L"inner")->valueText(), L"20");
}

TEST_F(SectionDialogTest, SectionRowButtonOpensTheBasicDialogForTheNestedSection)
{
    section_library::reset();
    section_library::loadFrom(fs::path(QB_TEST_DATA) / "nested");
    // The nested dialog takes the actions between the button and the outer ok.
    user({L"button 6005 内截面", L"[5002] prop 6005 d = 30", L"[5002] prop 6005 名称 = 圆30", L"[5002] ok",
          L"prop 6005 w = 120", L"ok"});
    section result;
    ASSERT_EQ(ShowBasicSectionDlg(result, section(), L""), ui::kIdOk);
    // The inner row's value is held as a NestedSection. With d = 30, the area is π * 15² = π *
    // 225, checked to within 1.
    auto it = result.params.find(L"inner");
    ASSERT_NE(it, result.params.end());
    const NestedSection* held = std::get_if<NestedSection>(&it->second);
    ASSERT_NE(held, nullptr);
    const section* inner = &**held;
    EXPECT_EQ(inner->type, L"圆钢");
    EXPECT_EQ(inner->name, L"圆30");
    EXPECT_EQ(number(*inner, L"d"), 30);
    EXPECT_NEAR(prop(*inner, L"Area"), 3.141592653589793 * 225, 1);
    EXPECT_EQ(number(result, L"w"), 120);
}

// --- the preview -----------------------------------------------------------------

TEST_F(SectionDialogTest, PreviewCollectsPropertiesAndTellsItsParent)
{
    // Whenever a template exists, drawSection computes properties and tells the parent once, even
    // at zero size. It draws only when both sizes are nonzero. An unknown type gives neither. The
    // area is 40 * 60 = 2400.
    struct Case {
        const char* label;
        std::wstring type;
        int width, height;
        bool told;
        bool drawn;
    } cases[] = {
        {"drawn", L"矩形截面", 200, 150, true, true},
        {"zero width", L"矩形截面", 0, 150, true, false},
        {"zero height", L"矩形截面", 200, 0, true, false},
        {"no template", L"木梁", 200, 150, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui::Window parent;
        int told = 0;
        // Counts the preview's notifications to its parent.
        parent.handleMessage(kMsgSectionPreviewDrawn, [&](ui::Param, ui::Param) -> ui::Param {
            ++told;
            return 0;
        });
        auto* canvas = parent.addChild<CSectionCanvas>();
        canvas->value() = compact(L"矩形截面:40x60");
        canvas->value().type = c.type;
        canvas->value().props.clear();
        gfx::RecordingSurface surface(200, 150);
        canvas->drawSection(&surface, c.width, c.height);
        EXPECT_EQ(told, c.told ? 1 : 0);
        EXPECT_EQ(!surface.Records().empty(), c.drawn);
        EXPECT_EQ(prop(canvas->value(), L"Area"), c.told ? 2400 : -1);
    }
}

// --- the definition dialog -----------------------------------------------------------

TEST_F(SectionDialogTest, DefinitionDialogListsTheTemplatesAndKeepsThePreviewsProperties)
{
    user({L"choose 5002 工字钢", L"choose 5003 140x80x5.5x9.1x7.5x3.8", L"ok"});
    CSectionEditDlg dialog;
    EXPECT_EQ(dialog.runModal(), ui::kIdOk);
    std::vector<std::wstring> keys;
    for (const auto& entry : section_manager::sectionTemplates) keys.push_back(entry.first);
    EXPECT_EQ(comboTexts(dialog, kSectionTypeCombo), keys);
    EXPECT_EQ(dialog.current().type, L"工字钢");
    EXPECT_EQ(number(dialog.current(), L"h"), 140);
    // The preview drew the section and handed back its properties.
    EXPECT_GT(prop(dialog.current(), L"Area"), 0);
    EXPECT_GT(prop(dialog.current(), L"G"), 0);
}

// A missing folder loads no templates. With no actions the dialog cancels, and the type list, grid
// and preview all stay empty.
TEST_F(SectionDialogTest, DefinitionDialogWithoutTemplatesStaysEmpty)
{
    section_library::reset();
    section_library::loadFrom(fs::path(QB_TEST_DATA) / "no such folder");
    CSectionEditDlg dialog;
    EXPECT_EQ(dialog.runModal(), ui::kIdCancel);
    EXPECT_EQ(dialog.control<ui::ComboBox>(kSectionTypeCombo)->count(), 0);
    EXPECT_EQ(dialog.grid()->propertyCount(), 0);
    EXPECT_TRUE(dialog.preview()->value().type.empty());
}

// --- pictures --------------------------------------------------------------------

TEST_F(SectionDialogTest, PicturesShowTheDialogsWithTheirPreview)
{
    const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "pictures";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ui::setPictureFolder(folder.string());
    user({L"choose 5002 工字钢", L"choose 5003 #5", L"ok"});
    section result;
    ASSERT_EQ(ShowBasicSectionDlg(result, section(), L""), ui::kIdOk);
    user({L"choose 5002 焊接H型钢", L"prop 6005 tf2 = 16", L"ok"});
    ASSERT_EQ(ShowSectionEditDlg(), ui::kIdOk);
    const auto runs = ui::dialogRuns();
    ASSERT_EQ(runs.size(), 2u);
    for (const ui::DialogRun& run : runs) {
        SCOPED_TRACE(run.picture);
        ASSERT_FALSE(run.picture.empty());
        EXPECT_GT(fs::file_size(run.picture), 5000u);
    }
}

}  // namespace
