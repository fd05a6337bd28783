/*
 * Tests of the entity classes: which kinds each class answers through IsKindOf, the defaults its
 * constructors set, the arc's derived points, the curve width predicates, leader arrow names,
 * dimension measurement texts and deep copying. Most tests build an entity, change public fields
 * directly and read the result back through its own methods, so a case table often stands in for
 * many small tests.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qbCurve.h"
#include "qbDimension.h"
#include "qbHatch.h"
#include "qbPoint.h"
#include "qbText.h"

namespace {

// All values 0 through 13 are asked, and 0 and 13 appear in no expected list, so a class answering
// either of them fails.
std::vector<int> kindsOf(const qbEntityBase& e) {
    std::vector<int> kinds;
    for (int k = 0; k <= 13; ++k)
        if (e.IsKindOf(static_cast<EntityType>(k))) kinds.push_back(k);
    return kinds;
}

TEST(qbEntityKinds, EachClassAnswersExactlyItsKinds) {
    using K = std::vector<int>;
    EXPECT_EQ(kindsOf(qbEntityBase()), K{});
    // A class answers its own kind and every ancestor's, so each list reads as a path down from
    // qbEntity's kind 1: a qbArc2d is an entity, a curve, a circle and an arc.
    EXPECT_EQ(kindsOf(qbEntity()), (K{1}));
    EXPECT_EQ(kindsOf(qbPoint()), (K{1, 2}));
    EXPECT_EQ(kindsOf(qbCurve()), (K{1, 3}));
    EXPECT_EQ(kindsOf(qbLine()), (K{1, 3, 4}));
    EXPECT_EQ(kindsOf(qbCircle2d()), (K{1, 3, 5}));
    EXPECT_EQ(kindsOf(qbArc2d()), (K{1, 3, 5, 6}));
    EXPECT_EQ(kindsOf(qbPolyLine()), (K{1, 3, 7}));
    EXPECT_EQ(kindsOf(qbText()), (K{1, 8}));
    EXPECT_EQ(kindsOf(qbDimLength()), (K{1, 9}));
    EXPECT_EQ(kindsOf(qbDimAng()), (K{1, 10}));
    EXPECT_EQ(kindsOf(qbDimLead()), (K{1, 3, 11}));
    EXPECT_EQ(kindsOf(qbHatch()), (K{1, 12}));
}

TEST(qbEntityDefaults, ConstructorsApplyTheDefaults) {
    qbLine line(1, 2, 3, 4);
    EXPECT_EQ(line.color.GetIndex(), -1);
    EXPECT_EQ(line.color.a, 255);
    EXPECT_TRUE(line.layer.empty());
    // The drawing scale defaults to 100 and the block scale to 1; the width defaults below follow
    // the convention that the WidthPredicates test checks.
    EXPECT_EQ(line.drawingScale, 100);
    EXPECT_EQ(line.blockScale, 1);
    // An end width of -1 means "not given", which IsRawCurve and IsConstWidth depend on.
    EXPECT_EQ(line.startWidth, -1);
    EXPECT_EQ(line.endWidth, -1);
    EXPECT_EQ(line.width, 0);
    EXPECT_EQ(line.curveStyle, 1);
    EXPECT_EQ(line.startPoint.x, 1);
    EXPECT_EQ(line.startPoint.y, 2);
    EXPECT_EQ(line.endPoint.x, 3);
    EXPECT_EQ(line.endPoint.z, 0);

    qbCircle2d circle;
    EXPECT_EQ(circle.radius, 1);

    qbArc2d arc;
    EXPECT_FALSE(arc.isThreePoint);
    EXPECT_EQ(arc.startAngle, 0);
    EXPECT_DOUBLE_EQ(arc.endAngle, 3.14159265358979323846);

    qbPolyLine polyline;
    EXPECT_EQ(polyline.normal.z, 1);
    EXPECT_FALSE(polyline.closed);
    PolyLineVertex vertex;
    EXPECT_EQ(vertex.bulge, 0);
    EXPECT_EQ(vertex.startWidth, -1);

    qbText text(5, 6, 30, L"abc");
    EXPECT_EQ(text.position.x, 5);
    EXPECT_EQ(text.angle, 30);
    EXPECT_EQ(text.textHeight, 1);
    EXPECT_EQ(text.textWidthFactor, 1);
    EXPECT_EQ(text.maxWidth, -1);

    qbDimLength dim;
    EXPECT_EQ(dim.textHeight, 3.5);
    EXPECT_EQ(dim.textWidthFactor, 0.7);
    EXPECT_FALSE(dim.useTextColor);

    qbPoint point(1, 2, 3, 2, 0.5);
    // The binding works without a copy, and the coordinates are read back through the GeVecPt3D
    // reference.
    const GeVecPt3D& asVector = point;  // usable where a point-vector is expected
    EXPECT_EQ(asVector.x, 1);
    EXPECT_EQ(asVector.z, 3);
    EXPECT_EQ(point.pointStyle, 2);

    qbHatchData straight(GeVecPt3D(1, 2, 0));
    // A datum built from one point has hasTwo false; giving a second point sets it and stores that
    // point in two.
    EXPECT_FALSE(straight.hasTwo);
    qbHatchData arcDatum(GeVecPt3D(1, 2, 0), GeVecPt3D(3, 4, 0));
    EXPECT_TRUE(arcDatum.hasTwo);
    EXPECT_EQ(arcDatum.two.y, 4);
}

// An arc given by centre, radius and angles carries the three points those
// define: start, middle, end (angles clockwise from +x).
TEST(qbArc2d, ConstructorsFillTheThreePoints) {
    qbArc2d arc(10, 20, 2, 0, 90);  // clockwise from +x down to -y
    EXPECT_FALSE(arc.isThreePoint);
    // Traced: the centre is (10,20) and the radius 2, so the start at 0 degrees is (12,20), the
    // middle at 45 is (10+√2, 20−√2) and the end at 90 is (10,18).
    EXPECT_NEAR(arc.firstPoint.x, 12, 1e-12);
    EXPECT_NEAR(arc.firstPoint.y, 20, 1e-12);
    EXPECT_NEAR(arc.secondPoint.x, 10 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(arc.secondPoint.y, 20 - std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(arc.thirdPoint.x, 10, 1e-12);
    EXPECT_NEAR(arc.thirdPoint.y, 18, 1e-12);

    // Crossing the zero angle: 350 to 10 runs through 0.
    qbArc2d wrap(GeVecPt3D(0, 0, 5), 1, 350, 10);
    // The midpoint of 350 to 10 lies at 0 degrees, so it is (1,0), and z comes from the centre's
    // 5.
    EXPECT_NEAR(wrap.secondPoint.x, 1, 1e-12);
    EXPECT_NEAR(wrap.secondPoint.y, 0, 1e-12);
    EXPECT_EQ(wrap.secondPoint.z, 5);

    // Members set after construction: FillThreePoints brings the points along.
    qbArc2d later;
    later.center = GeVecPt3D(1, 1, 0);
    later.radius = 3;
    later.startAngle = 180;
    later.endAngle = 360;
    // Assigning the fields does not move the points; FillThreePoints must be called afterwards.
    // With centre (1,1) and radius 3, 180 gives (−2,1), 270 clockwise gives y = 4 and 360 gives
    // (4,1).
    later.FillThreePoints();
    EXPECT_NEAR(later.firstPoint.x, -2, 1e-12);
    EXPECT_NEAR(later.secondPoint.y, 4, 1e-12);
    EXPECT_NEAR(later.thirdPoint.x, 4, 1e-12);
}

TEST(qbCurve, WidthPredicates) {
    struct Case {
        double startWidth, endWidth, width;
        bool raw, constWidth;
    };
    // Together the rows make a curve raw when width is 0 and at least one end width is −1. A curve
    // has constant width when a positive width stands with both ends unset, or when both ends are
    // equal and nonzero. Equal zero ends with a tiny width count as neither.
    const Case cases[] = {
        {-1, -1, 0, true, false},   // default curve
        {-1, -1, 0.5, false, true},
        {0, 0, 0, false, false},    // both end widths set: never raw
        {2, 2, 0, false, true},
        {2, 3, 0, false, false},
        {2, -1, 0, true, false},
        {0, 0, 1e-9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startWidth << " " << c.endWidth << " " << c.width);
        qbCurve curve;
        curve.startWidth = c.startWidth;
        curve.endWidth = c.endWidth;
        curve.width = c.width;
        EXPECT_EQ(curve.IsRawCurve(), c.raw);
        EXPECT_EQ(curve.IsConstWidth(), c.constWidth);
    }
    SetSubCurvesByCurveType(nullptr);  // exported and without effect
}

TEST(qbDimLead, ArrowStyleNames) {
    qbDimLead leader;
    // The cases bracket the named range: styles 1 and 19 have names, while 0, −1, 20 and 1000 give
    // empty text.
    for (int style : {0, -1, 20, 1000}) {
        leader.arrowStyle = style;
        EXPECT_EQ(leader.getArrowStyle(), L"") << style;
    }
    leader.arrowStyle = 19;
    EXPECT_EQ(leader.getArrowStyle(), L"_ARCHTICK");
    leader.arrowStyle = 1;
    EXPECT_EQ(leader.getArrowStyle(), L"_Dot");
    leader.arrowStyle = 9;
    EXPECT_EQ(leader.getArrowStyle(), L"_CLOSED");
}

TEST(qbDimension, MeasurementTexts) {
    qbDimLength length;
    // dimDec gives the number of decimals. The value 9 and negative values fall back to whole
    // numbers, as 0 does, and 8 pads with zeros.
    const std::pair<int, const wchar_t*> lengthCases[] = {
        {2, L"1234.57"}, {0, L"1235"}, {9, L"1235"}, {-3, L"1235"}, {8, L"1234.56780000"}};
    for (const auto& [dec, expected] : lengthCases) {
        length.dimDec = dec;
        EXPECT_EQ(length.GetString(1234.5678), expected) << dec;
    }
    length.dimDec = 0;
    // Rounding takes a value a hair below the half, such as 203.4999999999999 or the stored 1.015,
    // up to the next unit. NaN gives no text.
    EXPECT_EQ(length.GetString((1000.1 + 407.0 / 2) - 1000.1), L"204");  // 203.4999999999999
    length.dimDec = 2;
    EXPECT_EQ(length.GetString(1.015), L"1.02");
    EXPECT_EQ(length.GetString(std::nan("")), L"");
    length.dimDec = 8;
    // 1e300 with 8 decimals would need far more characters, and the result is cut to 254.
    EXPECT_EQ(length.GetString(1e300).size(), 254u);  // cut to the buffer, never overrun

    qbDimAng ang;
    struct Case {
        int dec;
        double value;
        const wchar_t* expected;
    };
    // For angles, dimDec 10 gives degrees and minutes, 11 adds seconds, and 9 and 12 give whole
    // degrees. Traced: 30.51 gives 0.51×60 = 30.6, which is cut to 30'; the remaining 0.6×60 =
    // 36''. −0.75 shows 0 degrees with the sign carried into −45'. 1e300 clamps to the largest
    // int.
    const Case angCases[] = {
        // Minutes and seconds are cut toward zero, never rounded up...
        {10, 30.5, L"30\u00b030'"},
        {10, 30.51, L"30\u00b030'"},
        {11, 30.51, L"30\u00b030'36''"},
        {11, 12.9999, L"12\u00b059'59''"},
        {10, 29.9999, L"29\u00b059'"},
        {11, 59.99999, L"59\u00b059'59''"},
        {10, -30.5, L"-30\u00b0-30'"},
        {10, -30.51, L"-30\u00b0-30'"},
        {11, -0.75, L"0\u00b0-45'0''"},
        // ...and a value stored a little below its decimal loses no unit.
        {10, 30.7, L"30\u00b042'"},      // 0.7 * 60 is 41.99999...
        {10, 10.2, L"10\u00b012'"},      // 0.2 * 60 is 11.99999...
        {11, 10.2, L"10\u00b012'0''"},
        {11, 30.7, L"30\u00b042'0''"},
        {11, 1000000.7, L"1000000\u00b042'0''"},
        {11, 12.99999999999999, L"13\u00b00'0''"},  // beyond 12 digits: 13 degrees
        {10, 1e300, L"2147483647\u00b00'"},
        {9, 45.9, L"45\u00b0"},
        {2, 12.345, L"12.35\u00b0"},   // 12.345 is stored slightly above
        {2, 2.675, L"2.68\u00b0"},     // and 2.675 slightly below: the figure rounds
        {0, 12.5, L"13\u00b0"},        // halves away from zero, as a drafter rounds
        {0, 67.49999999998711, L"68\u00b0"},  // 3*pi/8 drawn with the script's pi
        {9, 12.99999999999999, L"13\u00b0"},  // whole degrees of the twelve-digit value
        {12, 13.6, L"14\u00b0"},
        {2, std::numeric_limits<double>::infinity(), L""},  // no number, no text
    };
    for (const Case& c : angCases) {
        ang.dimDec = c.dec;
        EXPECT_EQ(ang.GetString(c.value), c.expected) << c.dec << " " << c.value;
    }
}

TEST(qbEntityCopy, CopiesAreDeepAndIndependent) {
    qbHatch hatch;
    hatch.layer = L"steel";
    hatch.boundary.emplace_back(GeVecPt3D(1, 0, 0));
    hatch.islands.push_back({qbHatchData(GeVecPt3D(2, 2, 0))});
    hatch.islandTexts.emplace_back(1, 1, 0, L"keep");
    hatch.attachedData[L"n"] = std::wstring(L"value");

    // Each change to the copy below must leave the original untouched, including the nested island
    // vectors and the std::any held in attachedData.
    qbHatch copy(hatch);
    copy.layer = L"other";
    copy.boundary[0].one.x = 99;
    copy.islands[0][0].one.y = 99;
    copy.islandTexts[0].text = L"changed";
    std::any_cast<std::wstring&>(copy.attachedData[L"n"]) = L"changed";

    EXPECT_EQ(hatch.layer, L"steel");
    EXPECT_EQ(hatch.boundary[0].one.x, 1);
    EXPECT_EQ(hatch.islands[0][0].one.y, 2);
    EXPECT_EQ(hatch.islandTexts[0].text, L"keep");
    EXPECT_EQ(std::any_cast<std::wstring>(hatch.attachedData[L"n"]), L"value");

    qbHatch assigned;
    assigned = hatch;
    EXPECT_EQ(assigned.boundary.size(), 1u);
    EXPECT_EQ(assigned.islandTexts[0].text, L"keep");
    qbHatch& self = assigned;
    // Assigning through an alias of the same object must not clear its vectors before they are
    // read.
    assigned = self;  // self-assignment leaves the object unchanged
    EXPECT_EQ(assigned.islands[0][0].one.y, 2);

    qbPolyLine polyline;
    polyline.vertices.push_back({GeVecPt3D(1, 2, 0), 0.5, 1, 2});
    qbPolyLine polyCopy = polyline;
    polyCopy.vertices[0].bulge = 0;
    EXPECT_EQ(polyline.vertices[0].bulge, 0.5);

    // Deleting through the root class releases the whole entity.
    std::unique_ptr<qbEntityBase> owned(new qbHatch(hatch));
    // Through the base pointer, IsKindOf still gives the hatch's answer.
    EXPECT_TRUE(owned->IsKindOf(etHatch));
}

}  // namespace
