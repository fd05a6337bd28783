// Entity statement converters: categories from the shipped drawing settings,
// the statements' own overrides, and the cases where no entity is made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EntityConverters.h"
#include "Morvask.h"
#include "qbEntities.h"

namespace {

// Parses the markup into a node; a parse failure is only recorded by EXPECT_TRUE, so the test goes
// on with whatever node came back.
XmlNode element(const std::wstring& markup) {
    XmlNode node;
    EXPECT_TRUE(node.ReadMemory(markup)) << "bad markup";
    return node;
}

// Every test gets the shipped drawing settings as the categories that propName looks up, plus an
// evaluator holding the variables the markup's expressions name.
class Converters : public ::testing::Test {
protected:
    void SetUp() override {
        // The wide empty literal makes the whole concatenated path wide; ASSERT stops SetUp, so no
        // test runs against missing settings.
        ASSERT_TRUE(settings.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml"));
        // These values come back in the expectations: drawingScale 50 is the entities'
        // drawingScale, and x = 12.5 gives results such as endPoint 12.5, 2*x = 25 and x/2 = 6.25.
        expression.AddVariant(new xReal(L"drawingScale", 50));
        expression.AddVariant(new xReal(L"blockScale", 2));
        expression.AddVariant(new xReal(L"M_PI", M_PI));
        expression.AddVariant(new xReal(L"x", 12.5));
    }

    // Entity is deduced from the converter's return type. A converter returns null when it makes
    // no entity, so the unique_ptr tests false in EXPECT_FALSE and owns and deletes any entity
    // that was made.
    template <class Entity>
    std::unique_ptr<Entity> convert(Entity* (*converter)(XmlNode&, xExpression&, XmlNode&),
                                    const std::wstring& markup) {
        XmlNode definition = element(markup);
        return std::unique_ptr<Entity>(converter(definition, expression, settings));
    }

    XmlNode settings;
    xExpression expression;
};

// Near rather than exact, because arc middles are computed (10/√2 and the like).
void expectPoint(const GeVecPt3D& p, double x, double y, double z = 0) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// The category 节点板 in the settings supplies layer, colour index 5, style 1 and width; nothing on
// the statement sets these.
TEST_F(Converters, LineTakesLayerColourStyleAndWidthOfItsCategory) {
    auto line = convert(toLine, LR"X(<line startPoint="Point(1,2)" endPoint="Point(x,4)" propName="节点板"/>)X");
    ASSERT_TRUE(line);
    expectPoint(line->startPoint, 1, 2);
    expectPoint(line->endPoint, 12.5, 4);
    EXPECT_EQ(line->layer, L"节点板");
    EXPECT_EQ(line->color.GetIndex(), 5);
    EXPECT_EQ(line->curveStyle, 1);
    EXPECT_DOUBLE_EQ(line->width, 0.25);  // 0.5, 中粗
    EXPECT_DOUBLE_EQ(line->drawingScale, 50);
    EXPECT_DOUBLE_EQ(line->blockScale, 2);
    // -1 is what a line gets when no startWidth is given.
    EXPECT_DOUBLE_EQ(line->startWidth, -1);
}

// Categories are looked up among settings.children by name, so a node appended there matches
// propName "p". Width is base times class factor: 0.6 × 0.5 (中粗) = 0.3, and 0.6 × 0.125 (细) =
// 0.075.
TEST_F(Converters, DefinitionWidthClassMultipliesTheCategoryWidth) {
    XmlNode preset = element(LR"X(<category name="p" lineStyle="虚线" lineWidthBase="0.6" lineWidthType="中粗"/>)X");
    settings.children.push_back(preset);
    auto line = convert(toLine, LR"X(<line propName="p"/>)X");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->curveStyle, 2);
    EXPECT_DOUBLE_EQ(line->width, 0.3);
    line = convert(toLine, LR"X(<line propName="p" lineWidthType="细"/>)X");
    EXPECT_DOUBLE_EQ(line->width, 0.075);
    // A lineWidthBase on the statement gives the width as is: 2*x = 25, with no class factor
    // applied, while lineStyle 双点划线 maps to 4.
    line = convert(toLine, LR"X(<line propName="p" lineWidthBase="2*x" lineStyle="双点划线" startWidth="1" endWidth="x"/>)X");
    EXPECT_DOUBLE_EQ(line->width, 25);
    EXPECT_EQ(line->curveStyle, 4);
    EXPECT_DOUBLE_EQ(line->startWidth, 1);
    EXPECT_DOUBLE_EQ(line->endWidth, 12.5);
}

// Layer and colour on the statement count only when a category matched. A missing propName and an
// unknown one both leave layer empty and index -1, while lineStyle still applies (点划线 is 3).
TEST_F(Converters, WithoutACategoryOnlyTheLineAttributesApply) {
    for (const wchar_t* markup :
         {LR"X(<line layer="L1" color="3" lineStyle="点划线"/>)X",
          LR"X(<line propName="没有这个" layer="L1" color="3" lineStyle="点划线"/>)X"}) {
        auto line = convert(toLine, markup);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->layer, L"");
        EXPECT_EQ(line->color.GetIndex(), -1);
        EXPECT_EQ(line->curveStyle, 3);
    }
    auto plain = convert(toLine, LR"X(<line/>)X");
    EXPECT_EQ(plain->curveStyle, 1);  // the curve default, not "by layer"
    settings.children.push_back(element(LR"X(<category name="bare"/>)X"));
    auto bare = convert(toLine, LR"X(<line propName="bare"/>)X");
    EXPECT_EQ(bare->curveStyle, 0);  // a matched category without lineStyle: by layer
    EXPECT_DOUBLE_EQ(bare->width, 0);
}

// A single number sets the colour index. A list of two to four numbers sets only the bytes:
// missing components become 0 (blue in "1,2") and a missing alpha becomes 255, while the index 4
// of category 构件轮廓 stays.
TEST_F(Converters, ColourTexts) {
    struct Case {
        const wchar_t* color;
        int index;
        int r, g, b, a;
    } cases[] = {
        {L"7", 7, 0, 0, 0, 255},
        {L"255,0,0", 4, 255, 0, 0, 255},  // bytes only: the category's index stays
        {L"255,0,0,128", 4, 255, 0, 0, 128},
        {L"1,2", 4, 1, 2, 0, 255},
    };
    for (const Case& c : cases) {
        // The colour text is spliced into the markup, so each case is one circle statement.
        std::wstring markup = L"<circle propName=\"构件轮廓\" color=\"" + std::wstring(c.color) + L"\"/>";
        auto circle = convert(toCircle, markup);
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->color.GetIndex(), c.index) << c.color;
        EXPECT_EQ(circle->color.r, c.r) << c.color;
        EXPECT_EQ(circle->color.g, c.g) << c.color;
        EXPECT_EQ(circle->color.b, c.b) << c.color;
        EXPECT_EQ(circle->color.a, c.a) << c.color;
        EXPECT_EQ(circle->layer, L"钢构件");
    }
}

// The evaluator then yields 0 for blockScale (with the earlier variant it would give 2), and the
// converter turns that 0 into 1; the radius x/2 is 6.25.
TEST_F(Converters, ScalesComeFromTheEvaluator) {
    expression.AddVariant(new xInt(L"blockScale", 0));
    auto circle = convert(toCircle, LR"X(<circle center="Point(1,1)" radius="x/2"/>)X");
    ASSERT_TRUE(circle);
    EXPECT_DOUBLE_EQ(circle->blockScale, 1);  // 0 would collapse the block
    EXPECT_DOUBLE_EQ(circle->drawingScale, 50);
    EXPECT_DOUBLE_EQ(circle->radius, 6.25);
    expectPoint(circle->center, 1, 1);
}

// Category 文字说明 supplies layer 文字, height 3.5 and factor 0.7. With both present, the text
// statement takes textString "A" over the evaluated textValue.
TEST_F(Converters, Texts) {
    auto text = convert(toText, LR"X(<text textString="A" textValue="x" propName="文字说明" position="Point(1,2)" angle="30"/>)X");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, L"A");
    EXPECT_EQ(text->layer, L"文字");
    EXPECT_DOUBLE_EQ(text->textHeight, 3.5);
    EXPECT_DOUBLE_EQ(text->textWidthFactor, 0.7);
    EXPECT_DOUBLE_EQ(text->angle, 30);
    expectPoint(text->position, 1, 2);

    // The evaluated textValue is formatted as "12.5"; the words center and far map to 1 and 2.
    text = convert(toText, LR"X(<text textValue="x" hAlignment="center" vAlignment="far" maxWidth="40"/>)X");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, L"12.5");
    EXPECT_EQ(text->hAlignment, 1);
    EXPECT_EQ(text->vAlignment, 2);
    EXPECT_DOUBLE_EQ(text->maxWidth, 40);
    EXPECT_DOUBLE_EQ(text->textHeight, 1);  // no category, no textHeight
    EXPECT_DOUBLE_EQ(text->textWidthFactor, 1);

    // No textString and no textValue means no entity, and neither does a textValue that evaluates
    // to the empty string.
    EXPECT_FALSE(convert(toText, LR"X(<text position="Point(1,2)"/>)X"));
    EXPECT_FALSE(convert(toText, LR"X(<text textValue="&quot;&quot;"/>)X"));

    // A category whose height and factor are 0 falls back to 3.5 and 0.7, not to the 1 and 1 used
    // without any category.
    settings.children.push_back(element(LR"X(<category name="zero" textHeight="0" textWidthFactor="0"/>)X"));
    text = convert(toText, LR"X(<text textString="B" propName="zero"/>)X");
    EXPECT_DOUBLE_EQ(text->textHeight, 3.5);
    EXPECT_DOUBLE_EQ(text->textWidthFactor, 0.7);
    // A textHeight on the statement overrides the category: x gives 12.5.
    text = convert(toText, LR"X(<text textString="B" propName="zero" textHeight="x" hAlignment="Center"/>)X");
    EXPECT_DOUBLE_EQ(text->textHeight, 12.5);
    EXPECT_EQ(text->hAlignment, 0);  // words compare exactly
}

// Start, end and centre make a three-point arc of radius |start − centre| = 10. The minor arc from
// (10,0) to (0,10) has its middle at 45°; arcType major puts it at 225°.
TEST_F(Converters, ArcFromEnds) {
    // 10/√2 ≈ 7.071 is each coordinate of the 45° point on the circle of radius 10.
    const double h = 10 / std::sqrt(2.0);
    auto arc = convert(toArc, LR"X(<arc startPoint="Point(10,0)" endPoint="Point(0,10)" center="Point(0,0)"/>)X");
    ASSERT_TRUE(arc);
    EXPECT_TRUE(arc->isThreePoint);
    EXPECT_DOUBLE_EQ(arc->radius, 10);
    expectPoint(arc->firstPoint, 10, 0);
    expectPoint(arc->secondPoint, h, h);
    expectPoint(arc->thirdPoint, 0, 10);

    arc = convert(toArc, LR"X(<arc startPoint="Point(10,0)" endPoint="Point(0,10)" center="Point(0,0)" arcType="major"/>)X");
    expectPoint(arc->secondPoint, -h, -h);
    // A reference point decides the side; arcType is then not read.
    arc = convert(toArc, LR"X(<arc startPoint="Point(10,0)" endPoint="Point(0,10)" center="Point(0,0)" refPoint="Point(-1,-3)" arcType="minor"/>)X");
    expectPoint(arc->secondPoint, -h, -h);
    arc = convert(toArc, LR"X(<arc startPoint="Point(10,0)" endPoint="Point(0,10)" center="Point(0,0)" refPoint="Point(5,1)" arcType="major"/>)X");
    expectPoint(arc->secondPoint, h, h);
}

// When first, second and third points are all given they win: start and end are ignored, and
// centre and radius are still evaluated and stored.
TEST_F(Converters, ArcFromThreePointsOrAngles) {
    auto arc = convert(toArc, LR"X(<arc firstPoint="Point(1,0)" secondPoint="Point(0,1)" thirdPoint="Point(-1,0)" startPoint="Point(5,5)" endPoint="Point(6,6)" center="Point(9,9)" radius="3"/>)X");
    ASSERT_TRUE(arc);
    EXPECT_TRUE(arc->isThreePoint);
    expectPoint(arc->firstPoint, 1, 0);
    expectPoint(arc->secondPoint, 0, 1);
    expectPoint(arc->thirdPoint, -1, 0);
    expectPoint(arc->center, 9, 9);  // kept as evaluated
    EXPECT_DOUBLE_EQ(arc->radius, 3);

    // Only a startPoint without an endPoint leaves the angle form, so isThreePoint stays false;
    // category 中心线 gives style 3 and its layer.
    arc = convert(toArc, LR"X(<arc center="Point(1,2)" radius="4" startAngle="10" endAngle="x" startPoint="Point(5,5)" propName="中心线"/>)X");
    ASSERT_TRUE(arc);
    EXPECT_FALSE(arc->isThreePoint);
    EXPECT_DOUBLE_EQ(arc->startAngle, 10);
    EXPECT_DOUBLE_EQ(arc->endAngle, 12.5);
    EXPECT_DOUBLE_EQ(arc->radius, 4);
    EXPECT_EQ(arc->curveStyle, 3);
    EXPECT_EQ(arc->layer, L"中心线");
}

// Here the chord passes through the centre, so the two halves are equal. The minor middle is still
// the point 90° counterclockwise from the start, (0,10), and major gives (0,-10).
TEST_F(Converters, ArcWithOppositeEndsGetsADefinedMiddle) {
    auto arc = convert(toArc, LR"X(<arc startPoint="Point(10,0)" endPoint="Point(-10,0)" center="Point(0,0)"/>)X");
    ASSERT_TRUE(arc);
    expectPoint(arc->secondPoint, 0, 10);
    arc = convert(toArc, LR"X(<arc startPoint="Point(10,0)" endPoint="Point(-10,0)" center="Point(0,0)" arcType="major"/>)X");
    expectPoint(arc->secondPoint, 0, -10);
}

// The vertex without a position is dropped and the <point> child is not a vertex, which leaves 2
// vertices. On the polyline, width sets constantWidth and lineWidthBase sets width.
TEST_F(Converters, PolyLine) {
    auto polyline = convert(toPolyLine, LR"X(<polyline width="0.5" elevation="3" closed="1" normal="Point(0,1)" lineWidthBase="2">
        <vertex position="Point(0,0)" bulge="1" startWidth="0.1" endWidth="0.2"/>
        <vertex/>
        <vertex position="Point(x,0)"/>
        <point position="Point(9,9)"/>
      </polyline>)X");
    ASSERT_TRUE(polyline);
    ASSERT_EQ(polyline->vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(polyline->constantWidth, 0.5);
    EXPECT_DOUBLE_EQ(polyline->width, 2);
    EXPECT_DOUBLE_EQ(polyline->elevation, 3);
    EXPECT_TRUE(polyline->closed);
    expectPoint(polyline->normal, 0, 1);
    EXPECT_DOUBLE_EQ(polyline->vertices[0].bulge, 1);
    EXPECT_DOUBLE_EQ(polyline->vertices[0].startWidth, 0.1);
    EXPECT_DOUBLE_EQ(polyline->vertices[0].endWidth, 0.2);
    expectPoint(polyline->vertices[1].position, 12.5, 0);
    // A vertex without bulge or widths gets bulge 0 and widths -1.
    EXPECT_DOUBLE_EQ(polyline->vertices[1].bulge, 0);
    EXPECT_DOUBLE_EQ(polyline->vertices[1].startWidth, -1);
    EXPECT_DOUBLE_EQ(polyline->vertices[1].endWidth, -1);

    // Fewer than two vertices with positions, counted after the dropping, gives no polyline.
    EXPECT_FALSE(convert(toPolyLine, LR"X(<polyline><vertex position="Point(0,0)"/></polyline>)X"));
    EXPECT_FALSE(convert(toPolyLine, LR"X(<polyline><vertex position="Point(0,0)"/><vertex bulge="1"/></polyline>)X"));
}

TEST_F(Converters, Points) {
    // toPoint reads the attribute spelled postion. Category 螺栓孔 gives style 1, size 2 and layer
    // 螺栓.
    auto point = convert(toPoint, LR"X(<outPoint postion="Point(3,4)" propName="螺栓孔"/>)X");
    ASSERT_TRUE(point);
    EXPECT_DOUBLE_EQ(point->x, 3);
    EXPECT_DOUBLE_EQ(point->y, 4);
    EXPECT_EQ(point->pointStyle, 1);  // 十字 from the category
    EXPECT_DOUBLE_EQ(point->pointSize, 2);
    EXPECT_EQ(point->layer, L"螺栓");

    // Style words from the statement override the category: X字 is 2 and 圆 is 0; pointSize x gives
    // 12.5.
    point = convert(toPoint, LR"X(<outPoint postion="Point(3,4)" propName="螺栓孔" pointStyle="X字" pointSize="x"/>)X");
    EXPECT_EQ(point->pointStyle, 2);
    EXPECT_DOUBLE_EQ(point->pointSize, 12.5);
    point = convert(toPoint, LR"X(<outPoint propName="定位点" pointStyle="圆"/>)X");
    EXPECT_EQ(point->pointStyle, 0);
    // "position" is not the attribute of this statement.
    point = convert(toPoint, LR"X(<outPoint position="Point(3,4)"/>)X");
    EXPECT_DOUBLE_EQ(point->x, 0);
}

TEST_F(Converters, Dimensions) {
    // With both textString and textValue, the dimension's text is the evaluated textValue "12.5",
    // unlike the text statement. rotatedY maps to dimType 2, DEC_2 to 2, and a textColor sets
    // useTextColor and its bytes.
    auto dim = convert(toDimLength, LR"X(<dimLen startPoint="Point(0,0)" endPoint="Point(100,0)" dimPoint="Point(50,10)" propName="尺寸标注" textString="L=" textValue="asString(x)" dimType="rotatedY" dimDec="DEC_2" textColor="10,20,30" textOffset="Point(1,1)"/>)X");
    ASSERT_TRUE(dim);
    expectPoint(dim->endPoint, 100, 0);
    expectPoint(dim->dimPoint, 50, 10);
    EXPECT_DOUBLE_EQ(dim->textHeight, 2.5);
    EXPECT_EQ(dim->text, L"12.5");
    EXPECT_EQ(dim->dimType, 2);
    EXPECT_EQ(dim->dimDec, 2);
    EXPECT_TRUE(dim->useTextColor);
    EXPECT_EQ(dim->textColor.g, 20);
    expectPoint(dim->textOffset, 1, 1);
    EXPECT_EQ(dim->layer, L"尺寸标注");

    // Without a category the height falls back to 3.5.
    dim = convert(toDimLength, LR"X(<dimLen startPoint="Point(0,0)" endPoint="Point(100,0)" dimPoint="Point(50,10)" textString="abc" dimDec="DEC_DEGREE"/>)X");
    EXPECT_EQ(dim->text, L"abc");
    // The fixed text is textString; an attribute named text is not read.
    EXPECT_EQ(convert(toDimLength, LR"X(<dimLen startPoint="Point(0,0)" endPoint="Point(100,0)" dimPoint="Point(50,10)" text="abc"/>)X")->text, L"");
    EXPECT_EQ(convert(toDimAng, LR"X(<dimAng center="Point(0,0)" startPoint="Point(1,0)" endPoint="Point(0,1)" dimPoint="Point(1,1)" text="abc" textString="def"/>)X")->text, L"def");
    EXPECT_EQ(dim->dimDec, 0);  // degree forms belong to angles
    EXPECT_FALSE(dim->useTextColor);
    EXPECT_DOUBLE_EQ(dim->textHeight, 3.5);
    // A length dimension without dimPoint is not made.
    EXPECT_FALSE(convert(toDimLength, LR"X(<dimLen startPoint="Point(0,0)" endPoint="Point(100,0)"/>)X"));

    // DEC_DEGREE_MINUTE gives 10 for angles; textHeight x gives 12.5.
    auto ang = convert(toDimAng, LR"X(<dimAng center="Point(0,0)" startPoint="Point(1,0)" endPoint="Point(0,1)" dimPoint="Point(1,1)" dimDec="DEC_DEGREE_MINUTE" textHeight="x"/>)X");
    ASSERT_TRUE(ang);
    EXPECT_EQ(ang->dimDec, 10);
    EXPECT_DOUBLE_EQ(ang->textHeight, 12.5);
    expectPoint(ang->dimPoint, 1, 1);
    // An angular dimension without centre is not made.
    EXPECT_FALSE(convert(toDimAng, LR"X(<dimAng startPoint="Point(1,0)" endPoint="Point(0,1)" dimPoint="Point(1,1)"/>)X"));
}

TEST_F(Converters, Leaders) {
    // Style _OPEN maps to 6 and getArrowStyle gives the same word back. The vertex without a
    // position is dropped, and category 引出线 puts the leader on layer 尺寸标注.
    auto leader = convert(toDimLead, LR"X(<dimLead style="_OPEN" propName="引出线"><vertex position="Point(0,0)"/><vertex/><vertex position="Point(5,5)"/></dimLead>)X");
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->arrowStyle, 6);
    EXPECT_EQ(leader->getArrowStyle(), L"_OPEN");
    ASSERT_EQ(leader->points.size(), 2u);
    EXPECT_EQ(leader->layer, L"尺寸标注");
    // _dot gives 0.
    leader = convert(toDimLead, LR"X(<dimLead style="_dot"><vertex position="Point(0,0)"/><vertex position="Point(5,5)"/></dimLead>)X");
    EXPECT_EQ(leader->arrowStyle, 0);
    // One point is too few for a leader.
    EXPECT_FALSE(convert(toDimLead, LR"X(<dimLead><vertex position="Point(0,0)"/></dimLead>)X"));
}

TEST_F(Converters, Hatch) {
    // The boundaryPoint with only a "two" is dropped, leaving 3 data. An xor makes an island from
    // the children that have a "one", so the second xor makes none. In xorString only the text
    // that converts counts: the empty <text/> makes nothing and <line/> is not taken.
    auto hatch = convert(toHatch, LR"X(<hatch style="steel" propName="截面填充">
        <boundaryPoint one="Point(0,0)" two="Point(9,9)"/>
        <boundaryPoint one="Point(10,0)"/>
        <boundaryPoint two="Point(1,1)"/>
        <boundaryPoint one="Point(10,10)" two="Point(0,10)"/>
        <xor><p one="Point(1,1)" two="Point(5,5)"/><q one="Point(2,1)" two="Point(2,2)"/></xor>
        <xor><p two="Point(1,1)"/></xor>
        <xorString><text textString="T" position="Point(3,3)" propName="文字说明"/><text/><line/></xorString>
      </hatch>)X");
    ASSERT_TRUE(hatch);
    // steel maps to 1, the capitalised Steel to 0 and concrete to 2; category 截面填充 gives layer 填充
    // and index 8.
    EXPECT_EQ(hatch->hatchTye, 1);
    EXPECT_EQ(hatch->layer, L"填充");
    EXPECT_EQ(hatch->color.GetIndex(), 8);
    ASSERT_EQ(hatch->boundary.size(), 3u);
    EXPECT_FALSE(hatch->boundary[0].hasTwo);  // a first datum has no arc
    expectPoint(hatch->boundary[0].two, 0, 0);
    EXPECT_FALSE(hatch->boundary[1].hasTwo);
    EXPECT_TRUE(hatch->boundary[2].hasTwo);
    expectPoint(hatch->boundary[2].two, 0, 10);
    ASSERT_EQ(hatch->islands.size(), 1u);
    ASSERT_EQ(hatch->islands[0].size(), 2u);
    // The island's first datum also drops its arc point.
    EXPECT_FALSE(hatch->islands[0][0].hasTwo);
    EXPECT_TRUE(hatch->islands[0][1].hasTwo);
    ASSERT_EQ(hatch->islandTexts.size(), 1u);
    EXPECT_EQ(hatch->islandTexts[0].layer, L"文字");

    hatch = convert(toHatch, LR"X(<hatch style="Steel"/>)X");
    ASSERT_TRUE(hatch);  // always a hatch, even without a boundary
    EXPECT_EQ(hatch->hatchTye, 0);
    EXPECT_EQ(convert(toHatch, LR"X(<hatch style="concrete"/>)X")->hatchTye, 2);
}

// An expression that cannot be evaluated never leaves a converter: it makes
// no entity.
TEST_F(Converters, EvaluationErrorsGiveNoEntity) {
    // An unfinished point expression, an unknown name and a bad lineWidthBase each give null
    // instead of an exception.
    EXPECT_FALSE(convert(toLine, LR"X(<line startPoint="Point(1," endPoint="Point(0,0)"/>)X"));
    EXPECT_FALSE(convert(toText, LR"X(<text textValue="unknownName"/>)X"));
    EXPECT_FALSE(convert(toCircle, LR"X(<circle radius="1" lineWidthBase="nosuch+1"/>)X"));
    // A bad island text is skipped; the hatch stays.
    auto hatch = convert(toHatch, LR"X(<hatch><xorString><text textValue="(("/></xorString></hatch>)X");
    ASSERT_TRUE(hatch);
    EXPECT_TRUE(hatch->islandTexts.empty());

    // The helpers called one by one: SetBasicProp still succeeds with the bad width, filling the
    // given node with the matched category.
    qbLine line;
    XmlNode category;
    XmlNode definition = element(LR"X(<line propName="构件轮廓" lineWidthBase="1+"/>)X");
    EXPECT_TRUE(SetBasicProp(line, category, definition, settings, expression));
    EXPECT_EQ(category.GetProperty(L"layer"), L"钢构件");
    // The category 构件轮廓 gives width 0.5; the unevaluable lineWidthBase on the statement then
    // leaves it unchanged.
    SetCurvePropFromConfig(line, category);
    EXPECT_DOUBLE_EQ(line.width, 0.5);
    SetCurvePropFromDefinition(line, definition, expression);  // must not throw
    EXPECT_DOUBLE_EQ(line.width, 0.5);
}

}  // namespace
