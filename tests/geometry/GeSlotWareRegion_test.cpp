/*
 * Tests GeSlotWareRegion, a hot-rolled channel with a sloped inner flange face, a root fillet of
 * radius r and a toe fillet of radius r1. BuildOutline splits the channel into 13 pieces:
 * polygons, fillet arcs that add material at the toes, and fillet arcs that remove it at the
 * roots. The bottom flange mirrors the top flange with reversed orientation. calcSectionProperties
 * sums these pieces into area, centroid, inertia, section moduli and plastic values. The slope
 * member, 10 by default, sets how steeply the inner face falls, and the face lies t below the
 * outer face halfway between web and toe.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "GeSlotWareRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

// The channel [10: h 100, b 48, tw 5.3, t 8.5, r 8.5, r1 4.25, slope 10.
GeSlotWareRegion channel10(bool isCCW = true)
{
    // The arguments are isCCW, h, b, tw, t, r and r1, in that order. slope is not an argument.
    return GeSlotWareRegion(isCCW, 100, 48, 5.3, 8.5, 8.5, 4.25);
}

TEST(SlotWare, FlangeGeometryOfChannel10)
{
    GeSlotWareRegion c = channel10();
    EXPECT_EQ(c.slope, 10);
    // Builds the pieces without computing properties. A null argument is accepted.
    c.BuildOutline(nullptr);
    ASSERT_EQ(c.children.size(), 13u);
    // First polygon: back of the web down to the root fillet's centre height.
    expectPoint(polyPiece(c, 0).vertices[1], 0, 31.6726057, 1e-7);
    // Root tangent point, toe tangent point, toe centre.
    expectPoint(polyPiece(c, 1).vertices[2], 12.9542184, 40.1304218, 1e-7);
    expectPoint(polyPiece(c, 2).vertices[2], 44.1728908, 43.2522891, 1e-7);
    expectPoint(arcPiece(c, 4).basePoint, 43.75, 47.4811971, 1e-7);
    // The root fillet centre sits at x = tw + r = 13.8, at the same height as the first polygon's
    // lower vertex.
    expectPoint(arcPiece(c, 5).basePoint, 5.3 + 8.5, 31.6726057, 1e-7);
    EXPECT_NEAR(arcPiece(c, 5).radius, 8.5, 1e-12);
    // The inner face is 8.5 below the outer face halfway between web and toe.
    const GeVecPt3D& tr = polyPiece(c, 1).vertices[2];
    const GeVecPt3D& tt = polyPiece(c, 2).vertices[2];
    // Linear interpolation along the inner face between the two tangent points, evaluated at x =
    // 26.65.
    const double yMid = tr.y + (26.65 - tr.x) * (tt.y - tr.y) / (tt.x - tr.x);
    EXPECT_NEAR(50 - yMid, 8.5, 1e-9);
}

TEST(SlotWare, SectionPropertiesOfChannel10)
{
    GeSlotWareRegion c = channel10();
    calcSectionProperties(c);
    // The section is symmetric about the x axis, so centroidY, Ixy and plasticAxisY are 0 and
    // WxTop equals WxBottom.
    expectProperties(c, {
                            {"area", &GeRegion::area, 1274.2613, 1e-4},
                            {"centroidX", &GeRegion::centroidX, 15.1732, 1e-4},
                            {"centroidY", &GeRegion::centroidY, 0, 1e-6},
                            {"perimeter", &GeRegion::perimeter, 364.6453, 1e-4},
                            {"Ix", &GeRegion::Ix, 1983048.45, 1e-2},
                            {"Iy", &GeRegion::Iy, 255910.67, 1e-2},
                            {"Ixy", &GeRegion::Ixy, 0, 1e-6},
                            {"WxTop", &GeRegion::WxTop, 39660.969, 1e-3},
                            {"WxBottom", &GeRegion::WxBottom, 39660.969, 1e-3},
                            {"WyRight", &GeRegion::WyRight, 7795.774, 1e-3},
                            {"WyLeft", &GeRegion::WyLeft, 16866.018, 1e-3},
                            {"plasticAxisY", &GeRegion::plasticAxisY, 0, 1e-6},
                            {"plasticAxisX", &GeRegion::plasticAxisX, 9.3560, 1e-4},
                            {"Zpx", &GeRegion::Zpx, 47049.687, 1e-3},
                            {"Zpy", &GeRegion::Zpy, 14985.950, 1e-3},
                        });
    EXPECT_EQ(c.outlineLines.size(), 16u);
    EXPECT_EQ(c.drawnLines.size(), 16u);
    EXPECT_TRUE(c.overlapLines.empty());
    EXPECT_EQ(c.arcs.size(), 4u);
    EXPECT_EQ(c.children.size(), 13u);
    // The key points are the eight corners of the outline without fillets or slope, with flange
    // thickness t = 8.5 at y = ±41.5.
    expectPoints(c.keyPoints, {{0, -50}, {48, -50}, {48, -41.5}, {5.3, -41.5}, {5.3, 41.5},
                               {48, 41.5}, {48, 50}, {0, 50}});
    EXPECT_EQ(c.GetSpec(), "[10.0");
}

TEST(SlotWare, PieceOrderAndOrientation)
{
    GeSlotWareRegion c = channel10();
    c.BuildOutline(nullptr);
    // Top flange (4 polygons, toe and root segments), bottom flange (4
    // mirrored polygons), web, bottom toe and root segments.
    const std::vector<bool> flags = {true,  true,  true, true, true, false, false,
                                     false, false, false, true, true, false};
    ASSERT_EQ(c.children.size(), flags.size());
    // Mirroring the top flange reverses orientation, so pieces 5 to 9 are clockwise.
    for (std::size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(c.children[i]->isCCW, flags[i]) << i;
    // Every polygon adds material, the toe segments add, the root segments remove.
    const std::vector<double> areas = pieceAreas(c);
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 10u, 11u}) EXPECT_GT(areas[i], 0) << i;
    // Pieces 5 and 12 are the root fillet segments, which remove material.
    EXPECT_LT(areas[5], 0);
    EXPECT_LT(areas[12], 0);
    // These are the mirror images (y → −y) of the top toe centre and root centre.
    expectPoint(arcPiece(c, 11).basePoint, 43.75, -47.4811971, 1e-7);
    expectPoint(arcPiece(c, 12).basePoint, 13.8, -31.6726057, 1e-7);
}

TEST(SlotWare, ClockwiseChannelHasTheSameArea)
{
    GeSlotWareRegion cw = channel10(false);
    calcSectionProperties(cw);
    // The clockwise construction must give the same positive area and inertia as the
    // counter-clockwise one.
    EXPECT_NEAR(cw.area, 1274.2613, 1e-4);
    EXPECT_NEAR(cw.Ix, 1983048.45, 1e-2);
}

TEST(SlotWare, FlangeSlopeShapesTheInnerFace)
{
    GeSlotWareRegion six = channel10();
    six.slope = 6;
    six.BuildOutline(nullptr);
    const double theta = std::atan(1.0 / 6);
    // This is the same construction as for slope 10, with 1/6 in place of 1/10.
    const double y1 = 50 - 8.5 + (5.3 + 8.5 - 26.65) / 6 - 8.5 / std::cos(theta);
    expectPoint(polyPiece(six, 0).vertices[1], 0, y1, 1e-9);
    // The inner face between the two tangent points falls 1 in 6 and lies
    // t below the outer face halfway between web and toe.
    const GeVecPt3D& tr = polyPiece(six, 1).vertices[2];
    const GeVecPt3D& tt = polyPiece(six, 2).vertices[2];
    EXPECT_NEAR((tt.y - tr.y) / (tt.x - tr.x), 1.0 / 6, 1e-12);
    EXPECT_NEAR(50 - (tr.y + (26.65 - tr.x) * (tt.y - tr.y) / (tt.x - tr.x)), 8.5, 1e-9);
}

TEST(SlotWare, ParametersAndNoClosedForms)
{
    GeSlotWareRegion c = channel10();
    expectParameters(c, {{"h", &c.h, "槽钢高度,单位:mm"},
                         {"b", &c.b, "槽钢宽度,单位:mm"},
                         {"tw", &c.tw, "槽钢腹板厚度,单位:mm"},
                         {"t", &c.t, "槽钢翼缘厚度,单位:mm"},
                         {"r", &c.r, "腹板处圆弧半径,单位:mm"},
                         {"r1", &c.r1, "翼缘处圆弧半径,单位:mm"}});
    double v = -1;
    EXPECT_FALSE(c.GetWarpingConstant(v));
    EXPECT_FALSE(c.GetShearAreaX(v));
    EXPECT_FALSE(c.GetShearAreaY(v));
    EXPECT_FALSE(c.GetTorsionConstant(v));
    // All four closed forms return false and leave v at −1.
    EXPECT_EQ(v, -1);
    EXPECT_EQ(c.GetClassName(), "GeSlotWareRegion");
}

TEST(SlotWare, DrawsFiveDimensions)
{
    GeSlotWareRegion c = channel10();
    calcSectionProperties(c);
    RecordingVisitor v;
    c.Draw(v);
    const double W = c.maxX - c.minX;  // 48
    const double H = c.maxY - c.minY;  // 100
    // Horizontal dimensions are offset by 0.1·H = 10 and vertical ones by 0.1·W = 4.8. The two
    // short vertical ones measure the flange thickness at the toes.
    expectAnnotations(c, v,
                      {{{0, -50}, {48, -50}, -0.1 * H},
                       {{0, 50}, {48, 50}, 0.1 * H},
                       {{0, -50}, {0, 50}, 0.1 * W},
                       {{48, -41.5}, {48, -50}, 0.1 * W},
                       {{48, 50}, {48, 41.5}, 0.1 * W}});
}

TEST(SlotWare, CloneCopiesDimensionsAndPieces)
{
    GeSlotWareRegion c = channel10();
    c.slope = 6;
    calcSectionProperties(c);
    std::unique_ptr<GeRegion> copy(c.Clone());
    auto& cc = dynamic_cast<GeSlotWareRegion&>(*copy);
    // The clone copies slope, which is not a constructor argument, as well as the built pieces and
    // the computed area.
    EXPECT_EQ(cc.slope, 6);
    EXPECT_EQ(cc.h, 100);
    EXPECT_EQ(cc.r1, 4.25);
    EXPECT_EQ(cc.children.size(), 13u);
    EXPECT_EQ(cc.area, c.area);
}

}  // namespace
