// Module inputs: declarations into typed values, values stored and restored
// through the settings store, and the input conditions.
#include <gtest/gtest.h>

#include <atomic>

#include "InputItem.h"
#include "ScriptValues.h"
#include "xPointList.h"
#include "xSection.h"

namespace {

using tessary::InputItem;
using tessary::InputItems;

// A markup that fails to parse marks the test failed, but the node is still returned, so the
// caller goes on with it.
XmlNode declaration(const std::wstring& markup) {
    XmlNode node;
    EXPECT_TRUE(node.ReadMemory(markup)) << std::string(markup.begin(), markup.end());
    return node;
}

// Each test stores under a section of its own, so stored values of other
// tests never reach it.
std::wstring freshSection() {
    // The static atomic counter gives each call a new section name: "输入测试0", then "输入测试1", and so
    // on. Concurrent calls in one process never get the same name.
    static std::atomic<int> counter{0};
    return L"输入测试" + std::to_wstring(counter++);
}

// Sets the section before parsing, so the item reads any value stored under that section in place
// of its default. A rejected item gets storeOnRelease turned off, so destroying it writes nothing
// to the store. The item comes back even on failure; callers must check ok first.
std::unique_ptr<InputItem> parse(const std::wstring& markup, const std::wstring& section, bool& ok) {
    auto item = std::make_unique<InputItem>();
    item->section = section;
    ok = tessary::parseInputItem(declaration(markup), *item);
    if (!ok) item->storeOnRelease = false;
    return item;
}

// valueClass and text are checked only when accepted is true, so rejected cases leave them empty.
struct DeclarationCase {
    const char* name;
    std::wstring markup;
    bool accepted;
    const char* valueClass;
    std::wstring text;  // the value's toString
};

class InputDeclarations : public ::testing::TestWithParam<DeclarationCase> {};

// ok is compared first. A rejected case returns here, so its empty valueClass is never passed to
// IsKindOf.
TEST_P(InputDeclarations, MakeTheTypedDefaultValue) {
    const DeclarationCase& c = GetParam();
    bool ok = false;
    auto item = parse(c.markup, freshSection(), ok);
    ASSERT_EQ(ok, c.accepted);
    if (!ok) return;
    ASSERT_TRUE(item->value->IsKindOf(c.valueClass)) << item->value->_ClassName();
    EXPECT_EQ(item->value->toString(), c.text);
}

// Some cases show parsing rules. BoolsThreeOfThree gives two defaults for three items, and the
// third reads true. StringsSelectsDefault finds b in 'a, b ,d' even with spaces around it.
// IntNotANumber falls back to 0. Points expects an empty toString, which is why the store test
// compares point lists through toText.
INSTANTIATE_TEST_SUITE_P(
    Types, InputDeclarations,
    ::testing::Values(
        DeclarationCase{"BoolTrueWhenAbsent", L"<bool name='b'/>", true, "xBool", L"true"},
        DeclarationCase{"BoolFalseWord", L"<bool name='b' defaultValue='否'/>", true, "xBool", L"false"},
        DeclarationCase{"Int", L"<int name='n' defaultValue='7'/>", true, "xInt", L"7"},
        DeclarationCase{"IntNotANumber", L"<int name='n' defaultValue='x'/>", true, "xInt", L"0"},
        DeclarationCase{"Real", L"<real name='r' defaultValue='2.5'/>", true, "xReal", L"2.5"},
        DeclarationCase{"String", L"<string name='s' defaultValue='Q355B'/>", true, "xString", L"Q355B"},
        DeclarationCase{"PointWithoutZ", L"<point name='p' defaultValue='10,20'/>", true, "xPoint",
                        L"(10,20,0)"},
        DeclarationCase{"Points", L"<points name='pts' defaultValue='(1,2),(3,4,5)'/>", true, "xPointList",
                        L""},
        DeclarationCase{"BoolsThreeOfThree",
                        L"<bools name='v' itemNames='a,b,c' itemCaptions='甲,乙,丙' defaultValue='true,false'/>",
                        true, "ListBoolean", L"true,false,true"},
        DeclarationCase{"BoolsCaptionCountDiffers", L"<bools name='v' itemNames='a,b,c' itemCaptions='甲,乙'/>",
                        false, "", L""},
        DeclarationCase{"BoolsWithoutCaptions", L"<bools name='v' itemNames='a,b'/>", false, "", L""},
        DeclarationCase{"StringsSelectsDefault", L"<strings name='s' itemTexts='a, b ,d' defaultValue='b'/>",
                        true, "ListString", L"b"},
        DeclarationCase{"StringsDefaultNoItem", L"<strings name='s' itemTexts='a,b' defaultValue='z'/>", true,
                        "ListString", L""},
        DeclarationCase{"StringsWithoutItems", L"<strings name='s'/>", false, "", L""},
        DeclarationCase{"NoName", L"<real caption='x'/>", false, "", L""},
        DeclarationCase{"UnknownType", L"<matrix name='m'/>", false, "", L""}),
    [](const ::testing::TestParamInfo<DeclarationCase>& info) { return std::string(info.param.name); });

// The inner block destroys the item, which stores the value on release. Default b is index 1 in
// a,b,d, so the store holds 1. The -7 fallback would show if nothing had been written.
TEST(InputItems, StringsSelectionIsStoredAsItsIndex) {
    const std::wstring section = freshSection();
    {
        bool ok = false;
        auto item = parse(L"<strings name='s' itemTexts='a,b,d' defaultValue='b'/>", section, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(static_cast<ListString&>(*item->value).selectIndex, 1);
    }
    EXPECT_EQ(AppConfigReadInt(section, L"s", -7), 1);
}

// Every kind of value is stored when its item is released and restored over
// the default by the next item of the same module.
struct RoundTrip {
    const char* name;
    std::wstring markup;
    std::wstring edited;  // markup of a declaration whose default is the edited value
};

class InputStore : public ::testing::TestWithParam<RoundTrip> {};

// The edited item starts from its own default, and its value is recorded as the expected text.
// Leaving the block stores that value. The second parse uses the same section and must restore
// that value over its own default. Point lists are compared with toText, because their toString is
// empty.
TEST_P(InputStore, ReleasedValueIsRestoredOverTheDefault) {
    const std::wstring section = freshSection();
    std::wstring expected;
    {
        bool ok = false;
        auto edited = parse(GetParam().edited, section, ok);
        ASSERT_TRUE(ok);
        expected = edited->value->toString();
        if (auto* list = dynamic_cast<xPointList*>(edited->value.get())) expected = list->toText();
    }
    bool ok = false;
    auto item = parse(GetParam().markup, section, ok);
    ASSERT_TRUE(ok);
    std::wstring restored = item->value->toString();
    if (auto* list = dynamic_cast<xPointList*>(item->value.get())) restored = list->toText();
    EXPECT_EQ(restored, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, InputStore,
    ::testing::Values(
        RoundTrip{"Bool", L"<bool name='v'/>", L"<bool name='v' defaultValue='false' persist='false'/>"},
        RoundTrip{"Int", L"<int name='v' defaultValue='1'/>", L"<int name='v' defaultValue='9' persist='no'/>"},
        RoundTrip{"Real", L"<real name='v' defaultValue='1'/>", L"<real name='v' defaultValue='0.1' persist='0'/>"},
        RoundTrip{"String", L"<string name='v' defaultValue='a'/>",
                  L"<string name='v' defaultValue='文字 b' persist='false'/>"},
        RoundTrip{"Point", L"<point name='v'/>", L"<point name='v' defaultValue='1.5,-2,3' persist='false'/>"},
        RoundTrip{"Points", L"<points name='v'/>", L"<points name='v' defaultValue='(1,2,3),(4,5,6)' persist='false'/>"},
        RoundTrip{"Bools", L"<bools name='v' itemNames='a,b' itemCaptions='A,B'/>",
                  L"<bools name='v' itemNames='a,b' itemCaptions='A,B' defaultValue='false,true' persist='false'/>"},
        RoundTrip{"Strings", L"<strings name='v' itemTexts='a,b,c' defaultValue='a'/>",
                  L"<strings name='v' itemTexts='a,b,c' defaultValue='c' persist='false'/>"}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// The store already holds 30. With persist='false' the item still starts at 24. Setting it to 16
// and releasing it overwrites the 30.
TEST(InputItems, PersistFalseStartsFromTheDefaultButStillStores) {
    const std::wstring section = freshSection();
    AppConfigWriteDouble(section, L"t", 30);
    bool ok = false;
    {
        auto item = parse(L"<real name='t' defaultValue='24' persist='false'/>", section, ok);
        EXPECT_DOUBLE_EQ(item->value->toDouble(), 24);
        static_cast<xReal&>(*item->value).value = 16;
    }
    EXPECT_DOUBLE_EQ(AppConfigReadDouble(section, L"t", 0), 16);
}

// The renamed section is stored on release. The second declaration has another default, 89x4, but
// gets back the stored name.
TEST(InputItems, SectionValueIsStoredAsItsXml) {
    const std::wstring section = freshSection();
    bool ok = false;
    {
        auto item = parse(L"<section name='s' defaultValue='圆管:60x3'/>", section, ok);
        ASSERT_TRUE(ok);
        static_cast<xSection&>(*item->value).sec.name = L"我的圆管";
    }
    auto item = parse(L"<section name='s' defaultValue='圆管:89x4'/>", section, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(static_cast<xSection&>(*item->value).sec.name, L"我的圆管");
}

// A module without blockScale gives the default "100". Otherwise the module's blockScale text is
// copied as the default, here "20".
TEST(InputItems, BlockScaleDeclarationTakesTheModulesScaleOr100) {
    XmlNode module;
    module.name = L"Module";
    EXPECT_EQ(tessary::blockScaleDeclaration(module).GetProperty(L"defaultValue"), L"100");
    module.SetProperty(L"blockScale", L"20");
    const XmlNode d = tessary::blockScaleDeclaration(module);
    EXPECT_EQ(d.name, L"real");
    EXPECT_EQ(d.GetProperty(L"name"), L"blockScale");
    EXPECT_EQ(d.GetProperty(L"caption"), L"图块比例");
    EXPECT_EQ(d.GetProperty(L"defaultValue"), L"20");
}

// add puts each item in the fixture's one section and turns off storeOnRelease, so condition tests
// leave nothing in the store. A failed ASSERT_TRUE here only leaves add, not the test.
class InputConditions : public ::testing::Test {
protected:
    void add(const std::wstring& markup) {
        bool ok = false;
        items.push_back(parse(markup, section, ok));
        ASSERT_TRUE(ok);
        items.back()->storeOnRelease = false;
    }
    std::wstring section = freshSection();
    InputItems items;
    std::vector<std::wstring> errors;
};

// Conditions name other items' values. stiff is false, so 'not stiff' is true and hides ts. ts is
// 12, and 12 > 10 disables it. For p2, 12 > 5 shows it. p3's uiDisplay='false' hides it.
TEST_F(InputConditions, ConditionsSeeEveryValueAndPointsNeedUiDisplay) {
    add(L"<bool name='stiff' defaultValue='false'/>");
    add(L"<real name='ts' invisibleCondition='not stiff' disableCondition='ts &gt; 10' defaultValue='12'/>");
    add(L"<point name='p1'/>");
    add(L"<point name='p2' uiDisplay='stiff or ts &gt; 5'/>");
    add(L"<point name='p3' uiDisplay='false'/>");
    tessary::applyInputConditions(items, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(items[1]->hidden);
    EXPECT_TRUE(items[1]->disabled);
    EXPECT_TRUE(items[2]->hidden) << "a point without uiDisplay stays off the grid";
    EXPECT_FALSE(items[3]->hidden);
    EXPECT_TRUE(items[4]->hidden);
}

// A typo in a condition is reported with the input's caption; the flag stays
// and nothing is thrown.
TEST_F(InputConditions, ConditionThatCannotBeEvaluatedIsReported) {
    // 'stif' names no item, and 'a >' has no right-hand side, so each yields one error. disabled
    // is set beforehand to check that a failed condition leaves the flag as it was. errors[0]
    // comes from the first item, so it carries that item's caption and the unknown name.
    add(L"<real name='a' caption='肋板厚度' disableCondition='stif == 1' defaultValue='1'/>");
    add(L"<real name='b' invisibleCondition='a &gt;' defaultValue='1'/>");
    items[0]->disabled = true;
    ASSERT_NO_THROW(tessary::applyInputConditions(items, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"肋板厚度"), std::wstring::npos);
    EXPECT_NE(errors[0].find(L"stif"), std::wstring::npos);
    EXPECT_TRUE(items[0]->disabled);
    EXPECT_FALSE(items[1]->hidden);
}

}  // namespace
