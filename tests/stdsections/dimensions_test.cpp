// Dimension checks of the section templates: every wrong value named before
// anything is drawn or calculated, every section of the standard library
// accepted, and the dialog showing no properties for wrong dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "SectionDialog.h"
#include "SectionDimensions.h"
#include "SectionLibraries.h"
#include "StdSectionsTestSupport.h"
#include "TemplateInterpreter.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/profile.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The template's defaults with some values replaced.
rostemi_test::Values withValues(const XmlNode& templ, const rostemi_test::Values& changed) {
  rostemi_test::Values out;
  for (const TemplateInput& in : templateInputs(templ)) {
    double v = in.defaultValue;
    for (const auto& [name, value] : changed)
      if (name == in.name) v = value;
    out.emplace_back(in.name, v);
  }
  return out;
}

struct DimensionCase {
  const char* name;
  const wchar_t* file;
  rostemi_test::Values values;
  const wchar_t* message;  // empty: accepted
};

class SectionDimensions : public ::testing::TestWithParam<DimensionCase> {};

TEST_P(SectionDimensions, NameTheWrongValue) {
  const XmlNode templ = rostemi_test::shippedTemplate(GetParam().file);
  const std::wstring message = checkSectionDimensions(templ, withValues(templ, GetParam().values));
  EXPECT_EQ(message, GetParam().message) << os::to_utf8(message);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SectionDimensions,
    ::testing::Values(
        DimensionCase{"RectangleDefaults", L"Rectangle.xml", {}, L""},
        DimensionCase{"RectangleNan", L"Rectangle.xml", {{L"b", kNan}}, L"“宽度 b”不是有效的数。"},
        DimensionCase{"RectangleInfinite", L"Rectangle.xml", {{L"h", kInf}}, L"“高度 h”不是有效的数。"},
        DimensionCase{"RectangleHuge", L"Rectangle.xml", {{L"b", 1e300}, {L"h", 1e300}},
                      L"“宽度 b”不能大于1e+12。"},
        DimensionCase{"RectangleZero", L"Rectangle.xml", {{L"b", 0}}, L"“宽度 b”必须大于0。"},
        DimensionCase{"RectangleNegative", L"Rectangle.xml", {{L"b", -60}}, L"“宽度 b”必须大于0。"},
        DimensionCase{"TubeWallOverHalfTheWidth", L"RectTube.xml", {{L"h", 200}, {L"b", 100}, {L"t", 60}},
                      L"“壁厚 t”必须小于“宽度 B”的一半。"},
        DimensionCase{"TubeWallOfHalfTheWidth", L"RectTube.xml", {{L"h", 200}, {L"b", 100}, {L"t", 50}},
                      L"“壁厚 t”必须小于“宽度 B”的一半。"},
        DimensionCase{"TubeNegativeWall", L"RectTube.xml", {{L"t", -5}}, L"“壁厚 t”必须大于0。"},
        DimensionCase{"TubeThinWall", L"RectTube.xml", {{L"h", 200}, {L"b", 100}, {L"t", 49.9}}, L""},
        DimensionCase{"WeldedHFlangesOverHalfTheDepth", L"WeldedH.xml", {{L"h", 100}, {L"t", 60}},
                      L"“翼缘厚度 t”必须小于“截面高度 H”的一半。"},
        DimensionCase{"WeldedHWebWiderThanTheFlange", L"WeldedH.xml", {{L"b", 100}, {L"tw", 120}},
                      L"“腹板厚度 tw”必须小于“翼缘宽度 B”。"},
        DimensionCase{"PipeWallOfHalfTheDiameter", L"Pipe.xml", {{L"d", 100}, {L"t", 50}},
                      L"“壁厚 t”必须小于“外径 D”的一半。"},
        DimensionCase{"AngleThickerThanItsLeg", L"Angle.xml", {{L"b2", 20}, {L"t", 20}},
                      L"“边厚度 d”必须小于“短边宽度 b”。"},
        DimensionCase{"RoundBarNegative", L"RoundBar.xml", {{L"d", -1}}, L"“直径 d”必须大于0。"}),
    [](const ::testing::TestParamInfo<DimensionCase>& info) { return std::string(info.param.name); });

// The checks must not refuse a real section: every section of the shipped
// standard library passes them.
TEST(SectionDimensionsOfTheStandardLibrary, AreAllAccepted) {
  standardSections.clear();
  customSections.clear();
  templatesByType.clear();
  loadSectionLibrariesFrom(os::from_utf8(std::string(QB_SOURCE_DIR) + "/data/"),
                           os::from_utf8(rostemi_test::scratchFolder("dimensions_data").string()) + L"/");
  int checked = 0;
  for (const auto& [type, sections] : standardSections) {
    const auto templ = templatesByType.find(type);
    if (templ == templatesByType.end()) continue;
    for (const LibrarySection& s : sections) {
      rostemi_test::Values values;
      for (const SectionParam& p : s.params) values.emplace_back(p.name, p.value);
      EXPECT_EQ(checkSectionDimensions(templ->second, withValues(templ->second, values)), L"")
          << os::to_utf8(type) << " " << os::to_utf8(s.name);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

class SectionDialogDimensions : public rostemi_test::DialogFixture {
 protected:
  SectionDialogDimensions() : DialogFixture("dimension_dialog") {}
};

}  // namespace

// A wrong value is named; the preview, the properties, the property dialog,
// the drawing buttons and "+" all refuse it, and the dialog stays open.
TEST_F(SectionDialogDimensions, WrongValuesShowNoPropertiesAndDrawNothing) {
  act({L"choose 2000 矩形管", L"check 2002", L"prop 2006 b = 100", L"prop 2006 h = 200", L"prop 2006 t = 60",
       L"click 截面特性", L"click 截面图", L"click +", L"end"});
  CSteelSectionDlg dlg;
  EXPECT_NE(dlg.runModal(), ui::kIdOk);
  EXPECT_TRUE(told(L"“壁厚 t”必须小于“宽度 B”的一半。"));
  EXPECT_EQ(ui::dialogRuns().size(), 1u) << "no property dialog";
  EXPECT_TRUE(dlg.properties().curves.empty());
  EXPECT_EQ(dlg.properties().Area, 0);
  EXPECT_TRUE(customSections[L"矩形管"].empty());
}

// A value at the clamp is a wrong value, not a 200 x 200 square; an offset
// the drawing cannot hold is named too.
TEST_F(SectionDialogDimensions, HugeValuesAreNamedNotClamped) {
  act({L"choose 2000 矩形", L"prop 2006 b = 1e300", L"prop 2006 h = 1e300", L"click 截面图", L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  EXPECT_TRUE(told(L"“宽度 b”不能大于1e+12。"));
  EXPECT_EQ(dlg.properties().Area, 0);

  os::clear_message_box_record();
  act({L"choose 2000 矩形", L"prop 2006 b = 50", L"prop 2006 h = 50", L"prop 2006 offsetX = 1e300", L"end"});
  CSteelSectionDlg moved;
  moved.runModal();
  EXPECT_TRUE(told(L"“X向偏移”的绝对值不能大于1e+12。"));
  EXPECT_EQ(moved.properties().Area, 0);
}

// With a custom library that will not be written, "+" names it and the side
// file before the first section of the run is added, once.
TEST_F(SectionDialogDimensions, PlusNamesACustomLibraryThatWillNotBeWritten) {
  const std::filesystem::path data = rostemi_test::scratchFolder("damaged_custom");
  std::filesystem::create_directories(data / "Sections");
  {
    std::ofstream(data / "Sections" / "截面库_自定义.xml", std::ios::binary) << "<自定义><矩形>";
  }
  standardSections.clear();
  customSections.clear();
  templatesByType.clear();
  loadSectionLibrariesFrom(os::from_utf8(std::string(QB_SOURCE_DIR) + "/data/"),
                           os::from_utf8(data.string()) + L"/");
  ASSERT_FALSE(customLibraryNotice().empty());
  act({L"choose 2000 矩形", L"check 2002", L"prop 2006 b = 30", L"click +", L"prop 2006 b = 40", L"click +",
       L"end"});
  CSteelSectionDlg dlg;
  dlg.runModal();
  int notices = 0;
  for (const os::MessageBoxCall& call : os::message_box_record())
    if (call.text == customLibraryNotice()) ++notices;
  EXPECT_EQ(notices, 1);
  EXPECT_NE(customLibraryNotice().find(L"截面库_自定义_新增.xml"), std::wstring::npos);
  EXPECT_EQ(customSections[L"矩形"].size(), 2u);
}
