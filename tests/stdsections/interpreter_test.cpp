// The reduced template interpreter: statements, declarations, entities and
// their conversion into section curves.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "TemplateInterpreter.h"
#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"
#include "morvask/xVariant.h"

using quorbel::kPi;

namespace {

// Parses the markup into a node; a parse failure is only a non-fatal expectation, so the test
// still gets the node back and carries on.
XmlNode xml(const std::wstring& markup) {
  XmlNode n;
  EXPECT_TRUE(n.ReadMemory(markup)) << "bad markup";
  return n;
}

// Runs the statements of <s>...</s> at the top level as the dialogs do: every
// statement in order until one terminates.
struct ScriptRun {
  // Holds every variable the statements declare; the interpreter reads and writes it through
  // `output`.
  xExpression context;
  // Declared after `context`, so the context is constructed first, as members are built in
  // declaration order.
  entityOutput output{context};
  // One Parse return code per top-level statement, in order: the cases expect 0 for a statement
  // that runs on, 1 for an unknown statement, a property or a dimension without a dimension point,
  // 2 for a top-level break and 4 for terminate.
  std::vector<int> results;
  explicit ScriptRun(const std::wstring& statements) {
    // Registered before any statement runs, so expressions such as 'M_PI/2' evaluate.
    context.AddVariant(new xReal(L"M_PI", kPi));
    // The wrapper element makes the statements siblings under one root, so they can be walked in
    // order.
    const XmlNode root = xml(L"<s>" + statements + L"</s>");
    for (const XmlNode& s : root.children) {
      results.push_back(output.Parse(s));
      // The code is pushed before the check, so a terminate is the last entry and nothing after it
      // runs: "<int n=1/><terminate/><int n=2/>" leaves n at 1 and results {0, 4}.
      if (results.back() == 4) break;
    }
  }
  // Evaluates any expression in the shared context, not just a plain name, so members such as
  // "p.y" work.
  double number(const wchar_t* name) { return xVariantPointer(context.Eval(name))->toDouble(); }
  // The pointers are borrowed from the container; they stay valid only while this run is alive.
  std::vector<const qbEntity*> entities() {
    std::vector<const qbEntity*> out;
    for (const auto& e : output.container()) out.push_back(e.get());
    return out;
  }
};

}  // namespace

// `results` lists the expected code of each top-level statement; a while or if counts as one
// statement, whatever it runs inside.
struct FlowCase {
  const char* name;
  const wchar_t* statements;
  double expectedN;
  std::vector<int> results;
};
// Prints the case by its name in failure messages.
inline void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class ControlFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(ControlFlow, LeavesTheCounterAndResults) {
  ScriptRun run(GetParam().statements);
  EXPECT_EQ(run.number(L"n"), GetParam().expectedN);
  EXPECT_EQ(run.results, GetParam().results);
}

// Traces: the endless while stops with n = 1000. The break leaves n = 7 when the condition still
// allows 50. The continue skips the even i of 1 to 10, leaving n = 5. A top-level break returns 2
// but the script goes on to n = 2. Else is accepted as "Else" and as "else". In the unknown case
// <text/> returns 1 and <msg/> returns 0.
INSTANTIATE_TEST_SUITE_P(
    Statements, ControlFlow,
    ::testing::Values(
        FlowCase{"EndlessWhileStopsAfterAThousandPasses",
                 L"<int name='n' value='0'/><while condition='1'><int name='n' value='n+1'/></while>", 1000, {0, 0}},
        FlowCase{"BreakInsideIfEndsTheWhile",
                 L"<int name='n' value='0'/><while condition='n &lt; 50'><int name='n' value='n+1'/>"
                 L"<if condition='n == 7'><break/></if></while>",
                 7, {0, 0}},
        FlowCase{"ContinueEndsOnlyThePass",
                 L"<int name='n' value='0'/><int name='i' value='0'/><while condition='i &lt; 10'>"
                 L"<int name='i' value='i+1'/><if condition='i % 2 == 0'><continue/></if><int name='n' value='n+1'/></while>",
                 5, {0, 0, 0}},
        FlowCase{"BreakAtTheTopIsIgnored", L"<int name='n' value='1'/><break/><int name='n' value='2'/>", 2, {0, 2, 0}},
        FlowCase{"TerminateStopsTheScript", L"<int name='n' value='1'/><terminate/><int name='n' value='2'/>", 1, {0, 4}},
        FlowCase{"FalseIfRunsTheChildrenOfElse",
                 L"<int name='n' value='0'/><if condition='n &gt; 0'><int name='n' value='5'/>"
                 L"<Else><int name='n' value='9'/></Else></if>",
                 9, {0, 0}},
        FlowCase{"TrueIfSkipsElse",
                 L"<int name='n' value='1'/><if condition='n &gt; 0'><int name='n' value='5'/>"
                 L"<else><int name='n' value='9'/></else></if>",
                 5, {0, 0}},
        FlowCase{"LaterDeclarationWins", L"<real name='n' value='1.5'/><real name='n' value='2.5'/>", 2.5, {0, 0}},
        FlowCase{"UnknownStatementGoesOn", L"<int name='n' value='3'/><text/><msg/>", 3, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each coordinate of valueString is an expression, so '4*2' gives y = 8. A bool of 2 reads back as
// 1. The property's value is evaluated as 3 + 8 = 11.
TEST(TemplateInterpreter, DeclaresPointsBoolsAndProperties) {
  ScriptRun run(L"<point name='p' valueString='3, 4*2'/><bool name='b' value='2'/>"
          L"<property name='G' caption='重量' desc='每米' value='p.x + p.y'/>");
  EXPECT_EQ(run.number(L"p.y"), 8);
  EXPECT_EQ(run.number(L"b"), 1);
  ASSERT_EQ(run.output.properties().size(), 1u);
  EXPECT_EQ(run.output.properties()[0].caption, L"重量");
  EXPECT_EQ(run.output.properties()[0].value, 11);
  EXPECT_EQ(run.results.back(), 1);
}

// Only the second dimLen, which has a dimPoint, makes an entity; 'rotatedY' maps to dimType 2 and
// 'DEC_3' to 3 decimals.
TEST(TemplateInterpreter, DimensionWithoutDimensionPointMakesNothing) {
  ScriptRun run(L"<point name='a' valueString='0,0'/><dimLen startPoint='a' endPoint='a'/>"
          L"<dimLen startPoint='a' endPoint='a' dimPoint='a' dimType='rotatedY' dimDec='DEC_3'/>");
  EXPECT_EQ(run.results, (std::vector<int>{0, 1, 0}));
  ASSERT_EQ(run.entities().size(), 1u);
  const auto* d = static_cast<const qbDimLength*>(run.entities()[0]);
  EXPECT_EQ(d->dimType, 2);
  EXPECT_EQ(d->decimals, 3);
}

// With z = 0, z/z is not a number; the line's end is drawn at x = 1 instead.
TEST(TemplateInterpreter, NotANumberIsDrawnAtOne) {
  ScriptRun run(L"<real name='z' value='0.0'/><point name='p' valueString='0,0'/>"
          L"<point name='q' valueString='z/z, 5'/><line startPoint='p' endPoint='q'/>");
  ASSERT_EQ(run.entities().size(), 1u);
  EXPECT_EQ(static_cast<const qbLine*>(run.entities()[0])->end.x, 1);
}

struct ArcCase {
  const char* name;
  const wchar_t* arc;
  double midX, midY;  // a point the arc must pass through
  // The expected endAngle - startAngle, in radians.
  double sweep;
};
// Prints the case by its name in failure messages.
inline void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class ArcForms : public ::testing::TestWithParam<ArcCase> {};

// The named points: c is the centre; s, e and w lie on the radius-10 circle at angles 0, π/2 and
// π; far lies inside the circle in the opposite quadrant; up and down lie beyond it on the y axis.
TEST_P(ArcForms, FitsTheArcThroughItsPoints) {
  ScriptRun run(std::wstring(L"<point name='c' valueString='0,0'/><point name='s' valueString='10,0'/>"
                       L"<point name='e' valueString='0,10'/><point name='w' valueString='-10,0'/>"
                       L"<point name='far' valueString='-5,-5'/><point name='up' valueString='0,20'/>"
                       L"<point name='down' valueString='0,-20'/>") +
          GetParam().arc);
  ASSERT_EQ(run.entities().size(), 1u);
  const auto* a = static_cast<const qbArc2d*>(run.entities()[0]);
  EXPECT_NEAR(a->radius, 10, 1e-9);
  EXPECT_NEAR(std::hypot(a->center.x, a->center.y), 0, 1e-9);
  EXPECT_NEAR(a->endAngle - a->startAngle, GetParam().sweep, 1e-9);
  // The middle point's angle is raised by whole turns until it is not below the start, then it
  // must lie below the end. For CentreAndAngles, (7, 7) gives π/4, which is between 0 and π/2.
  double m = std::atan2(GetParam().midY, GetParam().midX);
  while (m < a->startAngle) m += 2 * kPi;
  EXPECT_LT(m, a->endAngle);
}

// An arc from a centre and two points is minor (sweep π/2) unless arcType='major' is given or
// refPoint (-5, -5) lies on the far side; both of these give 3π/2.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArcForms,
    ::testing::Values(
        ArcCase{"CentreAndAngles", L"<arc center='c' radius='10' startAngle='0' endAngle='M_PI/2'/>", 7, 7, kPi / 2},
        ArcCase{"MinorByDefault", L"<arc center='c' startPoint='s' endPoint='e'/>", 7, 7, kPi / 2},
        ArcCase{"Major", L"<arc center='c' startPoint='s' endPoint='e' arcType='major'/>", -7, -7, 1.5 * kPi},
        ArcCase{"ReferenceOnTheFarSideGivesTheMajorArc",
                L"<arc center='c' startPoint='s' endPoint='e' refPoint='far'/>", -7, -7, 1.5 * kPi},
        // Two opposite points: a true half circle through the middle point
        // on the side of the reference (or counterclockwise from the start).
        ArcCase{"HalfCircleTowardsTheReference", L"<arc center='c' startPoint='s' endPoint='w' refPoint='down'/>", 0,
                -10, kPi},
        ArcCase{"HalfCircleUpByDefault", L"<arc center='c' startPoint='s' endPoint='w'/>", 0, 10, kPi}),
    [](const auto& info) { return std::string(info.param.name); });

// b lies at 45 degrees on the radius-10 circle through a and c, so the fitted arc runs from 0 to
// π/2.
TEST(TemplateInterpreter, ThreePointArcIsFittedWhenPushed) {
  ScriptRun run(L"<point name='a' valueString='10,0'/><point name='b' valueString='7.0710678118654755,7.0710678118654755'/>"
          L"<point name='c' valueString='0,10'/><arc firstPoint='a' secondPoint='b' thirdPoint='c'/>");
  const auto* arc = static_cast<const qbArc2d*>(run.entities()[0]);
  EXPECT_NEAR(arc->startAngle, 0, 1e-9);
  EXPECT_NEAR(arc->endAngle, kPi / 2, 1e-9);
}

// The end angle 0 lies below the start π/2, so the extents follow the sweep from π/2 around to a
// full turn.
TEST(TemplateInterpreter, ExtentsSweepAnArcWhoseEndIsBelowItsStart) {
  ScriptRun run(L"<point name='c' valueString='0,0'/><arc center='c' radius='1' startAngle='M_PI/2' endAngle='0'/>");
  const LightEntityContainer& box = run.output.container();
  // Eleven points over three quarters of a turn reach far into x < 0, y < 0.
  EXPECT_LT(box.minX, -0.95);
  EXPECT_LT(box.minY, -0.95);
  EXPECT_NEAR(box.maxY, 1, 1e-9);
}

TEST(TemplateInterpreter, CurvesAreTurnedMovedAndFlagged) {
  ScriptRun run(L"<point name='a' valueString='10,0'/><point name='b' valueString='10,5'/>"
          L"<line startPoint='a' endPoint='b' inverse=' Yes '/>"
          L"<arc center='a' radius='2' startAngle='0' endAngle='1'/><circle center='b' radius='3'/>"
          L"<dimLen startPoint='a' endPoint='b' dimPoint='b'/>");
  // Turns by 90 degrees and moves by (1, 2): the line start (10, 0) turns to (0, 10) and moves to
  // (1, 12). The dimension yields no curve, so four entities become three curves.
  const quorbel::CurveList curves = entitiesToCurves(run.output.container(), 90, 1, 2);
  ASSERT_EQ(curves.size(), 3u);
  const auto& line = static_cast<const quorbel::section_line&>(*curves[0]);
  // inverse=' Yes ', with spaces around it, still reverses the line.
  EXPECT_FALSE(line.forward);
  EXPECT_NEAR(line.start.x, 1, 1e-9);
  EXPECT_NEAR(line.start.y, 12, 1e-9);
  const auto& arc = static_cast<const quorbel::section_arc&>(*curves[1]);
  EXPECT_TRUE(arc.forward);
  // The arc's start angle 0 is turned by 90 degrees to π/2.
  EXPECT_NEAR(arc.start_angle, kPi / 2, 1e-9);
  EXPECT_STREQ(curves[2]->type_name(), "section_circle");
}

TEST(TemplateInterpreter, EvaluatorErrorsPassToTheCaller) {
  xExpression context;
  entityOutput output(context);
  // The unknown point name makes the evaluator throw, and Parse does not catch it.
  EXPECT_THROW(output.Parse(xml(L"<line startPoint='nowhere' endPoint='0'/>")), std::exception);
}
