// The point-list value: its text form, its grammar and its members.
#include <gtest/gtest.h>

#include "Morvask.h"
#include "xPointList.h"

namespace {

// One grammar case: the text read and the points expected from it, in order; name becomes the test
// name suffix.
struct GrammarCase {
    const char* name;
    std::wstring text;
    std::vector<xPoint3D> points;
};

class PointListGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(PointListGrammar, ReadsThePointsBeforeTheFirstMisfit) {
    xPointList list(L"pts");
    list.points.emplace_back(L"", 9, 9, 9);  // reading replaces what was there
    list.setFromText(GetParam().text);
    // ASSERT stops the test on a size mismatch, so the loop below only indexes within both
    // vectors; the seeded 9,9,9 point must be gone even when the text reads no points.
    ASSERT_EQ(list.points.size(), GetParam().points.size());
    for (std::size_t i = 0; i < list.points.size(); ++i) {
        EXPECT_DOUBLE_EQ(list.points[i].x, GetParam().points[i].x) << i;
        EXPECT_DOUBLE_EQ(list.points[i].y, GetParam().points[i].y) << i;
        EXPECT_DOUBLE_EQ(list.points[i].z, GetParam().points[i].z) << i;
    }
}

// Reading stops at the first misfit and keeps the points before it: "(1,2,3) (4,5,6)" gives one
// point because a blank is not the comma between points. Missing coordinates read as 0, and a
// fourth coordinate is dropped, so (7,8,9,10) gives 7,8,9. The empty marker, an empty text and a
// text not starting with a point all give none. An integer part of 400 nines does not match, so
// only (1,2) is kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, PointListGrammar,
    ::testing::Values(
        GrammarCase{"TwoFullPoints", L"(1,2,3),(4,5,6)", {{1, 2, 3}, {4, 5, 6}}},
        GrammarCase{"MissingCoordinatesAreZero", L"(1,2),(3)", {{1, 2, 0}, {3, 0, 0}}},
        GrammarCase{"NoCommaBetweenPointsReadsOne", L"(1,2,3) (4,5,6)", {{1, 2, 3}}},
        GrammarCase{"UnfinishedSecondPoint", L"(1,2,3),(4,5", {{1, 2, 3}}},
        GrammarCase{"BlanksAndSignsAndExponents", L" ( -1.5 , +.5e1 ,2E-1 ) , (7,8,9,10)",
                    {{-1.5, 5, 0.2}, {7, 8, 9}}},
        GrammarCase{"EmptyMarker", L"(空)", {}},
        GrammarCase{"EmptyText", L"", {}},
        GrammarCase{"NoPointAtTheStart", L"x(1,2)", {}},
        GrammarCase{"DotWithoutDigits", L"(.,1)", {}},
        GrammarCase{"HugeIntegerPartDoesNotMatch",
                    L"(1,2)," + std::wstring(L"(") + std::wstring(400, L'9') + L",1)", {{1, 2, 0}}}),
    [](const ::testing::TestParamInfo<GrammarCase>& info) { return std::string(info.param.name); });

// An empty list writes the empty marker; points are written comma-separated in the short forms
// shown, and reading that text back gives the same values, checked on 0.1.
TEST(PointListText, WritesPointsAndReadsThemBack) {
    xPointList list(L"pts");
    EXPECT_EQ(list.toText(), L"(空)");
    list.points.emplace_back(L"", 1, 2, 3);
    list.points.emplace_back(L"", 4.5, -5, 0.1);
    EXPECT_EQ(list.toText(), L"(1,2,3),(4.5,-5,0.1)");
    xPointList back(L"pts");
    back.setFromText(list.toText());
    ASSERT_EQ(back.points.size(), 2u);
    EXPECT_DOUBLE_EQ(back.points[1].z, 0.1);
}

// Registers a list named pts with points (0,10,0), (1,11,0) and (2,12,0) in context; list() looks
// it up by name, so tests see what expressions did to it.
class PointListMembers : public ::testing::Test {
protected:
    void SetUp() override {
        auto* list = new xPointList(L"pts");
        for (int i = 0; i < 3; ++i) list->points.emplace_back(L"", i, 10 + i, 0);
        context.AddVariant(list);
    }
    const xPointList& list() const { return static_cast<const xPointList&>(*context.Find(L"pts")); }
    xExpression context;
};

// get counts from 0, so get(0).y is 10 and get(1).x + 1 is 2; an index of 3 or -1 and an unknown
// member without a call give a plain xVariant, not an error.
TEST_F(PointListMembers, LengthGetAndClearInExpressions) {
    EXPECT_EQ(xVariantPointer(context.Eval(L"pts.length"))->toInt(), 3);
    EXPECT_EQ(xVariantPointer(context.Eval(L"pts.size"))->toInt(), 3);
    xVariantPointer first(context.Eval(L"pts.get(0)"));
    ASSERT_TRUE(first->IsKindOf("xPoint"));
    EXPECT_DOUBLE_EQ(first->toPoint().y, 10);
    EXPECT_TRUE(xVariantPointer(context.Eval(L"pts.get(3)"))->IsKindOf("xVariant"));
    EXPECT_TRUE(xVariantPointer(context.Eval(L"pts.get(-1)"))->IsKindOf("xVariant"));
    EXPECT_TRUE(xVariantPointer(context.Eval(L"pts.other"))->IsKindOf("xVariant"));
    EXPECT_DOUBLE_EQ(xVariantPointer(context.Eval(L"pts.get(1).x + 1"))->toDouble(), 2);
    xVariantPointer cleared(context.Eval(L"pts.clear()"));
    EXPECT_TRUE(list().points.empty());
}

// arguments is how many values are pushed above the marker before the call.
struct MemberCall {
    const char* name;
    const wchar_t* member;
    int arguments;
    int resultsLeft;  // values the call leaves on the stack
};

class PointListStack : public PointListMembers, public ::testing::WithParamInterface<MemberCall> {};

// Every call takes its own arguments off the stack and leaves at most one
// result, so the values below them stay as they were.
TEST_P(PointListStack, CallsLeaveTheStackConsistent) {
    const MemberCall& call = GetParam();
    // The marker string lies below the arguments; after the call only resultsLeft values may sit
    // above it.
    xStack stack;
    stack.push(new xString(L"", L"below"));
    for (int i = 0; i < call.arguments; ++i) stack.push(new xInt(L"", 1));
    // list() gives a const reference, and MemberFunc takes the member name as a begin and end
    // pointer pair.
    auto& value = const_cast<xPointList&>(list());
    const std::wstring member(call.member);
    value.MemberFunc(member.data(), member.data() + member.size(), stack, call.arguments);
    ASSERT_EQ(stack.size(), 1 + call.resultsLeft);
    if (call.resultsLeft) stack.pop();
    ASSERT_TRUE(stack.top()->IsKindOf("xString"));
    EXPECT_EQ(stack.top()->toString(), L"below");
}

// Extra arguments to get and clear are still taken off; an unknown member called with arguments
// leaves one value.
INSTANTIATE_TEST_SUITE_P(
    Calls, PointListStack,
    ::testing::Values(MemberCall{"Get", L"get", 1, 1}, MemberCall{"GetWithTwoArguments", L"get", 2, 1},
                      MemberCall{"Clear", L"clear", 0, 0}, MemberCall{"ClearWithArgument", L"clear", 1, 0},
                      MemberCall{"UnknownWithArguments", L"rotate", 2, 1}),
    [](const ::testing::TestParamInfo<MemberCall>& info) { return std::string(info.param.name); });

// Unlike the stack case with arguments, an unknown call with no arguments made through Eval
// throws.
TEST_F(PointListMembers, UnknownCallWithoutArgumentsIsAnEvaluationError) {
    EXPECT_THROW(xVariantPointer(context.Eval(L"pts.rotate()")), xExpressionError);
}

// The clone reports its own kind rather than xVariant and keeps the name and all three points.
TEST_F(PointListMembers, CloneCopiesNameAndPoints) {
    xVariantPointer copy(list().Clone());
    ASSERT_TRUE(copy->IsKindOf("xPointList"));
    EXPECT_FALSE(copy->IsKindOf("xVariant"));
    EXPECT_EQ(copy->GetName(), L"pts");
    EXPECT_EQ(static_cast<xPointList&>(*copy).points.size(), 3u);
}

}  // namespace
