// The statements of the section-definition script.
#include <gtest/gtest.h>

#include <cwchar>

#include "GePolyRegion.h"
#include "GeXmlRegion.h"
#include "SectionDrawing.h"
#include "SectionScript.h"
#include "SectionTestSupport.h"
#include "SectionVariant.h"
#include "morvask/xExpression.h"

namespace {

// Member lookups take the name as a range of one text.
[[maybe_unused]] xVariant* memberData(xVariant& value, const wchar_t* name) {
    // MemberData takes the name as a begin/end pair, and wcslen supplies the end.
    return value.MemberData(name, name + std::wcslen(name));
}
[[maybe_unused]] void memberFunc(xVariant& value, const wchar_t* name, xStack& stack, int count) {
    value.MemberFunc(name, name + std::wcslen(name), stack, count);
}

// Each test gets a fresh expression, region and drawing, and context is declared after them so it
// binds already-built objects.
class SectionScript : public ::testing::Test {
protected:
    // In these tests parseSectionStatement returns 0 for a completed statement and 1 for a skipped
    // or failed one; continue passes up 3 and terminate passes up 4.
    int run(const std::wstring& markup)
    {
        XmlNode statement = parseXml(markup);
        return parseSectionStatement(context, statement);
    }
    void runList(const std::wstring& markup)
    {
        XmlNode list = parseXml(markup);
        runSectionStatements(context, list);
    }
    // A missing name reads as -1, so checks for absence use expression.Find directly instead.
    double value(const wchar_t* name)
    {
        xVariant* v = expression.Find(name);
        return v ? v->toDouble() : -1;
    }

    xExpression expression;
    GeXmlRegion region;
    SectionDrawing drawing;
    SectionScriptContext context{expression, &region, &drawing};
};

TEST_F(SectionScript, BreakOutsideALoopIsIgnoredTerminateEndsTheList)
{
    // The break outside a loop is dropped and b is still declared, but terminate ends the list
    // before c.
    runList(L"<composition><real name='a' value='1'/><break/><real name='b' value='2'/>"
            L"<terminate/><real name='c' value='3'/></composition>");
    EXPECT_EQ(value(L"a"), 1);
    EXPECT_EQ(value(L"b"), 2);
    EXPECT_EQ(expression.Find(L"c"), nullptr);
}

TEST_F(SectionScript, BreakAndContinueInsideIfsOfAWhile)
{
    run(L"<int name='i' value='0'/>");
    run(L"<int name='odd' value='0'/>");
    // The while consumes the break and returns 0; i runs 1 to 7, and continue skips the count for
    // each even i.
    EXPECT_EQ(run(L"<while condition='i &lt; 100'>"
                  L"  <int name='i' value='i + 1'/>"
                  L"  <if condition='i == 7'><break/></if>"
                  L"  <if condition='i % 2 == 0'><continue/></if>"
                  L"  <int name='odd' value='odd + 1'/>"
                  L"</while>"),
              0);
    EXPECT_EQ(value(L"i"), 7);
    EXPECT_EQ(value(L"odd"), 3);  // 1, 3, 5: the break at 7 comes before the count
}

TEST_F(SectionScript, WhileStopsAfterAThousandPassesTerminatePassesUp)
{
    run(L"<int name='n' value='0'/>");
    // An always-true condition stops after 1000 passes without an error and returns 0.
    EXPECT_EQ(run(L"<while condition='1'><int name='n' value='n + 1'/></while>"), 0);
    EXPECT_EQ(value(L"n"), 1000);
    // Terminate ends the loop after its first pass (n goes from 1000 to 1001) and is passed up as
    // 4.
    EXPECT_EQ(run(L"<while condition='1'><int name='n' value='n + 1'/><terminate/></while>"), 4);
    EXPECT_EQ(value(L"n"), 1001);
}

TEST_F(SectionScript, FailedIfRunsEveryElseBranchInOrder)
{
    run(L"<int name='n' value='1'/>");
    // A false condition runs every else child in order, whatever the case of its tag: n goes from
    // 1 to 10, then to 12.
    EXPECT_EQ(run(L"<if condition='0'><int name='n' value='100'/>"
                  L"<else><int name='n' value='n * 10'/></else>"
                  L"<Else><int name='n' value='n + 2'/></Else></if>"),
              0);
    EXPECT_EQ(value(L"n"), 12);
    // A true condition skips the ELSE child, but the continue after it still runs and is passed up
    // as 3.
    EXPECT_EQ(run(L"<if condition='1'><int name='n' value='5'/><ELSE><int name='n' value='6'/></ELSE>"
                  L"<continue/></if>"),
              3);
    EXPECT_EQ(value(L"n"), 5);
}

TEST_F(SectionScript, Declarations)
{
    // Each comma-separated part is evaluated, so 1+1,3 gives (2,3); a single value sets x and
    // leaves y at 0.
    run(L"<point name='p' valueString='1+1,3'/>");
    run(L"<point name='q' valueString='5'/>");
    // An empty valueString, an empty name or a missing value declares nothing, as the checks below
    // show.
    run(L"<point name='none' valueString=''/>");
    // Declaring an int from 2.7 stores 2, and declaring a bool from 3 still gives an xBool.
    run(L"<int name='i' value='2.7'/>");
    run(L"<bool name='b' value='3'/>");
    run(L"<real name='rp' value='p * 2'/>");
    run(L"<string name='s' value='\"a\" + 1'/>");
    run(L"<array name='arr'/>");
    run(L"<real name='' value='1'/>");
    run(L"<real name='empty'/>");

    const xPoint3D p = expression.Find(L"p")->toPoint();
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(expression.Find(L"q")->toPoint().x, 5);
    EXPECT_EQ(expression.Find(L"q")->toPoint().y, 0);
    EXPECT_EQ(expression.Find(L"none"), nullptr);
    EXPECT_TRUE(expression.Find(L"i")->IsKindOf("xInt"));
    EXPECT_EQ(value(L"i"), 2);
    EXPECT_TRUE(expression.Find(L"b")->IsKindOf("xBool"));
    EXPECT_TRUE(expression.Find(L"rp")->IsKindOf("xPoint"));  // keeps the value's class
    EXPECT_EQ(expression.Find(L"rp")->GetName(), L"rp");
    EXPECT_EQ(expression.Find(L"s")->toString(), L"a1");
    EXPECT_TRUE(expression.Find(L"arr")->IsKindOf("xArray"));
    EXPECT_EQ(expression.Find(L"empty"), nullptr);
}

TEST_F(SectionScript, SectionDeclarationEvaluatesItsChildren)
{
    run(L"<real name='hh' value='200'/>");
    // Each child's text is evaluated as an expression: h reads hh, so it becomes 200, and the
    // empty w becomes 0.
    EXPECT_EQ(run(L"<section name='s' type='矩形截面'><h>hh</h><w></w></section>"), 0);
    auto* s = dynamic_cast<SectionVariant*>(expression.Find(L"s"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->region, nullptr);
    // memberData returns a fresh variant, and xVariantPointer takes hold of it.
    xVariantPointer h(memberData(*s, L"h"));
    xVariantPointer w(memberData(*s, L"w"));
    EXPECT_EQ(h->toDouble(), 200);
    EXPECT_EQ(w->toDouble(), 0);
    // Without children or without a type nothing is declared.
    run(L"<section name='t' type='矩形截面'/>");
    run(L"<section name='u'><h>1</h></section>");
    EXPECT_EQ(expression.Find(L"t"), nullptr);
    EXPECT_EQ(expression.Find(L"u"), nullptr);
}

TEST_F(SectionScript, CornerPointPieces)
{
    run(L"<point name='a' valueString='0,0'/>");
    run(L"<point name='b' valueString='10,0'/>");
    run(L"<point name='c' valueString='0,10'/>");
    // Two points are too few, and a value that is not a point fails the statement too; neither
    // adds a piece.
    EXPECT_EQ(run(L"<subSec><point value='a'/><point value='b'/></subSec>"), 1);
    EXPECT_EQ(run(L"<subSec><point value='a'/><point value='b'/><point value='3'/></subSec>"), 1);
    EXPECT_TRUE(region.subRegions.empty());
    // Children other than point are skipped, and so is a point with an empty value, which leaves
    // the three points a, b and c.
    EXPECT_EQ(run(L"<subSec isCCW='false'><point value='a'/><note/><point value=''/>"
                  L"<point value='b'/><point value='c'/></subSec>"),
              0);
    ASSERT_EQ(region.subRegions.size(), 1u);
    auto* piece = dynamic_cast<GePolyRegion*>(region.subRegions[0].get());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->vertices.size(), 3u);
    EXPECT_FALSE(piece->isCCW);
}

TEST_F(SectionScript, PieceFromASectionValue)
{
    run(L"<section name='s' type='矩形截面'><w>80</w><h>120</h></section>");
    run(L"<point name='base' valueString='10,20'/>");
    run(L"<real name='n' value='5'/>");
    // from must name a section value; a plain number fails with 1.
    EXPECT_EQ(run(L"<subSec from='n'/>"), 1);
    EXPECT_EQ(run(L"<subSec from='s' basePoint='base' angle='M'/>"), 1);  // unknown name: skipped
    // isCCW='no' reads as false, and the piece keeps the section's region class but is not built
    // yet.
    EXPECT_EQ(run(L"<subSec from='s' basePoint='base' angle='0.5' isCCW='no'/>"), 0);
    ASSERT_EQ(region.subRegions.size(), 1u);
    const GeRegion& piece = *region.subRegions[0];
    EXPECT_EQ(piece.GetClassName(), "GeRectRegion");
    EXPECT_EQ(piece.basePoint.x, 10);
    EXPECT_EQ(piece.basePoint.y, 20);
    EXPECT_EQ(piece.angle, 0.5);
    EXPECT_FALSE(piece.isCCW);
    EXPECT_FALSE(piece.built);

    GeXmlRegion* none = nullptr;
    // With no region to add to, even a valid subSec returns 1.
    SectionScriptContext noRegion{expression, none, nullptr};
    XmlNode statement = parseXml(L"<subSec from='s'/>");
    EXPECT_EQ(parseSectionStatement(noRegion, statement), 1);
}

TEST_F(SectionScript, DrawingStatementsNeedADrawing)
{
    // A point name that cannot be resolved, or an empty one, makes each drawing statement fail
    // with 1 and add no entity.
    EXPECT_EQ(run(L"<line startPoint='Point' endPoint=''/>"), 1);  // unknown name: skipped
    EXPECT_EQ(run(L"<text textString=''/>"), 1);
    EXPECT_EQ(run(L"<dimLen startPoint='' endPoint=''/>"), 1);
    run(L"<point name='a' valueString='0,0'/>");
    run(L"<point name='b' valueString='30,40'/>");
    EXPECT_EQ(run(L"<line startPoint='a' endPoint='b'/>"), 0);
    EXPECT_EQ(run(L"<text textString='T' position='b'/>"), 0);
    EXPECT_EQ(run(L"<dimLen startPoint='a' endPoint='b' dimPoint='b' drawingScale='2'/>"), 0);
    ASSERT_EQ(drawing.entities.size(), 3u);
    // The dimension is the third entity added; it is drawn green, and its blockScale comes from
    // drawingScale, while the line keeps the default 100.
    const auto& dim = static_cast<const qbDimLength&>(*drawing.entities[2]);
    EXPECT_EQ(dim.color.green, 255);
    EXPECT_EQ(dim.color.red, 0);
    EXPECT_EQ(dim.blockScale, 2);
    EXPECT_EQ(static_cast<const qbEntity&>(*drawing.entities[0]).blockScale, 100);

    // The same line with a region but no drawing fails, and the drawing keeps its three entities.
    SectionScriptContext attached{expression, &region, nullptr};
    XmlNode line = parseXml(L"<line startPoint='a' endPoint='b'/>");
    EXPECT_EQ(parseSectionStatement(attached, line), 1);
    EXPECT_EQ(drawing.entities.size(), 3u);
}

TEST_F(SectionScript, VoidAndUnknownStatements)
{
    run(L"<array name='arr'/>");
    // void evaluates its expression only for the side effect, here adding one element to arr.
    EXPECT_EQ(run(L"<void expression='arr.add(5)'/>"), 0);
    EXPECT_EQ(run(L"<void/>"), 1);
    EXPECT_EQ(run(L"<loop/>"), 1);
    // Tag names are matched by case here, so If is unknown even though else is accepted in any
    // case.
    EXPECT_EQ(run(L"<If condition='1'/>"), 1);
    xVariantPointer length(expression.Eval(L"arr.length"));
    EXPECT_EQ(length->toInt(), 1);
}

TEST_F(SectionScript, AFailingStatementIsSkippedAndTheListGoesOn)
{
    // a has a syntax error and b an unknown name; the if skips its body on a failed condition, and
    // in the while d fails but the break after it still ends the loop.
    runList(L"<composition><real name='a' value='1 +'/><real name='b' value='nosuch * 2'/>"
            L"<if condition='nosuch'><real name='c' value='3'/></if>"
            L"<while condition='1'><real name='d' value='unknown'/><break/></while>"
            L"<real name='e' value='5'/></composition>");
    EXPECT_EQ(expression.Find(L"a"), nullptr);
    EXPECT_EQ(expression.Find(L"b"), nullptr);
    EXPECT_EQ(expression.Find(L"c"), nullptr);
    EXPECT_EQ(expression.Find(L"d"), nullptr);
    EXPECT_EQ(value(L"e"), 5);
}

}  // namespace
