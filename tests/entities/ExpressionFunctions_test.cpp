// Script functions registered by the library: every function in a table of
// expressions, plus the calling protocol on the argument stack.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Morvask.h"
#include "entityOutput.h"
#include "os/codepage.h"

namespace {

// kPi is the expected value for the angle rows: asin(1) gives kPi / 2 and atan(1) gives kPi / 4. M
// is bound to kPi / 2, so sin(M) gives 1.
const double kPi = 3.14159265358979323846;

// Each test gets a fresh xExpression holding the point p3 = (3, 4, 12), which has length 13. So
// Dot(p3, p3) gives 169, Modul(p3) gives 13 and Normalize(p3) gives (3/13, 4/13, 0).
class Functions : public ::testing::Test {
protected:
    // p3 is added before every test body runs, so any table row may name it.
    void SetUp() override { expression.AddVariant(new xPoint(L"p3", 3, 4, 12)); }

    // Evaluates text against the fixture's variables and wraps the result in xVariantPointer. A
    // failing evaluation reaches the caller as a thrown xExpressionError, which CallingProtocol
    // and show rely on.
    xVariantPointer eval(const std::wstring& text) { return xVariantPointer(expression.Eval(text)); }

    xExpression expression;
};

// Each row pairs an expression with the number it must give, and every result must be an unnamed
// xReal. The last four rows show that max and min are not symmetric on NaN: max(sqrt(-1), 5) gives
// 5, but max(5, sqrt(-1)) gives NaN.
TEST_F(Functions, NumbersFromATable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"sin(M)", 1},           {L"cos(0)", 1},
        {L"abs(-2.5)", 2.5},      {L"sqrt(16)", 4},
        {L"tan(0)", 0},           {L"asin(1)", kPi / 2},
        {L"acos(1)", 0},          {L"atan(1)", kPi / 4},
        {L"floor(2.7)", 2},       {L"ceil(2.1)", 3},
        {L"exp(0)", 1},           {L"log(1)", 0},
        {L"log10(1000)", 3},      {L"Modul(Point(3,4))", 5},
        {L"Modul(1, 7)", 7},      {L"Dot(Point(1,2), Point(3,4))", 11},
        {L"Dot(p3, p3)", 169},
        {L"VectorAngleX(Point(0,0), Point(0,-1))", 270},
        {L"VectorAngleX(Point(0,0), Point(-1,0))", 180},
        {L"VectorAngleX(Point(1,1), Point(2,2))", 45},
        {L"TextAngle(Point(0,0), Point(-10,10), Point(0,10))", 315},
        {L"TextAngle(Point(0,0), Point(-10,10), Point(0,-10))", 315},
        {L"TextAngle(Point(0,0), Point(10,10), Point(0,10))", 45},
        {L"TextAngle(Point(0,0), Point(10,10), Point(10,0))", 45},
        {L"TextAngle(Point(0,0), Point(0,10), Point(5,3))", 90},
        {L"TextAngle(Point(0,0), Point(0,-10), Point(5,3))", 90},
        {L"TextAngle(Point(0,0), Point(-10,-10), Point(2,0))", 45},
        {L"TextAngle(Point(0,0), Point(-10,0), Point(0,5))", 0},
        {L"TextAngle(Point(0,0), Point(10,5), Point(20,10))", 90},  // Q on the line
        {L"Pow(2, 10)", 1024},    {L"asReal(\"2.5\")", 2.5},
        {L"max(1, 1)", 1},        {L"max(1, 2)", 2},
        {L"max(3, 2)", 3},        {L"min(1, 1)", 1},
        {L"min(1, 2)", 1},        {L"min(3, 2)", 2},
        {L"max(sqrt(-1), 5)", 5}, {L"min(sqrt(-1), 5)", 5},
        {L"max(5, sqrt(-1))", nan}, {L"min(5, sqrt(-1))", nan},
    };
    // M is added here, after the fixture's p3 and before the loop, so only this test sees it.
    expression.AddVariant(new xReal(L"M", kPi / 2));
    for (const Case& c : cases) {
        xVariantPointer value = eval(c.text);
        EXPECT_TRUE(value->IsKindOf("xReal")) << c.text;
        EXPECT_TRUE(value->GetName().empty()) << c.text;
        // EXPECT_NEAR always fails when either side is NaN, so rows expecting NaN are checked with
        // isnan instead.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value->toDouble())) << c.text;
        else
            EXPECT_NEAR(value->toDouble(), c.value, 1e-12) << c.text;
    }
    // An exact comparison, unlike the 1e-12 tolerance used in the table, so the angle of a vector
    // along positive x must be exactly 0.
    EXPECT_EQ(eval(L"VectorAngleX(Point(0,0), Point(1,0))")->toDouble(), 0);
}

// Each row names an expression that must give an xPoint, with its expected coordinates. For
// example, ProjectPoint(Point(0,0), Point(10,10), Point(0,10)) drops (0,10) onto the line y = x
// and lands at (5,5).
TEST_F(Functions, PointsFromATable) {
    struct Case {
        const wchar_t* text;
        double x, y, z;
    } cases[] = {
        {L"Point(3, 4)", 3, 4, 0},
        {L"Normalize(p3)", 3.0 / 13, 4.0 / 13, 0},
        {L"ProjectPoint(Point(0,0), Point(10,0), Point(3,5))", 3, 0, 0},
        {L"ProjectPoint(Point(0,0), Point(10,10), Point(0,10))", 5, 5, 0},
        {L"intersection(Point(0,0), Point(10,10), Point(0,10), Point(10,0))", 5, 5, 0},
        {L"intersection(Point(0,1), Point(1,1), Point(3,0), Point(3,5))", 3, 1, 0},
        {L"asPoint(p3)", 3, 4, 0},
        {L"asPoint(\"7,8,9\")", 7, 8, 0},
    };
    for (const Case& c : cases) {
        xVariantPointer value = eval(c.text);
        // Because this is an ASSERT, the first non-point result ends the whole test, not just this
        // row.
        ASSERT_TRUE(value->IsKindOf("xPoint")) << c.text;
        // Converted once, so all three coordinates are compared, z included: asPoint("7,8,9") must
        // give z 0, not 9.
        const xPoint3D p = value->toPoint();
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.text;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.text;
        EXPECT_NEAR(p.z, c.z, 1e-12) << c.text;
    }
}

// asString must give an xString holding the text "12.5". asBool must give an xBool whether it is
// fed a string, an integer, a point or a zero real.
TEST_F(Functions, Conversions) {
    xVariantPointer text = eval(L"asString(12.5)");
    ASSERT_TRUE(text->IsKindOf("xString"));
    EXPECT_EQ(text->toString(), L"12.5");
    // "asBool" is the boolean conversion; the point conversion has a name of its own.
    for (const auto& [expr, expected] : {std::pair{L"asBool(\"false\")", false},
                                         std::pair{L"asBool(1)", true},
                                         std::pair{L"asBool(Point(1,0))", true},
                                         std::pair{L"asBool(0.0)", false}}) {
        xVariantPointer value = eval(expr);
        ASSERT_TRUE(value->IsKindOf("xBool")) << expr;
        EXPECT_EQ(value->toBool(), expected) << expr;
    }
    // asInt cuts toward zero: -2.7 gives -2, not the -3 that floor would give.
    xVariantPointer integer = eval(L"asInt(-2.7)");
    ASSERT_TRUE(integer->IsKindOf("xInt"));
    EXPECT_EQ(integer->toInt(), -2);
}

// A guard that fails leaves the stack untouched and gives no result, which the
// evaluator reports as an error.
TEST_F(Functions, CallingProtocol) {
    // The argument counts do not fit: sin gets one extra, while Point and Dot each get one too
    // few. Every such call must reach the caller as xExpressionError.
    EXPECT_THROW(eval(L"sin(1, 2)"), xExpressionError);
    EXPECT_THROW(eval(L"Point(1)"), xExpressionError);
    EXPECT_THROW(eval(L"Dot(Point(1,2))"), xExpressionError);

    // sin is called directly with a count of 2 on a stack holding two reals. Size and pushes both
    // staying at 2 show that the failed call neither popped nor pushed anything.
    xFunction* sine = FunctionFind(L"sin");
    ASSERT_NE(sine, nullptr);
    xStack stack;
    stack.push(new xReal(L"", 1));
    stack.push(new xReal(L"", 2));
    sine->Call(stack, 2);
    EXPECT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.pushes(), 2u);

    // Functions that check only the stack take its topmost values.
    xFunction* power = FunctionFind(L"Pow");
    ASSERT_NE(power, nullptr);
    // The stack now holds 1, 2, 3 from the bottom. Pow with a count of 3 takes the top two values,
    // 2 and 3, and leaves 2^3 = 8 above the untouched 1, so the size is 2.
    stack.push(new xReal(L"", 3));
    power->Call(stack, 3);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_DOUBLE_EQ(stack.top()->toDouble(), 8);
    stack.pop();
    EXPECT_DOUBLE_EQ(stack.top()->toDouble(), 1);
}

TEST_F(Functions, TextWidthAsksTheBridge) {
    // Until some library exports qbGetTextExtents, TextWidth gives 1 for "abc" at height 5. After
    // the dlopen, RTLD_GLOBAL makes that symbol visible to later lookups, and it stays loaded for
    // the rest of the process.
    if (!dlsym(RTLD_DEFAULT, "qbGetTextExtents")) {
        EXPECT_DOUBLE_EQ(eval(L"TextWidth(\"abc\", 5)")->toDouble(), 1);
    }
    ASSERT_NE(dlopen(QB_TEXT_EXTENTS_LIB, RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    // The stand-in bridge measures height x width factor per character.
    EXPECT_DOUBLE_EQ(eval(L"TextWidth(\"abc\", 5)")->toDouble(), 15);
    // A number argument is measured too: 12 has two characters, and 2 characters at height 2 give
    // 4.
    EXPECT_DOUBLE_EQ(eval(L"TextWidth(12, 2)")->toDouble(), 4);
}

// max, min, Modul, asReal and Pow are worked out on plain numbers when every
// argument is one (and compiled once a text is evaluated again with the same
// values); points, texts and counts their general entry answers otherwise go
// the general way. Every evaluation of a text gives what the first gave, in
// kind and value, through Eval and the number readings alike.
TEST_F(Functions, NumericEntriesGiveWhatTheGeneralEntryGives) {
    // The variables cover every kind the numeric path meets: ints, a real, a NaN real, a bool and
    // a string holding a number. For example, max(2147483647, 1) + 1 must give the real 2147483648
    // rather than wrap as a 32-bit int would.
    expression.AddVariant(new xInt(L"i", 3));
    expression.AddVariant(new xInt(L"j", -4));
    expression.AddVariant(new xReal(L"r", 2.5));
    expression.AddVariant(new xReal(L"nan", std::numeric_limits<double>::quiet_NaN()));
    expression.AddVariant(new xBool(L"yes", true));
    expression.AddVariant(new xString(L"s", L"7"));
    const struct {
        const wchar_t* text;
        const char* expected;  // "<class> <text>" or "error"
    } cases[] = {
        {L"max(i, r)", "xReal 3"},         {L"max(j, i)", "xReal 3"},
        {L"min(i, r)", "xReal 2.5"},       {L"min(i, j) * 2", "xReal -8"},
        {L"max(yes, 0)", "xReal 1"},       {L"max(i, 1) / 2", "xReal 1.5"},
        {L"max(nan, 1)", "xReal 1"},       {L"max(1, nan)", "xReal nan"},
        {L"min(nan, j)", "xReal -4"},      {L"min(i, r) > 2 and max(i, 2) < 4", "xBool true"},
        {L"Modul(j)", "xReal -4"},         {L"Modul(p3)", "xReal 13"},
        {L"asReal(i) / 2", "xReal 1.5"},   {L"asReal(s) + 1", "xReal 8"},
        {L"max(s, 2)", "xReal 7"},         {L"max(p3, 20)", "xReal 20"},
        {L"Pow(i, 2) - 1", "xReal 8"},     {L"max(2147483647, 1) + 1", "xReal 2147483648"},
        // Counts Call answers: too few gives no result, more takes the last.
        {L"max(1)", "error"},              {L"min(i, r, j)", "xReal -4"},
        {L"Modul()", "error"},             {L"asReal(1, 7)", "xReal 7"},
    };
    // Renders a result as its class name plus its text, or as "error" when evaluation throws.
    // Reals go through lexical_cast so the text shows the held double, NaN included.
    auto show = [&](const wchar_t* text) -> std::string {
        try {
            xVariantPointer value = eval(text);
            // A real exactly (nan too), as it is held.
            const std::wstring shown =
                value->IsKindOf("xReal") ? lexical_cast<std::wstring>(value->toDouble()) : value->toString();
            return std::string(value->_ClassName()) + " " + os::to_utf8(shown);
        } catch (const xExpressionError&) {
            return "error";
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(os::to_utf8(c.text));
        // There are four rounds because a text evaluated again may take a compiled path. Every
        // round must match the expected kind and value, and EvalDouble and EvalInt must agree with
        // eval.
        for (int round = 0; round < 4; ++round) {
            EXPECT_EQ(show(c.text), c.expected) << "evaluation " << round + 1;
            // Rows marked "error" must also throw from EvalDouble. The continue skips the
            // comparisons that need a value.
            if (std::string(c.expected) == "error") {
                EXPECT_THROW(expression.EvalDouble(c.text), xExpressionError);
                continue;
            }
            const double number = expression.EvalDouble(c.text);
            const double value = eval(c.text)->toDouble();
            // Two NaNs count as agreement here, since NaN never compares equal to itself.
            EXPECT_TRUE(number == value || (std::isnan(number) && std::isnan(value)));
            EXPECT_EQ(expression.EvalInt(c.text), eval(c.text)->toInt());
        }
    }
}

// GetProperty reads category attributes from the settings only while an entityOutput built on this
// expression exists. Before it is made, and after it is reset, the same call gives a plain
// xVariant.
TEST_F(Functions, GetPropertyReadsTheDrawingSettings) {
    XmlNode settings;
    ASSERT_TRUE(settings.ReadMemory(LR"X(<s drawingScale="100">
        <category name="轴线" layer="轴线" textHeight="5" lineStyle="点划线" lineWidthType="细" pointSize="abc"/>
        <category name="无层" color="3"/>
      </s>)X"));
    EXPECT_TRUE(eval(L"GetProperty(\"轴线\", \"layer\")")->IsKindOf("xVariant"));  // none registered

    auto output = std::make_unique<entityOutput>(expression, settings, nullptr);
    // Numeric attributes come back as xReal, with 0 when the attribute is absent (lineWidthBase)
    // or unparsable (pointSize "abc"). layer comes back as an empty xString even when the category
    // lacks it. The other attributes, the differently cased "Layer" and an unknown category all
    // give xVariant.
    struct Case {
        const wchar_t* text;
        const char* kind;
        const wchar_t* value;
    } cases[] = {
        {L"GetProperty(\"轴线\", \"layer\")", "xString", L"轴线"},
        {L"GetProperty(\"轴线\", \"lineStyle\")", "xString", L"点划线"},
        {L"GetProperty(\"轴线\", \"textHeight\")", "xReal", L"5"},
        {L"GetProperty(\"轴线\", \"lineWidthBase\")", "xReal", L"0"},
        {L"GetProperty(\"轴线\", \"pointSize\")", "xReal", L"0"},
        {L"GetProperty(\"轴线\", \"lineWidthType\")", "xVariant", L""},
        {L"GetProperty(\"轴线\", \"name\")", "xVariant", L""},
        {L"GetProperty(\"无层\", \"layer\")", "xString", L""},
        {L"GetProperty(\"无层\", \"Layer\")", "xVariant", L""},
        {L"GetProperty(\"无层\", \"color\")", "xString", L"3"},
        {L"GetProperty(\"没有\", \"layer\")", "xVariant", L""},
    };
    for (const Case& c : cases) {
        xVariantPointer value = eval(c.text);
        EXPECT_TRUE(value->IsKindOf(c.kind)) << c.text;
        EXPECT_EQ(value->toString(), c.value) << c.text;
    }
    // Destroying the output must end the lookup, so the same call falls back to xVariant again.
    output.reset();
    EXPECT_TRUE(eval(L"GetProperty(\"轴线\", \"layer\")")->IsKindOf("xVariant"));
}

}  // namespace
