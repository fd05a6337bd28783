// What a module run does with values it cannot draw or keep: a statement whose
// number is not finite fails (named, skipped) and the run goes on; a value
// past a bound on its size, or on all values together, or memory running out,
// stops the whole run with a message, the failing statement named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "EntityContainer.h"
#include "Morvask.h"
#include "entityOutput.h"
#include "qbEntities.h"

namespace {

// Parses the markup into one node; a parse failure is recorded by EXPECT_TRUE without stopping the
// test, and the node is returned either way.
XmlNode element(const std::wstring& markup) {
    XmlNode node;
    EXPECT_TRUE(node.ReadMemory(markup)) << "bad markup";
    return node;
}

// A script function standing for an allocation that fails.
class func_exhaust : public xFunction {
public:
    // The script calls this function by the name given here, as "exhaustMemory()" in the
    // MemoryRunsOut case.
    func_exhaust() : xFunction(L"exhaustMemory") {}
    // Ignores the stack and the argument count and throws on every call, so the interpreter meets
    // a real std::bad_alloc from inside an expression.
    void Call(xStack&, int) override { throw std::bad_alloc(); }
};
// Built at namespace scope, so the function exists before any test runs; the object is handed over
// by new and not deleted here.
FunctionAdd g_exhaust(new func_exhaust);

class RunLimits : public ::testing::Test {
protected:
    // Each test gets fresh settings, variables and output; an ASSERT failing here ends the test
    // before its body runs.
    void SetUp() override {
        ASSERT_TRUE(settings.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml"));
        // n and r are zero on purpose: the NonFiniteValues cases divide by them (100/n, 5%n, 1/r)
        // to get values that are not finite.
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xInt(L"n", 0));
        expression.AddVariant(new xReal(L"r", 0));
        // The output keeps the expression and the settings it is built over, so both are declared
        // before it and outlive it.
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
        // The failures are kept statically, across instances; taking them here drops whatever an
        // earlier test left.
        entityOutput::TakeStatementFailures();
    }
    // The output goes first; then the kept failures are drained again, so the next test starts
    // with none.
    void TearDown() override {
        output.reset();
        entityOutput::TakeStatementFailures();
    }

    // Runs a module's statements in order until one terminates; the results.
    std::vector<int> runModule(const std::wstring& statements) {
        // Wrapping the statements in one root makes each statement a child, parsed in document
        // order.
        XmlNode module = element(L"<Output>" + statements + L"</Output>");
        std::vector<int> results;
        for (XmlNode& statement : module.children) {
            // One result code per statement, pushed before the check, so the terminating
            // statement's own code is the last entry.
            results.push_back(output->Parse(statement));
            // Later statements are never parsed; for example, four statements that stop on the
            // third give three results.
            if (results.back() == prTerminate) break;
        }
        return results;
    }
    // Valid only while output lives, that is between SetUp and TearDown.
    EntityContainer& container() { return *output->container; }

    XmlNode settings;
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

// Each statement stands between two good lines; its value is not finite.
struct NonFiniteCase {
    // Used both as the printed parameter and as the generated test name, so it must be a valid
    // gtest name.
    const char* name;
    // The whole statement markup placed between the two good lines.
    const wchar_t* statement;
    const wchar_t* expression;  // the expression named in the failure
};

// Makes gtest print a failing parameter by its name rather than by the raw bytes of the struct.
void PrintTo(const NonFiniteCase& c, std::ostream* out) { *out << c.name; }

class NonFiniteValues : public RunLimits, public ::testing::WithParamInterface<NonFiniteCase> {};

TEST_P(NonFiniteValues, FailTheStatementAndTheRestIsDrawn) {
    const NonFiniteCase& c = GetParam();
    // The good lines end at (1,0) and (0,1), so no coordinate of theirs is above 1; anything
    // larger would have come from the failing statement.
    const std::vector<int> results = runModule(std::wstring(L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\"/>") +
                                               c.statement + L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(0,1)\"/>");
    // Only the middle statement fails; the third is still parsed and drawn.
    EXPECT_EQ(results, (std::vector<int>{prDone, prNotHandled, prDone}));
    EXPECT_EQ(container().size(), 2) << "nothing of the failing statement is drawn";
    for (const qbEntityBase& entity : container()) {
        ASSERT_TRUE(entity.IsKindOf(etLine));
        const auto& line = static_cast<const qbLine&>(entity);
        // Checks that the two entities are the good lines and that neither carries a value of the
        // failing statement.
        EXPECT_LE(std::max(std::abs(line.endPoint.x), std::abs(line.endPoint.y)), 1.0);
    }
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    // Compares up to the first space only, that is the tag: for example "<circle" against
    // "<circle".
    EXPECT_EQ(failures[0].statement.substr(0, failures[0].statement.find(L' ')),
              std::wstring(c.statement).substr(0, std::wstring(c.statement).find(L' ')));
    // Every case here fails with the same message, whatever kind of statement it is.
    EXPECT_EQ(failures[0].message, L"value is not finite");
    // The expression is named by its exact attribute text, so these strings must match the
    // statement markup character for character.
    EXPECT_EQ(failures[0].expression, c.expression);
    // A failing statement is recorded as a failure only and leaves no message in the container.
    EXPECT_TRUE(container().messages.empty()) << "a failing statement does not stop the run";
}

// The lambda turns each case's name into its test name, so names must stay unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Statements, NonFiniteValues,
    ::testing::Values(
        NonFiniteCase{"IntegerQuotientLineEnd", L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(100/n, 0)\"/>",
                      L"Point(100/n, 0)"},
        NonFiniteCase{"IntegerQuotientRadius", L"<circle center=\"Point(0,0)\" radius=\"1/n\"/>", L"1/n"},
        NonFiniteCase{"IntegerRemainderRadius", L"<circle center=\"Point(0,0)\" radius=\"5%n\"/>", L"5%n"},
        NonFiniteCase{"RealQuotientArcAngle",
                      L"<arc center=\"Point(0,0)\" radius=\"1\" startAngle=\"0\" endAngle=\"1/r\"/>", L"1/r"},
        NonFiniteCase{"SquareRootOfANegative", L"<text position=\"Point(sqrt(0-1), 0)\" textString=\"x\"/>",
                      L"Point(sqrt(0-1), 0)"},
        NonFiniteCase{"OverflowRectWidth", L"<rect center=\"Point(0,0)\" width=\"1e308*10\" height=\"1\"/>",
                      L"1e308*10"},
        NonFiniteCase{"RealDeclaration", L"<real name=\"k\" value=\"100/n\"/>", L"100/n"},
        NonFiniteCase{"IntDeclaration", L"<int name=\"k\" value=\"5%n\"/>", L"5%n"},
        NonFiniteCase{"PointDeclaration", L"<point name=\"k\" value=\"Point(1, 1/n)\"/>", L"Point(1, 1/n)"}),
    [](const ::testing::TestParamInfo<NonFiniteCase>& info) { return std::string(info.param.name); });

// Each statement stands between two good lines; a value it would draw is
// beyond what a drawing holds (+-1e30), or the geometry it gives is not
// finite. The container would replace such a value by another (100, 1):
// the statement fails instead, and nothing of it is drawn.
struct UnheldCase {
    // Used as the test name, so it must be unique among the cases.
    const char* name;
    const wchar_t* statement;
    // The exact failure message expected: one of the two constants below, or a "negative:" or "not
    // above 0:" text naming the attribute.
    const wchar_t* message;
};

void PrintTo(const UnheldCase& c, std::ostream* out) { *out << c.name; }

class UnheldValues : public RunLimits, public ::testing::WithParamInterface<UnheldCase> {};

TEST_P(UnheldValues, FailTheStatementAndTheRestIsDrawn) {
    const UnheldCase& c = GetParam();
    const std::vector<int> results = runModule(std::wstring(L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\"/>") +
                                               c.statement + L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(0,1)\"/>");
    // As in the non-finite cases, only the middle statement is not handled.
    EXPECT_EQ(results, (std::vector<int>{prDone, prNotHandled, prDone}));
    // ASSERT rather than EXPECT here, since the loop below reads entities whose count must be
    // right.
    ASSERT_EQ(container().size(), 2) << "nothing of the failing statement is drawn";
    for (const qbEntityBase& entity : container()) {
        ASSERT_TRUE(entity.IsKindOf(etLine));
        const auto& line = static_cast<const qbLine&>(entity);
        EXPECT_LE(std::max(std::abs(line.endPoint.x), std::abs(line.endPoint.y)), 1.0);
    }
    // maxX would grow past 1 if any part of the failing statement had reached the extents.
    EXPECT_LE(container().maxX, 1.0) << "the extents hold the good lines only";
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    // The statement named, by its element name.
    auto element = [](const std::wstring& tag) { return tag.substr(0, tag.find_first_of(L" >")); };
    // Checks only the tag, because the kept statement text need not be the whole markup given.
    EXPECT_EQ(element(failures[0].statement), element(c.statement));
    EXPECT_EQ(failures[0].message, c.message);
    EXPECT_TRUE(container().messages.empty()) << "a failing statement does not stop the run";
}

// Shared by the cases whose value lies past the +-1e30 range of a drawing.
const wchar_t* const kBeyond = L"value beyond the range of a drawing";
// The same text NonFiniteValues expects, used here for geometry that comes out not finite.
const wchar_t* const kNotFinite = L"value is not finite";

// 1e31 is the least value used past the bound, and just above it; three points in a line give no
// circle through them, so that arc's geometry is not finite.
INSTANTIATE_TEST_SUITE_P(
    Statements, UnheldValues,
    ::testing::Values(
        UnheldCase{"LineTo1e50", L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1e50, 0)\"/>", kBeyond},
        UnheldCase{"LineTo1e80", L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1e80, 0)\"/>", kBeyond},
        UnheldCase{"LineFromMinus1e100", L"<line startPoint=\"Point(0,-1e100)\" endPoint=\"Point(0, 0)\"/>", kBeyond},
        UnheldCase{"RectWide1e200", L"<rect center=\"Point(0,0)\" width=\"1e200\" height=\"1\"/>", kBeyond},
        UnheldCase{"CircleRadius1e150", L"<circle center=\"Point(0,0)\" radius=\"1e150\"/>", kBeyond},
        UnheldCase{"ArcRadius1e31", L"<arc center=\"Point(0,0)\" radius=\"1e31\" startAngle=\"0\" endAngle=\"90\"/>",
                   kBeyond},
        UnheldCase{"ArcThroughThreePointsInALine",
                   L"<arc firstPoint=\"Point(0,0)\" secondPoint=\"Point(1,0)\" thirdPoint=\"Point(2,0)\"/>", kNotFinite},
        UnheldCase{"TextAt1e40", L"<text position=\"Point(1e40, 0)\" textString=\"x\"/>", kBeyond},
        UnheldCase{"TextHeight1e31", L"<text position=\"Point(0, 0)\" textString=\"x\" textHeight=\"1e31\"/>", kBeyond},
        UnheldCase{"DimensionTo1e50",
                   L"<dimLen startPoint=\"Point(0,0)\" endPoint=\"Point(1e50,0)\" dimPoint=\"Point(0,-1)\"/>", kBeyond},
        // Every number of every kind counts, not only those the container clamps.
        UnheldCase{"PolylineVertexAt1e31",
                   L"<polyline><vertex position=\"Point(0,0)\"/><vertex position=\"Point(1e31,0)\"/></polyline>", kBeyond},
        UnheldCase{"PolylineVertexAt1e101",
                   L"<polyline><vertex position=\"Point(0,0)\"/><vertex position=\"Point(0,1e101)\"/></polyline>", kBeyond},
        UnheldCase{"PolylineVertexAt1e200",
                   L"<polyline><vertex position=\"Point(1e200,0)\"/><vertex position=\"Point(0,0)\"/></polyline>", kBeyond},
        UnheldCase{"PolylineBulge1e200",
                   L"<polyline><vertex position=\"Point(0,0)\" bulge=\"1e200\"/><vertex position=\"Point(1,0)\"/></polyline>",
                   kBeyond},
        UnheldCase{"PolylineWidth1e200",
                   L"<polyline width=\"1e200\"><vertex position=\"Point(0,0)\"/><vertex position=\"Point(1,0)\"/></polyline>",
                   kBeyond},
        UnheldCase{"PolylineVertexStartWidth1e200",
                   L"<polyline><vertex position=\"Point(0,0)\" startWidth=\"1e200\"/><vertex position=\"Point(1,0)\"/></polyline>",
                   kBeyond},
        UnheldCase{"PolylineElevation1e200",
                   L"<polyline elevation=\"1e200\"><vertex position=\"Point(0,0)\"/><vertex position=\"Point(1,0)\"/></polyline>",
                   kBeyond},
        UnheldCase{"PolylineWidthNegative",
                   L"<polyline width=\"-2\"><vertex position=\"Point(0,0)\"/><vertex position=\"Point(1,0)\"/></polyline>",
                   L"negative: width"},
        UnheldCase{"PolylineVertexEndWidthNegative",
                   L"<polyline><vertex position=\"Point(0,0)\" endWidth=\"-3\"/><vertex position=\"Point(1,0)\"/></polyline>",
                   L"negative: endWidth"},
        UnheldCase{"LeaderVertexAt1e200",
                   L"<dimLead><vertex position=\"Point(0,0)\"/><vertex position=\"Point(1e200,5)\"/></dimLead>", kBeyond},
        UnheldCase{"AngularDimensionCentreAt1e200",
                   L"<dimAng center=\"Point(1e200,0)\" startPoint=\"Point(1,0)\" endPoint=\"Point(0,1)\" "
                   L"dimPoint=\"Point(1,1)\"/>",
                   kBeyond},
        UnheldCase{"LineWidthBase1e200",
                   L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\" lineWidthBase=\"1e200\"/>", kBeyond},
        UnheldCase{"LineStartWidth1e200",
                   L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\" startWidth=\"1e200\"/>", kBeyond},
        UnheldCase{"LineWidthBaseNegative",
                   L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\" lineWidthBase=\"-0.5\"/>",
                   L"negative: lineWidthBase"},
        UnheldCase{"ArcEndWidthNegative",
                   L"<arc center=\"Point(0,0)\" radius=\"1\" startAngle=\"0\" endAngle=\"90\" endWidth=\"-3\"/>",
                   L"negative: endWidth"},
        UnheldCase{"CircleRadiusMinus50", L"<circle center=\"Point(0,0)\" radius=\"-50\"/>", L"not above 0: radius"},
        UnheldCase{"CircleRadiusZero", L"<circle center=\"Point(0,0)\" radius=\"0\"/>", L"not above 0: radius"},
        UnheldCase{"ArcRadiusMinus50",
                   L"<arc center=\"Point(0,0)\" radius=\"-50\" startAngle=\"0\" endAngle=\"90\"/>",
                   L"not above 0: radius"},
        UnheldCase{"TextHeightMinus3p5", L"<text position=\"Point(0,0)\" textString=\"x\" textHeight=\"-3.5\"/>",
                   L"not above 0: textHeight"},
        UnheldCase{"TextWidthFactorNegative",
                   L"<text position=\"Point(0,0)\" textString=\"x\" textWidthFactor=\"-0.7\"/>",
                   L"not above 0: textWidthFactor"},
        UnheldCase{"DimensionTextHeightNegative",
                   L"<dimLen startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\" dimPoint=\"Point(0,-1)\" textHeight=\"-2.5\"/>",
                   L"not above 0: textHeight"},
        UnheldCase{"PointSize1e200", L"<outPoint postion=\"Point(0,0)\" pointSize=\"1e200\"/>", kBeyond},
        UnheldCase{"HatchIslandAt1e200",
                   L"<hatch><boundaryPoint one=\"Point(0,0)\"/><boundaryPoint one=\"Point(1,0)\"/>"
                   L"<boundaryPoint one=\"Point(1,1)\"/><xor><boundaryPoint one=\"Point(1e200,0)\"/>"
                   L"<boundaryPoint one=\"Point(0.5,0.5)\"/><boundaryPoint one=\"Point(0.2,0.5)\"/></xor></hatch>",
                   kBeyond},
        UnheldCase{"HatchIslandTextHeightNegative",
                   L"<hatch><boundaryPoint one=\"Point(0,0)\"/><boundaryPoint one=\"Point(1,0)\"/>"
                   L"<boundaryPoint one=\"Point(1,1)\"/><xorString><text position=\"Point(0.5,0.5)\" textString=\"x\" "
                   L"textHeight=\"-1\"/></xorString></hatch>",
                   L"not above 0: textHeight"}),
    [](const ::testing::TestParamInfo<UnheldCase>& info) { return std::string(info.param.name); });

// Up to 1e30 a value is drawn as given; a width of 0, or an end width of -1
// (not set, the model's default), is one.
TEST_F(RunLimits, ValuesUpTo1e30AreDrawnAsGiven) {
    // 1e30 sits exactly on the bound and is drawn, so the bound includes its end; a width of 0 and
    // a startWidth of -1 pass, while other negative widths fail in UnheldValues.
    const std::vector<int> results = runModule(
        L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1e16, 0)\"/>"
        L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1e30, -1e30)\"/>"
        L"<circle center=\"Point(0,0)\" radius=\"1e30\"/>"
        L"<polyline width=\"0\"><vertex position=\"Point(0,0)\" bulge=\"-1e30\" startWidth=\"-1\" endWidth=\"0\"/>"
        L"<vertex position=\"Point(1e30,0)\"/></polyline>"
        L"<dimLead lineWidthBase=\"0\"><vertex position=\"Point(0,0)\"/><vertex position=\"Point(-1e30,1e30)\"/></dimLead>");
    // All five statements are handled; none fails.
    EXPECT_EQ(results, (std::vector<int>{prDone, prDone, prDone, prDone, prDone}));
    ASSERT_EQ(container().size(), 5);
    // Entities are read in drawing order; only the first three are checked by value.
    auto entity = container().begin();
    EXPECT_EQ(static_cast<const qbLine&>(*entity).endPoint.x, 1e16);
    ++entity;
    // The second line reaches both ends of the range, +1e30 and -1e30, unchanged.
    EXPECT_EQ(static_cast<const qbLine&>(*entity).endPoint.x, 1e30);
    EXPECT_EQ(static_cast<const qbLine&>(*entity).endPoint.y, -1e30);
    ++entity;
    EXPECT_EQ(static_cast<const qbCircle2d&>(*entity).radius, 1e30);
    // Values on the bound leave no failure behind.
    EXPECT_TRUE(entityOutput::TakeStatementFailures().empty());
}

// Past the hundred failing statements kept, every further one is counted,
// each once however often it fails.
TEST_F(RunLimits, FailingStatementsPastTheHundredKeptAreCounted) {
    std::wstring statements;
    // 120 distinct statements, each failing on 1/n; the added number makes every expression text
    // different: "1/n + 0" to "1/n + 119".
    for (int i = 0; i < 120; ++i) statements += L"<real name=\"k\" value=\"1/n + " + std::to_wstring(i) + L"\"/>";
    // Then a loop of 50 passes whose body fails on the same statement ("nosuch") each pass; "&lt;"
    // is the XML escape for "<".
    statements += L"<int name=\"i\" value=\"0\"/><while condition=\"i &lt; 50\"><int name=\"i\" value=\"i + 1\"/>"
                  L"<real name=\"k\" value=\"nosuch\"/></while>";
    runModule(statements);
    // Starts at -1, so the check below shows that the count was written.
    long long leftOut = -1;
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures(&leftOut);
    // Only the first hundred failures are kept, in the order they happened.
    ASSERT_EQ(failures.size(), 100u);
    EXPECT_EQ(failures.front().expression, L"1/n + 0");
    EXPECT_EQ(failures.back().expression, L"1/n + 99");
    // 120 - 100 = 20 from the first kind, plus 1 for the loop statement counted once over 50
    // passes.
    EXPECT_EQ(leftOut, 21) << "twenty more of the first kind and the one failing in the loop";
    // A second take right after returns nothing and writes 0 to the count.
    EXPECT_TRUE(entityOutput::TakeStatementFailures(&leftOut).empty());
    EXPECT_EQ(leftOut, 0) << "taking them empties the count too";
}

// A declaration that failed leaves the variable as it was.
TEST_F(RunLimits, AFailedDeclarationKeepsTheVariable) {
    // The second declaration fails on 1/n, so k must still hold 2 from the first.
    runModule(L"<real name=\"k\" value=\"2\"/><real name=\"k\" value=\"1/n\"/>");
    // Evaluates the variable by name through the same expression the run used.
    xVariantPointer k(expression.Eval(L"k"));
    EXPECT_EQ(k->toDouble(), 2);
}

// A text doubled in an endless loop passes the bound on one text after some
// twenty passes: the run stops there (not after a thousand passes of the
// loop, nor at the statement budget), says so once, names the statement, and
// keeps what was drawn before; later statements of the run do nothing.
TEST_F(RunLimits, ATextDoubledForEverStopsTheRun) {
    // 'ab' has 2 characters; after p passes s has 2^(p+1), so 19 passes give 2^20 = 1048576, the
    // bound itself, and the 20th doubling is the one that stops the run.
    const std::vector<int> results = runModule(
        L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\"/>"
        L"<string name=\"s\" value=\"'ab'\"/>"
        L"<while condition=\"1\"><string name=\"s\" value=\"s + s\"/></while>"
        L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(0,1)\"/>");
    // The first line, the declaration, then the loop that terminates; the last line is never
    // parsed.
    EXPECT_EQ(results, (std::vector<int>{prDone, prDone, prTerminate}));
    // Only the line drawn before the loop is kept.
    EXPECT_EQ(container().size(), 1);
    // The stop message is given once, although it is reached inside the loop.
    EXPECT_EQ(container().messages, std::vector<std::wstring>{interpreter::kMemoryMessage});
    // Shows that the run spent its statement budget when it stopped, so every level it was in
    // stops too.
    EXPECT_LT(container().statementsRun - interpreter::statementBudget(), 2) << "the budget is spent: every level stops";
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    // The statement is named by its opening tag, which ends in ">" rather than "/>".
    EXPECT_EQ(failures[0].statement, L"<string name=\"s\" value=\"s + s\">");
    EXPECT_EQ(failures[0].message, L"text longer than 1048576 characters");
    EXPECT_EQ(failures[0].expression, L"s + s");
    xVariantPointer s(expression.Eval(L"s"));
    // The failed doubling did not assign, so s keeps its 2^20 characters.
    EXPECT_EQ(s->toString().size(), std::size_t{1} << 20) << "the last text within the bound";
}

// Bounds on lists and on all values together, and memory running out, stop
// the run the same way, also from inside a referenced level of loops.
struct StopCase {
    // Used as the test name.
    const char* name;
    // Markup placed between the two good lines.
    const wchar_t* statements;
    // The exact failure message expected.
    const wchar_t* message;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// The bound on all values lowered to 16 MB.
class LoweredBound : public RunLimits {
protected:
    // The base SetUp runs first, so the output exists before the bound is changed.
    void SetUp() override {
        RunLimits::SetUp();
        // Kept to restore in TearDown, since the bound applies beyond this fixture.
        saved_ = value_limits::maxValueBytes();
        // Bytes still held from earlier tests would eat into the 16 MB and move where these runs
        // stop.
        ASSERT_LT(value_limits::valueBytes(), std::size_t{1} << 20) << "values left by other tests";
        // 16u << 20 is 16 MB.
        value_limits::setMaxValueBytes(16u << 20);
    }
    void TearDown() override {
        // Restored before the base TearDown, so later tests see the bound they expect.
        value_limits::setMaxValueBytes(saved_);
        RunLimits::TearDown();
    }
    std::size_t saved_ = 0;
};

class RunStops : public LoweredBound, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RunStops, StopTheRunNamingTheStatement) {
    // Taken after SetUp, so the fixture's own variables are counted in it.
    const std::size_t before = value_limits::valueBytes();
    const std::vector<int> results =
        runModule(std::wstring(L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\"/>") + GetParam().statements +
                  L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(0,1)\"/>");
    // Only the last result is checked; how many statements came before depends on the case.
    EXPECT_EQ(results.back(), prTerminate);
    // Only the first good line is drawn; the second comes after the stop.
    EXPECT_EQ(container().size(), 1);
    // The stop is told last; an inner loop cut at its passes before it (the
    // list grown a thousand at a time) is told too.
    std::vector<std::wstring> messages = container().messages;
    ASSERT_FALSE(messages.empty());
    // The stop message is always last.
    EXPECT_EQ(messages.back(), interpreter::kMemoryMessage);
    messages.pop_back();
    // At most one other message, and only the one for a loop cut at its passes.
    EXPECT_TRUE(messages.empty() || messages == std::vector<std::wstring>{interpreter::kLoopCutMessage});
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, GetParam().message);
    // The failing statement is named, though its text differs case by case.
    EXPECT_FALSE(failures[0].statement.empty());
    // The stop keeps the held bytes within the bound.
    EXPECT_LE(value_limits::valueBytes(), value_limits::maxValueBytes());
    // Clearing the variables releases their values, so the check below can measure what is given
    // back.
    expression.Clear();
    // (The evaluator's kept parses hold their literal texts.)
    EXPECT_LT(value_limits::valueBytes(), before + 1024) << "the values' bytes are given back when they go";
}

// Each case stops from inside nested loops; the name gives the test name.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RunStops,
    ::testing::Values(
        StopCase{"ListGrownForEver",
                 L"<array name=\"a\"/><while condition=\"1\"><while condition=\"1\">"
                 L"<void expression=\"a.add(1)\"/></while></while>",
                 L"list longer than 131072 elements"},
        StopCase{"ManyTextsTogether",
                 L"<string name=\"s\" value=\"'abcdefgh'\"/><int name=\"i\" value=\"0\"/>"
                 L"<while condition=\"i &lt; 17\"><string name=\"s\" value=\"s + s\"/><int name=\"i\" value=\"i + 1\"/></while>"
                 L"<array name=\"a\"/><while condition=\"1\"><void expression=\"a.add(s)\"/></while>",
                 L"values take more than 16 MB"},
        StopCase{"TableRowsForEver",
                 L"<matTable name=\"T\" insertPoint=\"Point(0,0)\"/><matMember name=\"'GZ-1'\"/>"
                 L"<while condition=\"1\"><while condition=\"1\"><matPart name=\"'P'\" spec=\"'-10x200'\" "
                 L"length=\"1000\" weight=\"15.7\" material=\"'Q235'\"/></while></while>",
                 L"values take more than 16 MB"},
        StopCase{"MemoryRunsOut",
                 L"<while condition=\"1\"><if condition=\"1\"><real name=\"x\" value=\"exhaustMemory()\"/></if></while>",
                 L"out of memory"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The texts of the entities drawn count with the values: a run drawing copies
// of a long text stops at the bound, naming the text statement.
TEST_F(LoweredBound, TextsDrawnCountWithTheValues) {
    // 19 doublings of 'ab' give 2^20 characters, within the text bound, so only the drawn copies
    // can pass the 16 MB bound.
    const std::vector<int> results = runModule(
        L"<string name=\"s\" value=\"'ab'\"/><int name=\"i\" value=\"0\"/>"
        L"<while condition=\"i &lt; 19\"><string name=\"s\" value=\"s + s\"/><int name=\"i\" value=\"i + 1\"/></while>"
        L"<while condition=\"1\"><while condition=\"1\"><text position=\"Point(0,0)\" textValue=\"s\"/></while></while>");
    // The endless inner loop draws the text until the bound stops the run.
    EXPECT_EQ(results.back(), prTerminate);
    // At least one copy is drawn before the stop.
    EXPECT_GE(container().size(), 1);
    EXPECT_LE(container().size(), 3) << "4 MB each beside the 4 MB text value";
    // Only the stop message; no loop-cut message comes before it here.
    EXPECT_EQ(container().messages, std::vector<std::wstring>{interpreter::kMemoryMessage});
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    // The text statement is named by its opening tag, not the loops around it.
    EXPECT_EQ(failures[0].statement, L"<text position=\"Point(0,0)\" textValue=\"s\">");
    // The same message as for values in RunStops, since drawn texts count toward that bound.
    EXPECT_EQ(failures[0].message, L"values take more than 16 MB");
}

}  // namespace
