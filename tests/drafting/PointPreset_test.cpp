// Points picked on the command line for a points input come back into the
// dialog that asked for them (value and grid entry alike), in the module
// dialog and in the single-category dialog.
#include <gtest/gtest.h>

#include "DraftingTestSupport.h"
#include "InputGridItems.h"
#include "ModuleDialog.h"
#include "ModuleLibrary.h"
#include "SingleModuleDialog.h"
#include "os/codepage.h"
#include "ui/ui.h"
#include "xPointList.h"

namespace {

using drafting_test::PluginTest;

// The inputs of the dialog's module, as OK left them.
struct Shown {
    std::wstring points;     // the points input's value
    std::wstring gridText;   // the points input's grid entry
    double thickness = 0;    // the real input's value
};

Shown shownBy(tessary::InputItems& inputs) {
    Shown shown;
    for (auto& item : inputs) {
        if (item->name == L"pts" && item->value && item->value->IsKindOf("xPointList")) {
            shown.points = static_cast<const xPointList&>(*item->value).toText();
            if (item->grid) shown.gridText = static_cast<tessary::GridBinding&>(*item->grid).item->valueText();
        }
        if (item->name == L"t" && item->value) shown.thickness = item->value->toDouble();
    }
    return shown;
}

struct Road {
    const char* name;
    Shown (*run)(const std::wstring& category, const tessary::PointPreset& preset);
};

std::ostream& operator<<(std::ostream& os, const Road& road) { return os << road.name; }

const Road kRoads[] = {
    {"ModuleDialog", [](const std::wstring&, const tessary::PointPreset& preset) {
         tessary::CTessaryDlg dialog;
         dialog.preset = preset;
         EXPECT_EQ(dialog.runModal(), ui::kIdOk);
         return shownBy(dialog.inputs());
     }},
    {"SingleCategoryDialog", [](const std::wstring& category, const tessary::PointPreset& preset) {
         tessary::CSingleTessaryDlg dialog;
         dialog.category = category;
         dialog.preset = preset;
         EXPECT_EQ(dialog.runModal(), ui::kIdOk);
         tessary::CSingleTessaryDlg::Tile* tile = dialog.currentTile();
         return tile ? shownBy(tile->inputs) : Shown{};
     }},
};

class PointPresetTest : public PluginTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        ui::resetDialogLayer();
        tessary::writeProfileInt(L"CTessaryDlg_m_cbType", 0);
        tessary::writeProfileInt(L"CTessaryDlg_m_cbModule", 0);
        // Names of this test's own: inputs keep their values by module name.
        const std::string suffix = std::to_string(counter++);
        category_ = os::from_utf8("预设" + suffix);
        addModuleFile("a.xml", drafting_test::moduleFile("预设" + suffix,
            "<Module Name=\"预设板" + suffix + "\"><Input>"
            "<points name=\"pts\" caption=\"轮廓点\" input=\"2\" defaultValue=\"(0,0),(9,9)\"/>"
            "<real name=\"t\" caption=\"板厚\" defaultValue=\"12\"/>"
            "</Input><Output/></Module>"));
        tessary::loadModules();
        EXPECT_TRUE(ui::scriptedUser().add(L"ok"));
    }
    void TearDown() override {
        ui::resetDialogLayer();
        PluginTest::TearDown();
    }
    static inline int counter = 0;
    std::wstring category_;
};

TEST_P(PointPresetTest, PickedPointsReplaceTheListAndOtherInputsKeepTheirValues) {
    // "t" is no points input: its preset is passed over.
    const Shown shown = GetParam().run(category_, {{L"pts", {{1, 2, 0}, {3, 4, 5}}}, {L"t", {{7, 7, 7}}}});
    EXPECT_EQ(shown.points, L"(1,2,0),(3,4,5)");
    EXPECT_EQ(shown.gridText, L"(1,2,0),(3,4,5)");
    EXPECT_DOUBLE_EQ(shown.thickness, 12);
}

TEST_P(PointPresetTest, WithoutPickedPointsTheListIsTheDefault) {
    const Shown shown = GetParam().run(category_, {});
    EXPECT_EQ(shown.points, L"(0,0,0),(9,9,0)");
    EXPECT_EQ(shown.gridText, L"(0,0,0),(9,9,0)");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PointPresetTest, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
