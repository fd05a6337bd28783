// The visibility filters on a small drawing of layers, colours, line types
// and classes: which entities each command leaves visible.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DraftingTestSupport.h"
#include "Dunvale.h"
#include "EntityAccess.h"
#include "MenuCommand.h"
#include "ToolCommands.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace {

using drafting_test::PluginTest;

// Each case answers the command's selection prompt with `selection`, runs `command` and compares
// the letters of the entities still visible with `visibleAfter`.
struct FilterCase {
    const char* name;
    const char* command;
    const wchar_t* selection;
    const char* visibleAfter;  // letters of the entities left visible
};

// A: line on red layer, colour by layer       B: line on blue layer, red directly
// C: line on blue layer, colour by layer      D: circle on 0, colour by block
// E: arc on red layer, colour by layer        F: line on red layer, invisible
// G: line on a layer drawn DASHED, by layer   H: line on 0, DASHED itself
class VisibilityFilter : public PluginTest, public ::testing::WithParamInterface<FilterCase> {
protected:
    // The DASHED line type is added before the layers because layer 虚 takes its id and entity H
    // names it. Each entity is then stored in ids_ under its letter.
    void SetUp() override {
        PluginTest::SetUp();
        tessary::registerToolCommands();
        DataBaseHandle db = CurrentDataBase();
        ObjectIdHandle dashed = nullptr;
        DbObjectHandle lineTypes = nullptr;
        ASSERT_TRUE(LinetypeTable(db, &lineTypes, true));
        DbObjectHandle record = CreateLinetypeTableRecord();
        LinetypeTableRecordSetName(record, L"DASHED");
        ASSERT_TRUE(LinetypeTableAdd2(lineTypes, record, &dashed));
        CloseDbObject(record);
        CloseDbObject(lineTypes);
        layer(L"红", 1, nullptr);
        layer(L"蓝", 5, nullptr);
        layer(L"虚", 7, dashed);
        // Layer 虚 now refers to the line type, so this handle is released. H finds DASHED by name
        // instead.
        FreeObjectId(dashed);
        add('A', line(0), L"红", 256, true, nullptr);
        add('B', line(10), L"蓝", 1, true, nullptr);
        add('C', line(20), L"蓝", 256, true, nullptr);
        const double c[3] = {50, 30, 0}, up[3] = {0, 0, 1};
        add('D', CircleCreate2(c, up, 1), L"0", 0, true, nullptr);
        const double a[3] = {50, 40, 0};
        // D and E sit at x about 50, outside the x range -1..11 of every pick window, so no window
        // ever catches them.
        add('E', ArcCreate2(a, 1, 0, 3), L"红", 256, true, nullptr);
        // F starts hidden, and the show-by filters leave it hidden. Only qbShowAllEntities brings
        // it back.
        add('F', line(50), L"红", 256, false, nullptr);
        add('G', line(60), L"虚", 256, true, nullptr);
        add('H', line(70), L"0", 256, true, L"DASHED");
    }
    // Only ids stored by add are freed here. The text added in SetCurrentStyleAndScale is freed by
    // that test.
    void TearDown() override {
        for (auto& [letter, id] : ids_) FreeObjectId(id);
        PluginTest::TearDown();
    }
    // Each line runs from x 0 to 10 at height y, so a window spanning y-1 to y+1 picks exactly one
    // line.
    static DbObjectHandle line(double y) {
        const double s[3] = {0, y, 0}, e[3] = {10, y, 0};
        return LineCreate(s, e);
    }
    // Finds or creates the layer, then sets its colour index and, when one is given, its line
    // type. A failed ASSERT only leaves this helper.
    static void layer(const wchar_t* name, int color, ObjectIdHandle lineType) {
        tessary::IdCell id(tessary::findOrAddLayer(name, CurrentDataBase()));
        ASSERT_TRUE(id);
        DbObjectHandle record = OpenDbObject(id.get(), true);
        ASSERT_NE(record, nullptr);
        LayerTableRecordSetColorIndex(record, color);
        if (lineType) LayerTableRecordSetLineTypeId(record, lineType);
        CloseDbObject(record);
    }
    // The entity is appended, then reopened for writing to set its layer, colour, optional line
    // type and visibility. A failed append stops here before anything is stored in ids_.
    void add(char letter, DbObjectHandle entity, const wchar_t* layerName, int color, bool visible,
             const wchar_t* lineType) {
        ObjectIdHandle id = AppendEntityToCurDbs2(entity);
        ASSERT_NE(id, nullptr);
        DbObjectHandle e = OpenDbEntity(id, true);
        EntitySetLayerName(e, layerName);
        EntitySetColorIndex(e, color);
        if (lineType) EntitySetLineTypeName(e, lineType);
        EntitySetVisibility(e, visible);
        CloseDbObject(e);
        ids_[letter] = id;
    }
    // std::map iterates its keys in order, so the letters come out alphabetically, e.g. "AE" after
    // ShowByLayer. An entity that cannot be opened counts as hidden.
    std::string visible() const {
        std::string out;
        for (const auto& [letter, id] : ids_) {
            DbObjectHandle e = OpenDbEntity(id, false);
            if (e && EntityVisibility(e)) out += letter;
            if (e) CloseDbObject(e);
        }
        return out;
    }
    std::map<char, ObjectIdHandle> ids_;
};

// After the filter, qbShowAllEntities must make all eight entities visible, F included, even
// though F started hidden.
TEST_P(VisibilityFilter, LeavesTheExpectedEntitiesVisible) {
    answer({GetParam().selection});
    ASSERT_TRUE(cad::host().runCommand(GetParam().command));
    EXPECT_EQ(visible(), GetParam().visibleAfter);
    ASSERT_TRUE(cad::host().runCommand("qbShowAllEntities"));
    EXPECT_EQ(visible(), "ABCDEFGH") << "everything shows again";
}

// kA picks only A (y 0) and kG picks only G (y 60).
const wchar_t* const kA = L"select window -1,-1 11,1";
const wchar_t* const kG = L"select window -1,59 11,61";

// Traced for HideByColorDirectOrByLayer: A's colour resolves through layer 红 to 1, so A, B (colour
// 1 directly) and E (on 红) are hidden. D is by block and is not matched, and F was already hidden,
// which leaves CDGH.
INSTANTIATE_TEST_SUITE_P(
    Commands, VisibilityFilter,
    ::testing::Values(FilterCase{"ShowSelected", "qbShowSelectedEntities", kA, "A"},
                      FilterCase{"HideSelected", "qbHideSelectedEntities", kA, "BCDEGH"},
                      FilterCase{"ShowByLayer", "qbShowBySelectedLayers", kA, "AE"},
                      FilterCase{"HideByLayer", "qbHideBySelectedLayers", kA, "BCDGH"},
                      FilterCase{"ShowByColorKeepsByBlock", "qbShowBySelectedColors", kA, "ABDE"},
                      FilterCase{"HideByColorDirectOrByLayer", "qbHideBySelectedColors", kA, "CDGH"},
                      FilterCase{"ShowByLineTypeThroughLayer", "qbShowBySelectedLineTypes", kG, "GH"},
                      FilterCase{"HideByLineTypeThroughLayer", "qbHideBySelectedLineTypes", kG, "ABCDE"},
                      FilterCase{"ShowByClass", "qbShowBySelectedTypes", kA, "ABCGH"},
                      FilterCase{"HideByClass", "qbHideBySelectedTypes", kA, "DE"}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The layer, line type and line-type scale of a picked entity become current.
TEST_F(VisibilityFilter, SetCurrentFromAPickedEntity) {
    // Each command consumes one queued answer, so G is queued again before the second command.
    answer({kG});
    ASSERT_TRUE(cad::host().runCommand("qbSetCurrentLayer"));
    answer({kG});
    ASSERT_TRUE(cad::host().runCommand("qbSetCurrentLineType"));
    cad::Database* db = cad::host().workingDatabase();
    // recordName gives the name in GBK bytes, so the expected name is converted to match.
    EXPECT_EQ(db->recordName(db->clayer()), os::to_gbk(L"虚"));
    EXPECT_EQ(db->recordName(db->celtype()), "DASHED") << "by layer: the layer's line type";
}

// The text style of a picked text and the line-type scale of a picked line
// become current; a line picked for the text style changes nothing.
TEST_F(VisibilityFilter, SetCurrentStyleAndScale) {
    DataBaseHandle db = CurrentDataBase();
    ASSERT_TRUE(TextStyleAdd(db, L"txt.shx", L"", L"标注文字"));
    tessary::IdCell style(qbGetTextStyleId(db, L"标注文字"));
    const double at[3] = {0, 200, 0};
    ObjectIdHandle text = AppendEntityToCurDbs2(TextCreate2(at, L"AB", style.get(), 10, 0));
    // G's own line-type scale is set to 2.5 so that qbSetCurrentLineTypeScale has a value to copy.
    DbObjectHandle g = OpenDbEntity(ids_['G'], true);
    EntitySetLineTypeScale(g, 2.5);
    CloseDbObject(g);
    // A is a line with no text style, so the current style must stay Standard. The next window,
    // around the text at 0,200, picks only the text.
    answer({kA});
    ASSERT_TRUE(cad::host().runCommand("qbSetCurrentTextStyle"));
    cad::Database* database = cad::host().workingDatabase();
    EXPECT_EQ(database->recordName(database->textstyle()), "Standard");
    answer({L"select window -1,199 20,220"});
    ASSERT_TRUE(cad::host().runCommand("qbSetCurrentTextStyle"));
    EXPECT_EQ(database->recordName(database->textstyle()), os::to_gbk(L"标注文字"));
    answer({kG});
    ASSERT_TRUE(cad::host().runCommand("qbSetCurrentLineTypeScale"));
    EXPECT_DOUBLE_EQ(database->celtscale(), 2.5);
    // The text's id is not in ids_, so it is freed here rather than in TearDown.
    FreeObjectId(text);
}

}  // namespace
