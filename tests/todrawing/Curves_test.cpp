// Lines, circles, arcs, polylines and leaders: plain host curves or widened
// two-dimensional polylines, with their geometry.
#include <cmath>

#include "ConverterTestSupport.h"
#include "qbCurve.h"

using todrawing_test::ConverterTest;
using todrawing_test::kConverterTwoPi;
using todrawing_test::verticesOf;

namespace {

class CurveTest : public ConverterTest {};

// Angles that may differ by a full turn (a start just below 0 comes out as
// the converter's full turn).
void expectAngle(double actual, double expected) {
  EXPECT_NEAR(std::remainder(actual - expected, 2 * std::acos(-1.0)), 0, 1e-9)
      << actual << " vs " << expected;
}

void expectPoint(const cad::Point3& p, double x, double y, double z = 0) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST_F(CurveTest, RawLineBecomesAHostLine) {
  qbLine line(1, 2, 3, 4, 5, 6);
  ASSERT_FALSE(add(line).isNull());
  inspectOnly<cad::Line>([](const cad::Line& l) {
    expectPoint(l.startPointValue(), 1, 2, 3);
    expectPoint(l.endPointValue(), 4, 5, 6);
  });
}

struct WidthCase {
  double startWidth, endWidth, width, drawingScale;
  double expectStart, expectEnd;
};

class LineWidthTest : public ConverterTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(LineWidthTest, WidenedLineBecomesATwoVertexPolyline) {
  const WidthCase& c = GetParam();
  qbLine line(0, 0, 10, 0);
  line.startWidth = c.startWidth;
  line.endWidth = c.endWidth;
  line.width = c.width;
  line.drawingScale = c.drawingScale;
  ASSERT_FALSE(add(line).isNull());
  inspectOnly<cad::Polyline2d>([&](const cad::Polyline2d& p) {
    EXPECT_EQ(p.polyType(), 0);
    EXPECT_FALSE(p.isClosed());
    EXPECT_EQ(p.elevation(), 0);
    EXPECT_EQ(p.defaultStartWidth(), c.expectStart);
    EXPECT_EQ(p.defaultEndWidth(), c.expectEnd);
    const auto v = verticesOf(p);
    ASSERT_EQ(v.size(), 2u);
    expectPoint(v[0].position, 0, 0);
    expectPoint(v[1].position, 10, 0);
    EXPECT_EQ(v[0].bulge, 0);
    EXPECT_EQ(v[1].bulge, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Widths, LineWidthTest,
    ::testing::Values(WidthCase{0, 0, 0, 100, 0, 0},        // both ends set to 0
                      WidthCase{1, -1, 0.5, 100, 50, 50},   // one end unset: the width
                      WidthCase{1, 2, 0.5, 10, 10, 20},     // both ends set
                      WidthCase{-1, -1, 0.3, 10, 3, 3}));   // the line width only

TEST_F(CurveTest, CircleRawAndWidened) {
  qbCircle2d raw(GeVecPt3D(5, 6, 0), 2);
  ASSERT_FALSE(add(raw).isNull());
  inspectOnly<cad::Circle>([](const cad::Circle& c) {
    expectPoint(c.center(), 5, 6);
    EXPECT_EQ(c.radius(), 2);
    expectPoint(c.normal(), 0, 0, 1);
  });

  makeDatabase(true);
  qbCircle2d wide(GeVecPt3D(5, 6, 0), 2);
  wide.width = 0.1;
  wide.drawingScale = 20;
  ASSERT_FALSE(add(wide).isNull());
  inspectOnly<cad::Polyline2d>([](const cad::Polyline2d& p) {
    EXPECT_TRUE(p.isClosed());
    EXPECT_EQ(p.defaultStartWidth(), 2);
    const auto v = verticesOf(p);
    ASSERT_EQ(v.size(), 2u);
    expectPoint(v[0].position, 7, 6);
    expectPoint(v[1].position, 3, 6);
    EXPECT_EQ(v[0].bulge, 1);
    EXPECT_EQ(v[1].bulge, 1);
  });
}

struct ArcCase {
  GeVecPt3D s, m, e;
  double cx, cy, radius, start, end;  // the host arc
  double bulge;                       // of the widened arc
  bool exact = true;                  // angles exactly, not only up to a turn
};

class ArcTest : public ConverterTest, public ::testing::WithParamInterface<ArcCase> {
 protected:
  static qbArc2d threePointArc(const ArcCase& c) {
    qbArc2d arc;
    arc.isThreePoint = true;
    arc.firstPoint = c.s;
    arc.secondPoint = c.m;
    arc.thirdPoint = c.e;
    return arc;
  }
};

TEST_P(ArcTest, ThreePointArcBecomesACounterClockwiseHostArc) {
  const ArcCase& c = GetParam();
  qbArc2d arc = threePointArc(c);
  ASSERT_FALSE(add(arc).isNull());
  inspectOnly<cad::Arc>([&](const cad::Arc& a) {
    expectPoint(a.center(), c.cx, c.cy);
    EXPECT_NEAR(a.radius(), c.radius, 1e-12);
    if (c.exact) {
      EXPECT_EQ(a.startAngle(), c.start);
      EXPECT_EQ(a.endAngle(), c.end);
    } else {
      expectAngle(a.startAngle(), c.start);
      expectAngle(a.endAngle(), c.end);
    }
  });
}

TEST_P(ArcTest, WidenedArcBecomesAPolylineWithOneBulge) {
  const ArcCase& c = GetParam();
  qbArc2d arc = threePointArc(c);
  arc.startWidth = arc.endWidth = 0.5;
  arc.drawingScale = 2;
  ASSERT_FALSE(add(arc).isNull());
  inspectOnly<cad::Polyline2d>([&](const cad::Polyline2d& p) {
    EXPECT_FALSE(p.isClosed());
    EXPECT_EQ(p.defaultStartWidth(), 1);
    const auto v = verticesOf(p);
    ASSERT_EQ(v.size(), 2u);
    expectPoint(v[0].position, c.s.x, c.s.y);
    expectPoint(v[1].position, c.e.x, c.e.y);
    EXPECT_NEAR(v[0].bulge, c.bulge, 1e-12);
    EXPECT_EQ(v[1].bulge, 0);
  });
}

// Polar angles come from arccos; below the x axis they are the converter's
// full turn (6.283185307178386) minus the arccos.
INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcTest,
    ::testing::Values(
        // upper half circle, counter-clockwise: start 0, end pi
        ArcCase{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 0, 0, 1, 0, std::acos(-1.0), 1},
        // lower half circle, clockwise: start pi, end 0
        ArcCase{{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, 0, 0, 1, std::acos(-1.0), 0, -1},
        // clockwise quarter turns from the top through the right to the bottom
        ArcCase{{10, 21, 0}, {11, 20, 0}, {10, 19, 0}, 10, 20, 1,
                kConverterTwoPi - std::acos(0.0), std::acos(0.0), -1},
        // counter-clockwise quarter circle of radius 2; the centre is found
        // a rounding error off the origin
        ArcCase{{2, 0, 0}, {std::sqrt(2.0), std::sqrt(2.0), 0}, {0, 2, 0}, 0, 0, 2, 0,
                std::acos(0.0), std::tan(std::acos(0.0) / 4), false}));

TEST_F(CurveTest, ArcWithoutItsPointsFallsBackOnCentreRadiusAndAngles) {
  // Degrees clockwise from +x: 0 to 90 runs from (2, 0) down to (0, -2).
  qbArc2d arc(1, 1, 2, 0, 90);
  arc.firstPoint = arc.secondPoint = arc.thirdPoint = GeVecPt3D();
  ASSERT_FALSE(add(arc).isNull());
  inspectOnly<cad::Arc>([](const cad::Arc& a) {
    expectPoint(a.center(), 1, 1);
    EXPECT_NEAR(a.radius(), 2, 1e-12);
    expectAngle(a.startAngle(), kConverterTwoPi - std::acos(0.0));
    expectAngle(a.endAngle(), 0);
  });
}

TEST_F(CurveTest, CollinearThreePointArcYieldsNothing) {
  qbArc2d arc;
  arc.isThreePoint = true;
  arc.firstPoint = GeVecPt3D(0, 0, 0);
  arc.secondPoint = GeVecPt3D(1, 1, 0);
  arc.thirdPoint = GeVecPt3D(2, 2, 0);
  EXPECT_TRUE(add(arc).isNull());
  EXPECT_TRUE(modelSpace().empty());
}

TEST_F(CurveTest, PolylineKeepsVerticesWidthsAndPlane) {
  qbPolyLine polyline;
  polyline.elevation = 3;
  polyline.normal = GeVecPt3D(0, 0, 1);
  polyline.closed = true;
  polyline.drawingScale = 100;  // polyline widths are not scaled
  polyline.vertices = {{GeVecPt3D(0, 0), 0.5, 1, 2}, {GeVecPt3D(10, 0), 0, 3, 4},
                       {GeVecPt3D(10, 5), -1, 0, 0}};
  ASSERT_FALSE(add(polyline).isNull());
  inspectOnly<cad::Polyline>([](const cad::Polyline& p) {
    ASSERT_EQ(p.numVerts(), 3u);
    EXPECT_TRUE(p.isClosed());
    EXPECT_EQ(p.elevation(), 3);
    const double x[3] = {0, 10, 10}, y[3] = {0, 0, 5}, b[3] = {0.5, 0, -1};
    const double sw[3] = {1, 3, 0}, ew[3] = {2, 4, 0};
    for (unsigned i = 0; i < 3; ++i) {
      cad::Point3 pt;
      ASSERT_EQ(p.pointAt(i, pt, false), cad::Status::Ok);
      expectPoint(pt, x[i], y[i]);
      double bulge = 0, s = 0, e = 0;
      p.bulgeAt(i, bulge);
      p.widthsAt(i, s, e);
      EXPECT_EQ(bulge, b[i]);
      EXPECT_EQ(s, sw[i]);
      EXPECT_EQ(e, ew[i]);
    }
  });
}

TEST_F(CurveTest, PolylineVertexWithoutWidthsTakesTheConstantWidth) {
  // The entity model leaves vertex widths unset (negative); the host would
  // keep them negative and the constant width set before the vertices would
  // reach none of them.
  for (double constantWidth : {5.0, 0.0}) {
    makeDatabase(true);
    qbPolyLine polyline;
    polyline.constantWidth = constantWidth;
    polyline.vertices = {{GeVecPt3D(0, 0)}, {GeVecPt3D(10, 0)}};
    ASSERT_FALSE(add(polyline).isNull());
    inspectOnly<cad::Polyline>([&](const cad::Polyline& p) {
      double width = -1;
      EXPECT_TRUE(p.constantWidth(width));
      EXPECT_EQ(width, constantWidth);
    });
  }
}

TEST_F(CurveTest, PolylineOrLeaderWithFewerThanTwoVerticesYieldsNothing) {
  qbPolyLine polyline;
  polyline.vertices = {{GeVecPt3D(1, 1)}};
  EXPECT_TRUE(add(polyline).isNull());
  qbDimLead leader;
  leader.points = {GeVecPt3D(1, 1)};
  EXPECT_TRUE(add(leader).isNull());
  EXPECT_TRUE(modelSpace().empty());
}

TEST_F(CurveTest, LeaderTakesArrowBlockSizeAndVertices) {
  qbDimLead leader;
  leader.arrowStyle = 9;  // "_CLOSED"
  leader.drawingScale = 20;
  leader.points = {GeVecPt3D(0, 0), GeVecPt3D(10, 10), GeVecPt3D(20, 10)};
  leader.curveStyle = 2;
  ASSERT_FALSE(add(leader).isNull());
  inspectOnly<cad::Leader>([&](const cad::Leader& l) {
    EXPECT_EQ(l.arrowBlock(), gbk(leader.getArrowStyle()));
    EXPECT_EQ(l.arrowSize(), 50);
    ASSERT_EQ(l.numVertices(), 3);
    cad::Point3 p;
    l.vertexAt(2, p);
    expectPoint(p, 20, 10);
    EXPECT_EQ(l.linetypeName(), gbk(L"虚线"));
  });
}

TEST_F(CurveTest, LeaderWithTheDefaultArrowPassesTheEmptyName) {
  qbDimLead leader;
  leader.points = {GeVecPt3D(0, 0), GeVecPt3D(10, 10)};
  ASSERT_FALSE(add(leader).isNull());
  inspectOnly<cad::Leader>([](const cad::Leader& l) { EXPECT_EQ(l.arrowBlock(), ""); });
}

}  // namespace
