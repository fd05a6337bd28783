// The section script value: builders, member data and member functions.
#include <gtest/gtest.h>

#include <cwchar>

#include <cstring>

#include "GeXmlRegion.h"
#include "SectionTestSupport.h"
#include "SectionVariant.h"
#include "morvask/xExpression.h"

namespace {

// Member lookups take the name as a range of one text.
[[maybe_unused]] xVariant* memberData(xVariant& value, const wchar_t* name) {
    // MemberData takes the name as a begin and end pointer, so the end is found with wcslen and
    // the terminator is left out of the range; for L"Area" the range is four characters.
    return value.MemberData(name, name + std::wcslen(name));
}
// MemberFunc takes the same kind of range plus the evaluator stack and the argument count, and
// works on that stack in place, so results are read back from the stack.
[[maybe_unused]] void memberFunc(xVariant& value, const wchar_t* name, xStack& stack, int count) {
    value.MemberFunc(name, name + std::wcslen(name), stack, count);
}

double member(SectionVariant& value, const char* name)
{
    const std::wstring wide(name, name + std::strlen(name));
    xVariantPointer result(value.MemberData(wide.data(), wide.data() + wide.size()));
    EXPECT_TRUE(result->IsKindOf("xReal"));
    return result->toDouble();
}

// Every variant built here is named "s", and its region comes from the compact text "type:piece x
// piece ...".
SectionVariant fromText(const std::wstring& text)
{
    SectionVariant value(L"s");
    createRegionByType(value, text);
    return value;
}

TEST(SectionVariant, CompactTextBuildsTheShape)
{
    // 80 x 120 gives an area of 80 * 120 = 9600, and the pieces land on w and h in that order.
    SectionVariant rect = fromText(L"矩形截面:80x120");
    EXPECT_NEAR(member(rect, "Area"), 9600, 1e-9);
    EXPECT_EQ(member(rect, "w"), 80);
    EXPECT_EQ(member(rect, "h"), 120);

    // A type with no pieces builds no region, and every member of a variant without a region
    // answers 0.
    SectionVariant plain = fromText(L"矩形截面");
    EXPECT_EQ(plain.region, nullptr);
    EXPECT_EQ(member(plain, "Area"), 0);

    SectionVariant tube = fromText(L"矩形管:100x200x4");
    EXPECT_EQ(member(tube, "w"), 100);
    EXPECT_EQ(member(tube, "h"), 200);
    EXPECT_EQ(member(tube, "t"), 4);

    // Only h and b are given, so tw 3.8, t 5.2 and r 5 are what the type supplies for the missing
    // pieces.
    SectionVariant h = fromText(L"热轧H型钢:200x100");
    EXPECT_EQ(member(h, "h"), 200);
    EXPECT_EQ(member(h, "b"), 100);
    EXPECT_EQ(member(h, "tw"), 3.8);
    EXPECT_EQ(member(h, "t"), 5.2);
    EXPECT_EQ(member(h, "r"), 5);
    EXPECT_NEAR(member(h, "maxX") - member(h, "minX"), 100, 1e-9);  // both flanges 100 wide

    // One piece sets d and leaves t at 3.5; the extent across X then equals the diameter, 60.
    SectionVariant pipe = fromText(L"圆管:60");
    EXPECT_EQ(member(pipe, "d"), 60);
    EXPECT_EQ(member(pipe, "t"), 3.5);
    EXPECT_NEAR(member(pipe, "maxX") - member(pipe, "minX"), 60, 1e-9);

    // Pieces map in order onto the angle's parameters; the third and sixth pieces are not checked
    // here.
    SectionVariant angle = fromText(L"角钢:63x40x5x7x2.3x9");
    EXPECT_EQ(member(angle, "b1"), 63);
    EXPECT_EQ(member(angle, "b2"), 40);
    EXPECT_EQ(member(angle, "r"), 7);
    EXPECT_EQ(member(angle, "r1"), 2.3);

    // A piece that is not a number keeps the default of its parameter.
    SectionVariant odd = fromText(L"矩形截面:x50");
    // "x50" splits into an empty first piece and 50, so w stays at 80 while h takes 50.
    EXPECT_EQ(member(odd, "w"), 80);
    EXPECT_EQ(member(odd, "h"), 50);

    // Another build replaces the region; an unknown type removes it.
    createRegionByType(rect, L"扁钢:1x2");
    // The variant had a region, and an unknown type still clears it rather than keeping the old
    // one.
    EXPECT_EQ(rect.region, nullptr);
}

TEST(SectionVariant, DeclarationBuildsFromChildElements)
{
    // varName names the variant, type picks the shape and each child element sets the parameter of
    // its tag; the extra <x> child does not stop the build.
    XmlNode element = parseXml(
        L"<section varName='named' type='矩形管'><h>200</h><w>100</w><t>4</t><x>7</x></section>");
    SectionVariant value(L"s");
    sectionVariantFromXml(element, value);
    EXPECT_EQ(value.GetName(), L"named");
    EXPECT_EQ(member(value, "w"), 100);
    EXPECT_EQ(member(value, "h"), 200);

    // Without a type nothing is rebuilt, so only the name changes and the region from the previous
    // build remains.
    XmlNode untyped = parseXml(L"<section varName='other'><h>1</h></section>");
    sectionVariantFromXml(untyped, value);
    EXPECT_EQ(value.GetName(), L"other");
    EXPECT_NE(value.region, nullptr);  // unchanged apart from its name

    // Only tf2 and b2 are given; h 300 and b1 200 come from the type, and the earlier tube region
    // is replaced.
    XmlNode weld = parseXml(L"<section type='焊接H型钢'><tf2>14</tf2><b2>250</b2></section>");
    sectionVariantFromXml(weld, value);
    EXPECT_EQ(member(value, "h"), 300);
    EXPECT_EQ(member(value, "b1"), 200);
    EXPECT_EQ(member(value, "b2"), 250);
    EXPECT_EQ(member(value, "tf2"), 14);
}

// One compact text and the member values it must answer, checked with exact equality.
struct MemberCase {
    const wchar_t* text;
    std::vector<std::pair<const char*, double>> members;
};

// Failure messages print each case simply as "shape" instead of its fields.
void PrintTo(const MemberCase&, std::ostream* out) { *out << "shape"; }

class ShapeMembers : public ::testing::TestWithParam<MemberCase> {};

TEST_P(ShapeMembers, AnswerTheirParameters)
{
    SectionVariant value = fromText(GetParam().text);
    ASSERT_NE(value.region, nullptr);
    // Streaming the name after each check shows which member failed.
    for (const auto& [name, expected] : GetParam().members) EXPECT_EQ(member(value, name), expected) << name;
    // An unknown member name answers a real 0, not an error.
    EXPECT_EQ(member(value, "unknown"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, ShapeMembers,
    ::testing::Values(
        MemberCase{L"工字钢:200x100x7x11.4x9x4.5",
                   {{"h", 200}, {"b", 100}, {"tw", 7}, {"t", 11.4}, {"r", 9}, {"r1", 4.5}}},
        MemberCase{L"槽钢:200x73x7x11x11x5.5",
                   {{"h", 200}, {"b", 73}, {"tw", 7}, {"t", 11}, {"r", 11}, {"r1", 5.5}}},
        MemberCase{L"圆钢:20", {{"d", 20}}},
        MemberCase{L"热轧T型钢:100x200x8x12x13", {{"h", 100}, {"b", 200}, {"tw", 8}, {"t", 12}, {"r", 0}}},
        MemberCase{L"C型钢:160x60x3", {{"h", 160}, {"b", 60}, {"t", 3}, {"a", 0}}},
        MemberCase{L"卷边C型钢:160x60x20x2.5", {{"h", 160}, {"b", 60}, {"a", 20}, {"t", 2.5}}},
        MemberCase{L"卷边Z型钢:160x60x20x2.5", {{"h", 160}, {"b", 60}, {"a", 20}, {"t", 2.5}}},
        MemberCase{L"斜卷边Z型钢:160x60x20x2.5", {{"h", 160}, {"b", 60}, {"a", 20}, {"t", 2.5}}},
        MemberCase{L"焊接H型钢:400x200x180x8x12x10",
                   {{"h", 400}, {"b1", 200}, {"b2", 180}, {"tw", 8}, {"tf1", 12}, {"tf2", 10}}}),
    [](const ::testing::TestParamInfo<MemberCase>& info) {
        // Test names are built from the index because gtest names allow only letters, digits and
        // underscores, which the shape texts do not keep to.
        return "shape" + std::to_string(info.index);
    });

TEST(SectionVariant, CommonMembersFollowTheRegion)
{
    SectionVariant rect = fromText(L"矩形截面:80x120");
    const GeRegion& g = *rect.region;
    // The axes are crossed: NeutralAxisX reports centroidY, the height of the horizontal axis, and
    // NeutralAxisY reports centroidX.
    EXPECT_EQ(member(rect, "NeutralAxisX"), g.centroidY);
    EXPECT_EQ(member(rect, "NeutralAxisY"), g.centroidX);
    EXPECT_EQ(member(rect, "Wx1"), g.WxTop);
    EXPECT_EQ(member(rect, "Wy2"), g.WyLeft);
    EXPECT_EQ(member(rect, "CntX"), g.plasticAxisY);
    EXPECT_EQ(member(rect, "Wpx"), g.Zpx);
    // b h^3 / 12 for 80 x 120 is 80 * 1728000 / 12 = 11520000.
    EXPECT_NEAR(member(rect, "Ix"), 80.0 * 120 * 120 * 120 / 12, 1e-3);
    EXPECT_EQ(member(rect, "Alpha"), 0);

    SectionVariant empty(L"e");
    // With no region the Area answer is a value named "0", and toString gives "noname".
    xVariantPointer none(memberData(empty, L"Area"));
    EXPECT_EQ(none->GetName(), L"0");
    EXPECT_EQ(empty.toString(), L"noname");
}

TEST(SectionVariant, ComposedRegionAnswersItsPropertyTable)
{
    // Members of a GeXmlRegion come from its property table: a double comes back as an xReal and a
    // wide string as an xString.
    auto* region = new GeXmlRegion();
    region->propValues[L"G"] = 12.5;
    region->propValues[L"spec"] = std::wstring(L"I20a");
    SectionVariant value(L"this");
    value.setRegion(region);
    xVariantPointer g(memberData(value, L"G"));
    EXPECT_TRUE(g->IsKindOf("xReal"));
    EXPECT_EQ(g->toDouble(), 12.5);
    xVariantPointer spec(memberData(value, L"spec"));
    EXPECT_TRUE(spec->IsKindOf("xString"));
    EXPECT_EQ(spec->toString(), L"I20a");
}

TEST(SectionVariant, StaticMomentsThroughTheEvaluator)
{
    xExpression expression;
    auto* rect = new SectionVariant(L"s");
    createRegionByType(*rect, L"矩形截面:80x120");
    // Adding the variant makes "s" reachable by name inside the expressions evaluated below.
    expression.AddVariant(rect);
    const double top = xVariantPointer(expression.Eval(L"s.maxY"))->toDouble();
    const double bottom = xVariantPointer(expression.Eval(L"s.minY"))->toDouble();
    // Half the section about the centroidal axis: b * (h/2)^2 / 2.
    EXPECT_NEAR(xVariantPointer(expression.Eval(L"s.Sx(s.NeutralAxisX)"))->toDouble(),
                80.0 * 60 * 60 / 2, 1e-6);
    // About the vertical centroidal axis: h * (b/2)^2 / 2 = 120 * 40 * 40 / 2 = 96000.
    EXPECT_NEAR(xVariantPointer(expression.Eval(L"s.Sy(s.NeutralAxisY)"))->toDouble(),
                120.0 * 40 * 40 / 2, 1e-6);
    // A line at the top edge, or below the bottom edge, gives 0, so the moment peaks only between
    // the edges.
    EXPECT_EQ(xVariantPointer(expression.Eval(L"s.Sx(" + std::to_wstring(top) + L")"))->toDouble(), 0);
    EXPECT_NEAR(xVariantPointer(expression.Eval(L"s.Sx(" + std::to_wstring(bottom - 1) + L")"))->toDouble(),
                0, 1e-6);

    // Other counts push a plain value and leave the arguments on the stack.
    xStack stack;
    stack.push(new xReal(L"", 1));
    stack.push(new xReal(L"", 2));
    // With two arguments instead of one, Sx pushes a single plain xVariant on top of the two
    // reals, so the stack grows from 2 to 3.
    memberFunc(*rect, L"Sx", stack, 2);
    EXPECT_EQ(stack.size(), 3);
    EXPECT_TRUE(stack.top()->IsKindOf("xVariant"));
}

TEST(SectionVariant, ValueClass)
{
    SectionVariant value = fromText(L"圆钢:10");
    // IsKindOf matches only the exact class name: neither the base name "xVariant" nor a longer
    // name answers true.
    EXPECT_STREQ(value._ClassName(), "SectionVariant");
    EXPECT_TRUE(value.IsKindOf("SectionVariant"));
    EXPECT_FALSE(value.IsKindOf("xVariant"));
    EXPECT_FALSE(value.IsKindOf("SectionVariantX"));
    // Clone gives a new SectionVariant with the same name and a region of the same area.
    std::unique_ptr<xVariant> copy(value.Clone());
    auto* clone = dynamic_cast<SectionVariant*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), L"s");
    ASSERT_NE(clone->region, nullptr);
    EXPECT_NEAR(member(*clone, "Area"), member(value, "Area"), 0);
    // Copies share the region; one that lets go of it (a new region, or
    // none, or its end) leaves the others theirs.
    const double area = member(value, "Area");
    EXPECT_GT(area, 0);
    // Each step drops one holder: the clone lets go, a second clone is taken, the first clone is
    // destroyed, then the original lets go, and each remaining holder still reports the same area.
    clone->setRegion(nullptr);
    ASSERT_NE(value.region, nullptr);
    std::unique_ptr<xVariant> another(value.Clone());
    copy.reset();
    EXPECT_NEAR(member(value, "Area"), area, 0);
    value.setRegion(nullptr);
    EXPECT_NEAR(member(*static_cast<SectionVariant*>(another.get()), "Area"), area, 0);
}

}  // namespace
