// Dimension checks of the section templates: every wrong value named before
// anything is drawn or calculated, every section of the standard library
// accepted, and the dialog showing no properties for wrong dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "PropertyDialog.h"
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
        DimensionCase{"RoundBarNegative", L"RoundBar.xml", {{L"d", -1}}, L"“直径 d”必须大于0。"},
        DimensionCase{"RectangleBelowTheSmallest", L"Rectangle.xml", {{L"b", 1e-300}, {L"h", 1e-300}},
                      L"“宽度 b”不能小于0.001。"},
        DimensionCase{"RectangleAtTheSmallest", L"Rectangle.xml", {{L"b", 1e-3}, {L"h", 1e-3}}, L""},
        DimensionCase{"ChannelTipRoundingWiderThanTheFlange", L"Channel.xml",
                      {{L"h", 200}, {L"b", 73}, {L"tw", 7}, {L"t", 11}, {L"r", 11}, {L"r1", 80}},
                      L"“内圆弧半径 r”与“边端圆弧半径 r1”之和过大，圆弧超出了翼缘内侧斜面。"},
        DimensionCase{"ChannelTipRoundingThickerThanTheTip", L"Channel.xml", {{L"t", 11}, {L"r1", 12}},
                      L"“边端圆弧半径 r1”过大，圆弧超出了翼缘端部厚度。"},
        DimensionCase{"ChannelFilletOverTheWeb", L"Channel.xml", {{L"h", 40}, {L"t", 11}, {L"r", 11}, {L"r1", 1}},
                      L"“内圆弧半径 r”过大，圆弧超出了腹板高度。"},
        DimensionCase{"IBeamFilletOverTheWeb", L"IBeam.xml", {{L"h", 40}, {L"t", 11.4}, {L"r", 12}},
                      L"“内圆弧半径 r”过大，圆弧超出了腹板高度。"},
        DimensionCase{"IBeamFlangeTooThinForItsSlope", L"IBeam.xml", {{L"b", 400}, {L"tw", 7}, {L"t", 5}},
                      L"“边端圆弧半径 r1”过大，圆弧超出了翼缘端部厚度。"},
        DimensionCase{"RolledHFilletOfAThousand", L"RolledH.xml",
                      {{L"h", 100}, {L"b", 100}, {L"tw", 6}, {L"t", 8}, {L"r", 1000}},
                      L"“圆角半径 r”过大，圆弧超出了腹板高度。"},
        DimensionCase{"RolledHFilletOverTheOutstand", L"RolledH.xml",
                      {{L"h", 400}, {L"b", 100}, {L"tw", 6}, {L"t", 8}, {L"r", 47}},
                      L"“圆角半径 r”过大，圆弧超出了翼缘外伸宽度。"},
        DimensionCase{"RolledHFilletJustInside", L"RolledH.xml",
                      {{L"h", 400}, {L"b", 100}, {L"tw", 6}, {L"t", 8}, {L"r", 46.9}}, L""},
        DimensionCase{"RolledTFilletOverTheWeb", L"RolledT.xml", {{L"h", 30}, {L"t", 12}, {L"r", 18}},
                      L"“圆角半径 r”过大，圆弧超出了腹板高度。"},
        DimensionCase{"AngleTipRoundingThickerThanTheLeg", L"Angle.xml", {{L"t", 5}, {L"r1", 5}},
                      L"“边端圆弧半径 r1”必须小于“边厚度 d”。"},
        DimensionCase{"AngleRadiiOverTheShortLeg", L"Angle.xml", {{L"b1", 80}, {L"b2", 20}, {L"t", 5}, {L"r", 14}},
                      L"“内圆弧半径 r”与“边端圆弧半径 r1”之和过大，圆弧超出了“短边宽度 b”。"},
        DimensionCase{"AngleRadiiOverTheLongLeg", L"Angle.xml", {{L"b1", 20}, {L"b2", 80}, {L"t", 5}, {L"r", 14}},
                      L"“内圆弧半径 r”与“边端圆弧半径 r1”之和过大，圆弧超出了“长边宽度 B”。"}),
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

// For every set of dimensions the checks accept, the outline lies in its
// b x h box and its properties are finite with a positive area no larger
// than the box and positive moments of inertia. Random sets over the whole
// accepted range of sizes, each value a random fraction of the section's
// size (so many sets cross a relation), and the sets at the edges: the
// smallest and largest sizes, radii just inside their bounds.
struct ShapeBox {
  const wchar_t* file;
  const wchar_t* width;   // input of the box's width (x)
  const wchar_t* height;  // input of the box's height (y)
};

const ShapeBox kShapes[] = {
    {L"Rectangle.xml", L"b", L"h"}, {L"RectTube.xml", L"b", L"h"}, {L"Pipe.xml", L"d", L"d"},
    {L"RoundBar.xml", L"d", L"d"},  {L"WeldedH.xml", L"b", L"h"},  {L"RolledH.xml", L"b", L"h"},
    {L"RolledT.xml", L"b", L"h"},   {L"IBeam.xml", L"b", L"h"},    {L"Channel.xml", L"b", L"h"},
    {L"Angle.xml", L"b2", L"b1"},
};

void expectSoundSection(const ShapeBox& shape, const XmlNode& templ, const rostemi_test::Values& values) {
  std::string text = os::to_utf8(shape.file);
  double b = 0, h = 0;
  for (const auto& [name, value] : values) {
    text += " " + os::to_utf8(name) + "=" + std::to_string(value);
    if (name == shape.width) b = value;
    if (name == shape.height) h = value;
  }
  SCOPED_TRACE(text);
  quorbel::SectionProperties p;
  ASSERT_TRUE(rostemi_test::calculateTemplate(templ, values, p));
  const double slack = 1e-9 * std::max(b, h);
  EXPECT_LE(p.xmax - p.xmin, b + slack);
  EXPECT_LE(p.ymax - p.ymin, h + slack);
  for (double v : {p.cx, p.cy, p.Area, p.Ix, p.Iy, p.Wx1, p.Wx2, p.Wy1, p.Wy2, p.Ix0, p.Iy0, p.Alpha, p.Wpx, p.Wpy,
                   p.CntX, p.CntY})
    EXPECT_TRUE(std::isfinite(v));
  EXPECT_GT(p.Area, 0);
  EXPECT_LE(p.Area, b * h * (1 + 1e-9));
  EXPECT_GT(p.Ix, 0);
  EXPECT_GT(p.Iy, 0);
  EXPECT_GT(p.Iy0, 0);
}

TEST(SectionDimensionsAccepted, MakeASoundSectionOfEveryType) {
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const ShapeBox& shape : kShapes) {
    const XmlNode templ = rostemi_test::shippedTemplate(shape.file);
    const std::vector<TemplateInput> inputs = templateInputs(templ);
    int accepted = 0;
    for (int n = 0; n < 600; ++n) {
      // The section's size from the smallest to the largest accepted.
      const double size = std::pow(10.0, -3 + 15.3 * unit(random));
      rostemi_test::Values values;
      for (const TemplateInput& in : inputs) {
        const bool outside = in.name == shape.width || in.name == shape.height;
        // Outer sizes near the section's size; the rest log-uniform down to
        // a millionth of it, or up to as large.
        const double fraction = outside ? 0.2 + 0.8 * unit(random) : std::pow(10.0, -6 + 6.2 * unit(random));
        values.emplace_back(in.name, size * fraction);
      }
      if (!checkSectionDimensions(templ, values).empty()) continue;
      ++accepted;
      expectSoundSection(shape, templ, values);
      if (HasFailure()) return;
    }
    EXPECT_GT(accepted, 10) << os::to_utf8(shape.file);
  }
}

// Each radius at a hair below the largest value accepted, at the smallest
// and the largest section sizes.
TEST(SectionDimensionsAccepted, RadiiAtTheirBoundsMakeASoundSection) {
  for (const ShapeBox& shape : kShapes) {
    const XmlNode templ = rostemi_test::shippedTemplate(shape.file);
    for (double size : {1e-3, 1.0, 1e9}) {
      rostemi_test::Values values;
      for (const TemplateInput& in : templateInputs(templ)) values.emplace_back(in.name, in.defaultValue * size);
      ASSERT_EQ(checkSectionDimensions(templ, values), L"") << size;
      for (auto& [name, value] : values) {
        if (name != L"r" && name != L"r1") continue;
        // Bisect the largest accepted value of this radius.
        double lo = value, hi = value;
        while (checkSectionDimensions(templ, values).empty() && hi < 1e12) value = hi *= 2;
        for (int i = 0; i < 60; ++i) {
          value = (lo + hi) / 2;
          (checkSectionDimensions(templ, values).empty() ? lo : hi) = value;
        }
        value = lo;
        ASSERT_EQ(checkSectionDimensions(templ, values), L"");
        expectSoundSection(shape, templ, values);
      }
    }
  }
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

// The sets of the dialog that gave wrong properties without a word are named
// and no property dialog opens.
struct DialogDimensionCase {
  const char* name;
  const wchar_t* type;
  std::vector<std::wstring> values;  // "name = value"
  const wchar_t* message;
};

class SectionDialogRadii : public rostemi_test::DialogFixture,
                           public ::testing::WithParamInterface<DialogDimensionCase> {
 protected:
  SectionDialogRadii() : DialogFixture("dimension_radii") {}
};

TEST_P(SectionDialogRadii, AreNamedAndShowNoProperties) {
  std::vector<std::wstring> actions = {std::wstring(L"choose 2000 ") + GetParam().type};
  for (const std::wstring& v : GetParam().values) actions.push_back(L"prop 2006 " + v);
  actions.insert(actions.end(), {L"click 截面特性", L"end"});
  act(actions);
  CSteelSectionDlg dlg;
  dlg.runModal();
  EXPECT_TRUE(told(GetParam().message)) << os::to_utf8(GetParam().message);
  EXPECT_EQ(ui::dialogRuns().size(), 1u) << "no property dialog";
  EXPECT_EQ(dlg.properties().Area, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SectionDialogRadii,
    ::testing::Values(
        DialogDimensionCase{"ChannelTipRoundingOf80",
                            L"槽钢",
                            {L"h = 200", L"b = 73", L"tw = 7", L"t = 11", L"r = 11", L"r1 = 80"},
                            L"“内圆弧半径 r”与“边端圆弧半径 r1”之和过大，圆弧超出了翼缘内侧斜面。"},
        DialogDimensionCase{"RolledHFilletOfAThousand",
                            L"热轧H型钢",
                            {L"h = 100", L"b = 100", L"tw = 6", L"t = 8", L"r = 1000"},
                            L"“圆角半径 r”过大，圆弧超出了腹板高度。"},
        DialogDimensionCase{"RectangleOf1e-300", L"矩形", {L"b = 1e-300", L"h = 1e-300"},
                            L"“宽度 b”不能小于0.001。"}),
    [](const ::testing::TestParamInfo<DialogDimensionCase>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// A density that is not a positive finite number is named; the density goes
// back to the one in use and the weight stays.
struct DensityCase {
  const char* name;
  const wchar_t* typed;
  const wchar_t* message;
};

class PropertyDialogDensity : public rostemi_test::DialogFixture,
                              public ::testing::WithParamInterface<DensityCase> {
 protected:
  PropertyDialogDensity() : DialogFixture("dimension_density") {}
};

TEST_P(PropertyDialogDensity, IsRefusedAndTheWeightStays) {
  act({L"choose 2000 矩形", L"prop 2006 b = 100", L"prop 2006 h = 200", L"ok"});
  CSteelSectionDlg source;
  source.runModal();
  act({std::wstring(L"prop 2006 密度 = ") + GetParam().typed, L"end"});
  CSectionPropDlg dlg(&source);
  dlg.runModal();
  EXPECT_TRUE(told(GetParam().message)) << os::to_utf8(GetParam().message);
  EXPECT_EQ(dlg.item(L"density")->realValue(), 7850);
  EXPECT_NEAR(dlg.item(L"weight")->realValue(), 157, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Typed, PropertyDialogDensity,
                         ::testing::Values(DensityCase{"Zero", L"0", L"“密度”必须大于0。"},
                                           DensityCase{"Negative", L"-7850", L"“密度”必须大于0。"},
                                           DensityCase{"Nan", L"nan", L"“密度”不是有效的数。"},
                                           DensityCase{"Huge", L"1e300", L"“密度”不能大于1e+06。"}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) { return std::string(info.param.name); });
