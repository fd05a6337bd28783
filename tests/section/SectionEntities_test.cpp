// Drawing records of the section preview: their kinds and the readers of the
// script statements line, text and dimLen.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SectionEntities.h"
#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"

namespace {

// A parse failure is recorded as a test failure, but the node is still returned, so the test goes
// on and fails on its own checks.
XmlNode element(const std::wstring& markup)
{
    XmlNode node;
    EXPECT_TRUE(node.ReadMemory(markup)) << "bad fixture markup";
    return node;
}

// An evaluator with two points p1 (1, 2) and p2 (30, 40) and a number w 4.
struct ReaderTest : ::testing::Test {
    // Readers resolve point names and expressions such as 'w*2' through this evaluator.
    xExpression context;
    ReaderTest()
    {
        context.AddVariant(new xPoint(L"p1", 1, 2, 0));
        context.AddVariant(new xPoint(L"p2", 30, 40, 0));
        context.AddVariant(new xReal(L"w", 4));
    }
};

TEST(SectionEntityKinds, EachClassAnswersItsOwnAndItsBasesKinds)
{
    const GeVecPt3D o;
    // The records line up by index with the expected kind lists below.
    const std::unique_ptr<qbEntityBase> records[] = {
        std::make_unique<qbEntityBase>(),
        std::make_unique<qbLine>(o, o),
        std::make_unique<qbCircle2d>(o, 1),
        std::make_unique<qbArc2d>(0, 0, 1, 0, 90),
        std::make_unique<qbText>(o, 0, L"x"),
        std::make_unique<qbDimLength>(),
    };
    // A plain base record answers no kind at all, not even 1. An arc also answers circle's 5
    // besides its own 6.
    const std::vector<std::vector<int>> expected = {
        {}, {1, 3, 4}, {1, 3, 5}, {1, 3, 5, 6}, {1, 7}, {1, 8}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Testing -1 through 10 checks that every kind outside a record's list answers false.
        for (int kind = -1; kind <= 10; ++kind) {
            const bool want =
                std::find(expected[i].begin(), expected[i].end(), kind) != expected[i].end();
            EXPECT_EQ(records[i]->IsKindOf(kind), want) << "record " << i << " kind " << kind;
        }
    }
}

TEST(SectionEntityKinds, DefaultsOfTheFields)
{
    qbLine line(GeVecPt3D(1, 2, 0), GeVecPt3D(3, 4, 0));
    EXPECT_EQ(line.color.red, 0);
    EXPECT_EQ(line.color.alpha, 255);
    EXPECT_EQ(line.drawingScale, 100.0);
    EXPECT_EQ(line.blockScale, 1.0);
    // Start and end widths default to -1, while width defaults to 0.
    EXPECT_EQ(line.startWidth, -1.0);
    EXPECT_EQ(line.endWidth, -1.0);
    EXPECT_EQ(line.width, 0.0);
    EXPECT_EQ(line.lineStyle, 0);
    EXPECT_TRUE(line.IsRawCurve());

    qbDimLength dim;
    EXPECT_EQ(dim.textWidthFactor, 0.7);
    EXPECT_EQ(dim.dimType, 0);
    EXPECT_EQ(dim.dimDec, 0);
    EXPECT_FALSE(dim.useTextColor);
    EXPECT_EQ(dim.textColor.alpha, 255);

    qbText text(GeVecPt3D(), 0, L"a");
    EXPECT_EQ(text.textHeight, 1.0);
    EXPECT_EQ(text.textWidthFactor, 1.0);
    EXPECT_EQ(text.maxWidth, -1.0);
}

TEST_F(ReaderTest, LineReadsPointsStyleAndWidths)
{
    // Here 点划线 maps to style 2, 'w*2' evaluates to 8 and 'w' to 4.
    XmlNode node = element(
        L"<line startPoint='p1' endPoint='p2' lineStyle='点划线' lineWidthBase='w*2' "
        L"startWidth='1' endWidth='w'/>");
    std::unique_ptr<qbLine> line(lineFromXml(node, context));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->startPoint.x, 1);
    EXPECT_EQ(line->startPoint.y, 2);
    EXPECT_EQ(line->endPoint.x, 30);
    EXPECT_EQ(line->endPoint.y, 40);
    EXPECT_EQ(line->lineStyle, 2);
    EXPECT_EQ(line->width, 8);
    EXPECT_EQ(line->startWidth, 1);
    EXPECT_EQ(line->endWidth, 4);
}

TEST_F(ReaderTest, LineStylesAndWidthTypes)
{
    struct Case {
        const wchar_t* attributes;
        int style;
        double width;
    };
    // The styles 虚线, 点划线 and 双点划线 map to 1, 2 and 3, and any other word maps to 0. The width types
    // 中粗 and 细 halve the base width, for example 3 becomes 1.5, while 粗 keeps it.
    const Case cases[] = {
        {L"", 0, 0},
        {L"lineStyle='虚线'", 1, 0},
        {L"lineStyle='双点划线'", 3, 0},
        {L"lineStyle='dashed'", 0, 0},
        {L"lineWidthBase='3' lineWidthType='中粗'", 0, 1.5},
        {L"lineWidthBase='3' lineWidthType='细'", 0, 1.5},
        {L"lineWidthBase='3' lineWidthType='粗'", 0, 3},
        // Without a base width there is nothing to halve.
        {L"lineWidthType='中粗'", 0, 0},
    };
    for (const Case& c : cases) {
        XmlNode node = element(std::wstring(L"<line startPoint='p1' endPoint='p2' ") +
                               c.attributes + L"/>");
        std::unique_ptr<qbLine> line(lineFromXml(node, context));
        ASSERT_TRUE(line);
        // The message is the length of the attribute string, which tells the cases apart without
        // printing a wide string.
        EXPECT_EQ(line->lineStyle, c.style) << std::wstring(c.attributes).size();
        EXPECT_EQ(line->width, c.width) << std::wstring(c.attributes).size();
    }
}

TEST_F(ReaderTest, LineWithoutPointsStillMakesARecord)
{
    // Missing points do not stop the reader: it returns a record with both points at the origin.
    XmlNode node = element(L"<line/>");
    std::unique_ptr<qbLine> line(lineFromXml(node, context));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->startPoint.x, 0);
    EXPECT_EQ(line->endPoint.y, 0);
}

TEST_F(ReaderTest, TextReadsItsAttributes)
{
    // The angle 'w*10' evaluates to 40, 'center' maps to 1 and 'far' to 2.
    XmlNode node = element(
        L"<text position='p2' angle='w*10' textString='H型钢' textHeight='5' "
        L"textWidthFactor='0.8' maxWidth='60' hAlignment='center' vAlignment='far'/>");
    std::unique_ptr<qbText> text(textFromXml(node, context));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->position.x, 30);
    EXPECT_EQ(text->position.y, 40);
    EXPECT_EQ(text->angle, 40);
    EXPECT_EQ(text->textString, L"H型钢");
    EXPECT_EQ(text->textHeight, 5);
    EXPECT_EQ(text->textWidthFactor, 0.8);
    EXPECT_EQ(text->maxWidth, 60);
    EXPECT_EQ(text->hAlignment, 1);
    EXPECT_EQ(text->vAlignment, 2);
}

TEST_F(ReaderTest, TextSourcesAndDefaults)
{
    {
        // A text with neither textString nor textValue yields nullptr, even though it has a
        // position.
        XmlNode node = element(L"<text position='p1'/>");
        EXPECT_EQ(textFromXml(node, context), nullptr);
    }
    {
        // textValue is evaluated and written as text: w*3 = 12 becomes "12".
        XmlNode node = element(L"<text textValue='w*3'/>");
        std::unique_ptr<qbText> text(textFromXml(node, context));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->textString, L"12");
        EXPECT_EQ(text->position.x, 0);
        EXPECT_EQ(text->angle, 0);
        EXPECT_EQ(text->textHeight, 1.0);  // absent: the default stays
        EXPECT_EQ(text->hAlignment, 0);
    }
    {
        // A given textString wins over textValue.
        XmlNode node = element(L"<text textString='abc' textValue='w' textHeight='0' "
                               L"textWidthFactor='0' hAlignment='Center'/>");
        std::unique_ptr<qbText> text(textFromXml(node, context));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->textString, L"abc");
        EXPECT_EQ(text->textHeight, 3.5);
        EXPECT_EQ(text->textWidthFactor, 0.7);
        EXPECT_EQ(text->hAlignment, 0);  // the words compare exactly
    }
}

TEST_F(ReaderTest, DimensionReadsItsAttributes)
{
    // textValue 'w+1' = 5 wins over textString, 'rotatedY' maps to 2, 'DEC_3' to 3, and any
    // textColor sets useTextColor.
    XmlNode node = element(
        L"<dimLen startPoint='p1' endPoint='p2' dimPoint='p2' drawingScale='2' "
        L"textWidthFactor='0.9' textString='L' textValue='w+1' dimType='rotatedY' "
        L"dimDec='DEC_3' textColor='1,2,3'/>");
    std::unique_ptr<qbDimLength> dim(dimLengthFromXml(node, context));
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->startPoint.x, 1);
    EXPECT_EQ(dim->endPoint.y, 40);
    EXPECT_EQ(dim->dimPoint.x, 30);
    EXPECT_EQ(dim->drawingScale, 2);
    EXPECT_EQ(dim->textWidthFactor, 0.9);
    EXPECT_EQ(dim->textString, L"5");  // textValue wins over textString
    EXPECT_EQ(dim->dimType, 2);
    EXPECT_EQ(dim->dimDec, 3);
    EXPECT_TRUE(dim->useTextColor);
    EXPECT_EQ(dim->textColor.red, 1);
    EXPECT_EQ(dim->textColor.green, 2);
    EXPECT_EQ(dim->textColor.blue, 3);
    EXPECT_EQ(dim->textColor.alpha, 255);
}

TEST_F(ReaderTest, DimensionNeedsAllThreePoints)
{
    // Each markup lacks exactly one of the three points.
    for (const wchar_t* markup : {L"<dimLen endPoint='p2' dimPoint='p2'/>",
                                  L"<dimLen startPoint='p1' dimPoint='p2'/>",
                                  L"<dimLen startPoint='p1' endPoint='p2'/>"}) {
        XmlNode node = element(markup);
        EXPECT_EQ(dimLengthFromXml(node, context), nullptr) << std::wstring(markup).size();
    }
}

TEST_F(ReaderTest, DimensionTypesAndDecimals)
{
    struct Case {
        const wchar_t* attributes;
        int type;
        int dec;
    };
    // DEC_1, DEC_3 and DEC_8 give their digit. Wrong case, DEC_0, DEC_9 and DEC_22 leave 0, and
    // 'RotatedX' does not match 'rotatedX'.
    const Case cases[] = {
        {L"", 0, 0},
        {L"dimType='rotatedX' dimDec='DEC_1'", 1, 1},
        {L"dimType='aligned' dimDec='DEC_8'", 0, 8},
        {L"dimType='RotatedX' dimDec='DEC_9'", 0, 0},
        {L"dimDec='dec_2'", 0, 0},
        {L"dimDec='DEC_0'", 0, 0},
        {L"dimDec='DEC_22'", 0, 0},
    };
    for (const Case& c : cases) {
        XmlNode node = element(std::wstring(L"<dimLen startPoint='p1' endPoint='p2' "
                                            L"dimPoint='p2' ") +
                               c.attributes + L"/>");
        std::unique_ptr<qbDimLength> dim(dimLengthFromXml(node, context));
        ASSERT_TRUE(dim);
        EXPECT_EQ(dim->dimType, c.type) << std::wstring(c.attributes).size();
        EXPECT_EQ(dim->dimDec, c.dec) << std::wstring(c.attributes).size();
        // None of these cases gives a textColor, so useTextColor stays false.
        EXPECT_FALSE(dim->useTextColor);
    }
}

TEST_F(ReaderTest, DimensionWithTwoColourNumbersKeepsBlueAndAlpha)
{
    // Only red and green are given, so blue keeps its 0 and alpha keeps its 255.
    XmlNode node = element(
        L"<dimLen startPoint='p1' endPoint='p2' dimPoint='p2' textColor='10,20'/>");
    std::unique_ptr<qbDimLength> dim(dimLengthFromXml(node, context));
    ASSERT_TRUE(dim);
    EXPECT_TRUE(dim->useTextColor);
    EXPECT_EQ(dim->textColor.red, 10);
    EXPECT_EQ(dim->textColor.green, 20);
    EXPECT_EQ(dim->textColor.blue, 0);
    EXPECT_EQ(dim->textColor.alpha, 255);
}

TEST(ColorFromText, StoresLowBytesIntoTheGivenOutputs)
{
    unsigned char r = 9, g = 9, b = 9, a = 9;
    // The fifth number has no output and is dropped.
    colorFromText(L"1,2,3,4,5", &r, &g, &b, &a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(a, 4);

    // Each number is stored as its low byte: 256 becomes 0, and both -1 and 511 become 255. A null
    // output skips its channel, so alpha keeps 4.
    colorFromText(L"256,-1,511", &r, &g, &b, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(a, 4);

    // The 7 is dropped with the null red output, and blue keeps the 255 stored by the previous
    // call.
    colorFromText(L"7,8", nullptr, &g, &b, &a);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 255);
}

TEST(ColorFromText, UnreadablePartsKeepTheirByteAndDoNotThrow)
{
    unsigned char r = 1, g = 2, b = 3, a = 4;
    // 'red', the empty part and '3.5' are unreadable and leave 1, 2 and 3 in place, while ' 40 '
    // with its spaces still reads as 40.
    EXPECT_NO_THROW(colorFromText(L"red,,3.5, 40 ", &r, &g, &b, &a));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(a, 40);
}

}  // namespace
