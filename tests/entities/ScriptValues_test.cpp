// ListBoolean and ListString script values, and the declarations that make
// and change variables (statements and module inputs).
#include <gtest/gtest.h>

#include <cwchar>

#include <memory>
#include <string>

#include "EntityContainer.h"
#include "Morvask.h"
#include "ScriptDeclarations.h"
#include "ScriptValues.h"
#include "entityOutput.h"

namespace {

// Member lookups take the name as a range of one text.
[[maybe_unused]] xVariant* memberData(xVariant& value, const wchar_t* name) {
    // MemberData takes the name as a begin and end pointer pair, and wcslen finds the end, so name
    // must be null-terminated.
    return value.MemberData(name, name + std::wcslen(name));
}
[[maybe_unused]] void memberFunc(xVariant& value, const wchar_t* name, xStack& stack, int count) {
    value.MemberFunc(name, name + std::wcslen(name), stack, count);
}

// The range comes from data() and size() of a std::wstring, so the name needs no terminator. The
// result is dereferenced without a check, so the tests rely on MemberData returning a value even
// for unknown names: "zz" gives "false" and "Other" gives an xVariant.
std::wstring member(xVariant& value, const std::wstring& name) {
    xVariantPointer result(value.MemberData(name.data(), name.data() + name.size()));
    return result->toString();
}

// A list made from item names alone starts with every flag true. SetValues matches pieces to items
// by position. "false,,true" gives false,true,true, because the empty piece keeps item b's true.
// Pieces beyond the item count are dropped. "no" reads as false.
TEST(ListBooleanValue, ItemsAndFlags) {
    ListBoolean list(L"opts", L"a,b,c");
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1].text, L"b");
    EXPECT_EQ(list.toString(), L"true,true,true");
    list.SetValues(L"false,,true");
    EXPECT_EQ(list.toString(), L"false,true,true");
    list.SetValues(L"true,false,no,true,false");  // extra pieces ignored
    EXPECT_EQ(list.toString(), L"true,false,false");
    // Only the first item gets the single piece; b and c keep the false they already had.
    list.SetValues(L"0");  // fewer pieces: the rest keep their flags
    EXPECT_EQ(list.toString(), L"false,false,false");
    std::wstring out = L"x";
    // GetValues appends to out rather than replacing it, hence the leading "x".
    list.GetValues(out);
    EXPECT_EQ(out, L"xfalse,false,false");

    list.SetItemValue(L"c", true);
    // An unknown item name changes nothing; GetItemValue and a member lookup then both give false
    // for it.
    list.SetItemValue(L"zz", true);
    EXPECT_TRUE(list.GetItemValue(L"c"));
    EXPECT_FALSE(list.GetItemValue(L"zz"));
    EXPECT_EQ(member(list, L"c"), L"true");
    EXPECT_EQ(member(list, L"zz"), L"false");

    // IsKindOf matches the exact class only, so a ListBoolean is not reported as an xVariant.
    // Changing c on the original after Clone leaves the copy's true, which shows the items were
    // copied.
    std::unique_ptr<xVariant> copy(list.Clone());
    ASSERT_TRUE(copy->IsKindOf("ListBoolean"));
    EXPECT_FALSE(copy->IsKindOf("xVariant"));
    EXPECT_EQ(copy->GetName(), L"opts");
    list.SetItemValue(L"c", false);
    EXPECT_EQ(copy->toString(), L"false,false,true");  // deep copy
}

// Pieces are trimmed and empty ones are dropped, so "A, B ,,C" gives A, B and C. A selectIndex of
// -1 means nothing is selected, and toString is then empty. Member names match in any letter case:
// SelectIndex, selectString and selectindex all resolve.
TEST(ListStringValue, Selection) {
    ListString list(L"choice", L"A, B ,,C");
    ASSERT_EQ(list.items.size(), 3u);  // trimmed, empty pieces dropped
    EXPECT_EQ(list.selectIndex, -1);
    EXPECT_EQ(list.toString(), L"");
    list.SetSelectString(L"B");
    EXPECT_EQ(member(list, L"SelectIndex"), L"1");
    EXPECT_EQ(member(list, L"selectString"), L"B");
    // A string that is not among the items leaves the previous selection, index 1, in place.
    list.SetSelectString(L"D");
    EXPECT_EQ(list.selectIndex, 1);
    std::wstring out = L"kept";
    // An index past the items makes GetSelectString leave out untouched and toString give empty
    // text, but selectindex still reports 7.
    list.selectIndex = 7;
    list.GetSelectString(out);
    EXPECT_EQ(out, L"kept");
    EXPECT_EQ(list.toString(), L"");
    EXPECT_EQ(member(list, L"selectindex"), L"7");
    // An unknown member name yields a plain xVariant rather than null.
    xVariantPointer other(memberData(list, L"Other"));
    EXPECT_TRUE(other->IsKindOf("xVariant"));

    std::unique_ptr<xVariant> copy(list.Clone());
    ASSERT_TRUE(copy->IsKindOf("ListString"));
    EXPECT_EQ(static_cast<ListString&>(*copy).items, list.items);
    // Clone copies selectIndex as it is, even when it is out of range.
    EXPECT_EQ(static_cast<ListString&>(*copy).selectIndex, 7);
}

// Item names, including non-ASCII ones, work as member names after a dot in expressions.
// SetValues(L"false") changes only the first flag, so the second stays true. Adding "" to a
// ListString gives the selected text, so the list joins with strings as its selection.
TEST(ListValues, UsedInExpressions) {
    xExpression expression;
    auto* flags = new ListBoolean(L"flags", L"上,下");
    flags->SetValues(L"false");
    expression.AddVariant(flags);
    auto* choice = new ListString(L"choice", L"H300,H400");
    choice->SetSelectString(L"H400");
    expression.AddVariant(choice);
    EXPECT_FALSE(xVariantPointer(expression.Eval(L"flags.上"))->toBool());
    EXPECT_TRUE(xVariantPointer(expression.Eval(L"flags.下"))->toBool());
    EXPECT_EQ(xVariantPointer(expression.Eval(L"choice.SelectString + \"x\""))->toString(), L"H400x");
    EXPECT_EQ(xVariantPointer(expression.Eval(L"choice + \"\""))->toString(), L"H400");
}

// Each test starts with the real x = 2.5. The run method parses markup into a statement and
// returns Parse's code, prDone or prNotHandled. It still calls Parse when the markup is bad, but
// the test is then marked failed.
class Declarations : public ::testing::Test {
protected:
    void SetUp() override {
        expression.AddVariant(new xReal(L"x", 2.5));
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
    }
    int run(const std::wstring& markup) {
        XmlNode statement;
        EXPECT_TRUE(statement.ReadMemory(markup)) << "bad markup";
        return output->Parse(statement);
    }
    xVariant* find(const wchar_t* name) { return expression.Find(name); }

    // The output member is declared last, so it is destroyed before the expression and settings it
    // was built from.
    XmlNode settings{L"drawingSettings"};
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

// A declaration's kind does not force the stored type. A real of 3 is stored as an xInt, and a
// string of x is stored as an xReal. An int of x + 0.2 = 2.7 becomes 2, so the fraction is cut off
// rather than rounded.
TEST_F(Declarations, ValuesKeepTheKindTheyEvaluateTo) {
    EXPECT_EQ(run(L"<real name=\"r\" value=\"3\"/>"), prDone);
    EXPECT_TRUE(find(L"r")->IsKindOf("xInt"));
    EXPECT_EQ(run(L"<int name=\"i\" value=\"x + 0.2\"/>"), prDone);
    ASSERT_TRUE(find(L"i")->IsKindOf("xInt"));
    EXPECT_EQ(find(L"i")->toInt(), 2);
    EXPECT_EQ(run(L"<bool name=\"b\" value=\"x\"/>"), prDone);
    ASSERT_TRUE(find(L"b")->IsKindOf("xBool"));
    EXPECT_TRUE(find(L"b")->toBool());
    EXPECT_EQ(run(L"<string name=\"s\" value=\"x\"/>"), prDone);
    EXPECT_TRUE(find(L"s")->IsKindOf("xReal"));
    // Declaring an existing name assigns to it: 2.5 * 2 = 5.
    EXPECT_EQ(run(L"<real name=\"x\" value=\"x * 2\"/>"), prDone);  // an assignment
    EXPECT_DOUBLE_EQ(find(L"x")->toDouble(), 5);
    // A declaration without a name, or without a value, still returns prDone but creates nothing.
    EXPECT_EQ(run(L"<real value=\"1\"/>"), prDone);
    EXPECT_EQ(run(L"<real name=\"n\"/>"), prDone);
    EXPECT_EQ(find(L"n"), nullptr);
    // A value that fails to evaluate returns prNotHandled and leaves no variable behind.
    EXPECT_EQ(run(L"<real name=\"e\" value=\"nosuch\"/>"), prNotHandled);
    EXPECT_EQ(find(L"e"), nullptr);
}

// Each valueString piece is evaluated as an expression, and only the first two are used. In
// "1,x,3" the x gives y = 2.5 and the 3 is ignored, so z stays 0. Missing or empty pieces give 0.
// A value attribute takes precedence over valueString.
TEST_F(Declarations, PointsAndArrays) {
    struct Case {
        const wchar_t* markup;
        double x, y;
    } cases[] = {
        {L"<point name=\"p\" valueString=\"5\"/>", 5, 0},
        {L"<point name=\"p\" valueString=\"1,x,3\"/>", 1, 2.5},
        {L"<point name=\"p\" valueString=\",4\"/>", 0, 4},
        {L"<point name=\"p\" value=\"Point(7,8)\" valueString=\"1,2\"/>", 7, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.markup), prDone) << c.markup;
        xVariant* p = find(L"p");
        ASSERT_TRUE(p && p->IsKindOf("xPoint")) << c.markup;
        EXPECT_DOUBLE_EQ(p->toPoint().x, c.x) << c.markup;
        EXPECT_DOUBLE_EQ(p->toPoint().y, c.y) << c.markup;
        EXPECT_DOUBLE_EQ(p->toPoint().z, 0) << c.markup;
    }
    // A void statement evaluates its expression only for the effect, here adding an item.
    // Declaring a again replaces the array with an empty one instead of keeping the item.
    EXPECT_EQ(run(L"<array name=\"a\"/>"), prDone);
    ASSERT_TRUE(find(L"a")->IsKindOf("xArray"));
    EXPECT_EQ(run(L"<void expression=\"a.add(1)\"/>"), prDone);
    EXPECT_EQ(run(L"<array name=\"a\"/>"), prDone);  // a new, empty array
    EXPECT_EQ(static_cast<xArray*>(find(L"a"))->items.size(), 0u);
}

// itemValues follows the same positional rule as SetValues, so only a becomes false. The select
// string is an expression, so its literal is quoted with &quot;. When both attributes are given, a
// known selectString wins over selectIndex ("C" over 0). An unknown one ("D") leaves index 1.
TEST_F(Declarations, ListsChangeTheirSelection) {
    expression.AddVariant(new ListBoolean(L"flags", L"a,b"));
    expression.AddVariant(new ListString(L"pick", L"A,B,C"));
    EXPECT_EQ(run(L"<bools name=\"flags\" itemValues=\"false\"/>"), prDone);
    EXPECT_EQ(find(L"flags")->toString(), L"false,true");
    EXPECT_EQ(run(L"<strings name=\"pick\" selectIndex=\"1\" selectString=\"&quot;D&quot;\"/>"), prDone);
    EXPECT_EQ(static_cast<ListString*>(find(L"pick"))->selectIndex, 1);
    EXPECT_EQ(run(L"<strings name=\"pick\" selectIndex=\"0\" selectString=\"&quot;C&quot;\"/>"), prDone);
    EXPECT_EQ(find(L"pick")->toString(), L"C");
    // A variable of another kind is left alone.
    EXPECT_EQ(run(L"<strings name=\"flags\" selectIndex=\"0\"/>"), prDone);
    EXPECT_EQ(run(L"<bools name=\"x\" itemValues=\"false\"/>"), prDone);
    EXPECT_DOUBLE_EQ(find(L"x")->toDouble(), 2.5);
}

// ProcessXmlInput builds a new variable from defaultValue without evaluating it, so "1+1" stays
// text. The caller owns the result. A bool with no default is true. An int default that is not a
// number gives 0. A point takes up to three pieces, so "1,2,3,4" gives (1,2,3), unlike valueString
// in statements. Lists need itemNames or itemTexts, or nothing is made. A strings default does not
// set the selection. The points kind and a nameless declaration give null.
TEST(ModuleInputs, DefaultsFromATable) {
    struct Case {
        const wchar_t* markup;
        const char* kind;  // null: no variable
        const wchar_t* text;
    } cases[] = {
        {L"<bool name=\"v\" defaultValue=\"否\"/>", "xBool", L"false"},
        {L"<bool name=\"v\"/>", "xBool", L"true"},
        {L"<int name=\"v\" defaultValue=\"12\"/>", "xInt", L"12"},
        {L"<int name=\"v\" defaultValue=\"abc\"/>", "xInt", L"0"},
        {L"<real name=\"v\" defaultValue=\"2.5\"/>", "xReal", L"2.5"},
        {L"<string name=\"v\" defaultValue=\"1+1\"/>", "xString", L"1+1"},
        {L"<point name=\"v\" defaultValue=\"1,2\"/>", "xPoint", L"(1,2,0)"},
        {L"<point name=\"v\" defaultValue=\"1,2,3,4\"/>", "xPoint", L"(1,2,3)"},
        {L"<bools name=\"v\" itemNames=\"a,b,c\" defaultValue=\"false,,true\"/>", "ListBoolean",
         L"false,true,true"},
        {L"<bools name=\"v\"/>", nullptr, nullptr},
        {L"<strings name=\"v\" itemTexts=\"x,y\" defaultValue=\"y\"/>", "ListString", L""},
        {L"<strings name=\"v\"/>", nullptr, nullptr},
        {L"<points name=\"v\"/>", nullptr, nullptr},
        {L"<real defaultValue=\"1\"/>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        XmlNode declaration;
        ASSERT_TRUE(declaration.ReadMemory(c.markup));
        std::unique_ptr<xVariant> value(ProcessXmlInput(declaration));
        if (!c.kind) {
            EXPECT_EQ(value, nullptr) << c.markup;
            continue;
        }
        ASSERT_NE(value, nullptr) << c.markup;
        EXPECT_TRUE(value->IsKindOf(c.kind)) << c.markup;
        EXPECT_EQ(value->GetName(), L"v") << c.markup;
        EXPECT_EQ(value->toString(), c.text) << c.markup;
    }
}

// The polygon statement trims its attribute values, so " square ", " len" and "a " all resolve. It
// skips array items that are not points. It returns prNotHandled even when it stores results. The
// unit square gives perimeter 4 and area 1.
TEST(Polygons, PerimeterAndArea) {
    xExpression expression;
    XmlNode settings(L"s");
    entityOutput output(expression, settings, nullptr);
    auto run = [&](const std::wstring& markup) {
        XmlNode statement;
        EXPECT_TRUE(statement.ReadMemory(markup));
        return output.Parse(statement);
    };
    // The array's items are pointers, filled with new points; the 7 is the item the statement must
    // skip.
    auto* square = new xArray(L"square");
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        square->items.emplace_back(new xPoint(L"", x, y, 0));
    square->items.emplace_back(new xReal(L"", 7));  // not a point: skipped
    expression.AddVariant(square);
    EXPECT_EQ(run(L"<polygon pointsArray=\" square \" perimeter=\" len\" area=\"a \"/>"), prNotHandled);
    ASSERT_NE(expression.Find(L"len"), nullptr);
    EXPECT_DOUBLE_EQ(expression.Find(L"len")->toDouble(), 4);
    EXPECT_DOUBLE_EQ(expression.Find(L"a")->toDouble(), 1);

    auto* pair = new xArray(L"pair");
    pair->items.emplace_back(new xPoint(L"", 0, 0, 0));
    pair->items.emplace_back(new xPoint(L"", 1, 0, 0));
    expression.AddVariant(pair);
    auto* many = new xArray(L"many");
    for (int i = 0; i < 501; ++i) many->items.emplace_back(new xPoint(L"", i, i % 2, 0));
    expression.AddVariant(many);
    // Each case leaves p2 and a2 unset: an array of only 2 points, one of 501 points, a value that
    // is not an array, and a statement missing its perimeter name. The last case shows that area
    // alone is not stored either.
    for (const wchar_t* markup : {L"<polygon pointsArray=\"pair\" perimeter=\"p2\" area=\"a2\"/>",
                                  L"<polygon pointsArray=\"many\" perimeter=\"p2\" area=\"a2\"/>",
                                  L"<polygon pointsArray=\"Point(1,2)\" perimeter=\"p2\" area=\"a2\"/>",
                                  L"<polygon pointsArray=\"square\" area=\"a2\"/>"})
        EXPECT_EQ(run(markup), prNotHandled) << markup;
    EXPECT_EQ(expression.Find(L"p2"), nullptr);
    EXPECT_EQ(expression.Find(L"a2"), nullptr);
}

}  // namespace
