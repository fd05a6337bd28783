#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <memory>

#include "EntityContainer.h"
#include "qbCurve.h"
#include "qbDimension.h"
#include "qbHatch.h"
#include "qbPoint.h"
#include "qbText.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

void expectBox(const EntityContainer& c, double minX, double maxX, double minY, double maxY,
               double tolerance = 1e-9) {
    EXPECT_NEAR(c.minX, minX, tolerance);
    EXPECT_NEAR(c.maxX, maxX, tolerance);
    EXPECT_NEAR(c.minY, minY, tolerance);
    EXPECT_NEAR(c.maxY, maxY, tolerance);
}

TEST(EntityContainer, EmptyAndClear) {
    EntityContainer c;
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.size(), 0);
    expectBox(c, 0, 0, 0, 0);

    c.push_back(new qbPoint(3, 4));
    c.push_back(new qbLine(-1, -2, 5, 6));
    EXPECT_EQ(c.size(), 2);
    EXPECT_FALSE(c.empty());
    expectBox(c, -1, 5, -2, 6);
    c.clear();
    EXPECT_EQ(c.size(), 0);
    expectBox(c, 0, 0, 0, 0);
    c.push_back(new qbPoint(30, 40));  // the box starts again from this point
    expectBox(c, 30, 30, 40, 40);
}

TEST(EntityContainer, KeepsTheOrderOfPushing) {
    EntityContainer c;
    c.push_back(new qbText());
    c.push_back(new qbLine());
    c.push_back(new qbCircle2d());
    std::vector<EntityType> kinds;
    for (const qbEntityBase& e : c)
        for (EntityType k : {etText, etLine, etCircle})
            if (e.IsKindOf(k)) kinds.push_back(k);
    EXPECT_EQ(kinds, (std::vector<EntityType>{etText, etLine, etCircle}));
    const EntityContainer& constant = c;
    EXPECT_EQ(std::distance(constant.begin(), constant.end()), 3);
}

TEST(EntityContainer, ExtentsGrowFromTheFirstPoint) {
    EntityContainer c;
    c.push_back(new qbPoint(3, 4));
    expectBox(c, 3, 3, 4, 4);
    c.push_back(new qbPoint(1, 9));
    expectBox(c, 1, 3, 4, 9);

    // A polyline without vertices adds nothing, but the box then keeps the
    // origin since the container is no longer empty.
    EntityContainer d;
    d.push_back(new qbPolyLine());
    d.push_back(new qbPoint(3, 4));
    EXPECT_EQ(d.size(), 2);
    expectBox(d, 0, 3, 0, 4);

    EntityContainer circle;
    circle.push_back(new qbCircle2d(10, 0, 2));
    expectBox(circle, 8, 12, -2, 2);
}

TEST(EntityContainer, EveryKindWidensByItsPoints) {
    EntityContainer c;
    auto* polyline = new qbPolyLine();
    polyline->vertices.push_back({GeVecPt3D(-5, 1, 0)});
    polyline->vertices.push_back({GeVecPt3D(2, 2, 0)});
    c.push_back(polyline);
    expectBox(c, -5, 2, 1, 2);

    auto* leader = new qbDimLead();
    leader->points = {GeVecPt3D(0, 7, 0), GeVecPt3D(1, 1, 0)};
    c.push_back(leader);
    expectBox(c, -5, 2, 1, 7);

    auto* hatch = new qbHatch();
    hatch->boundary.emplace_back(GeVecPt3D(8, 1, 0));
    hatch->boundary.emplace_back(GeVecPt3D(1, 1, 0), GeVecPt3D(1, -3, 0));
    c.push_back(hatch);
    expectBox(c, -5, 8, -3, 7);

    auto* dim = new qbDimLength();
    dim->startPoint = GeVecPt3D(1, 1, 0);
    dim->endPoint = GeVecPt3D(1, 1, 0);
    dim->dimPoint = GeVecPt3D(1, 20, 0);
    dim->textOffset = GeVecPt3D(100, 100, 0);  // carried, not boxed
    c.push_back(dim);
    expectBox(c, -5, 8, -3, 20);

    auto* ang = new qbDimAng();
    ang->center = GeVecPt3D(-100, 0, 0);  // the vertex does not count
    ang->startPoint = GeVecPt3D(9, 1, 0);
    ang->endPoint = GeVecPt3D(1, 1, 0);
    ang->dimPoint = GeVecPt3D(1, 1, 0);
    c.push_back(ang);
    expectBox(c, -5, 9, -3, 20);
    EXPECT_EQ(c.size(), 5);
}

TEST(EntityContainer, EntitiesOfNoDrawableKindAreNotTaken) {
    EntityContainer c;
    qbCurve curve;
    qbEntity entity;
    c.push_back(&curve);   // stays the caller's: not deleted by the container
    c.push_back(&entity);
    EXPECT_EQ(c.size(), 0);
    expectBox(c, 0, 0, 0, 0);
    c.push_back(nullptr);
    EXPECT_EQ(c.size(), 0);
}

TEST(EntityContainer, ClampsScalesAndCoordinates) {
    struct Case {
        double value, expected;
    };
    const Case cases[] = {{kNaN, 1},     {1e31, 100},   {-1e31, -100}, {kInf, 100},
                          {-kInf, -100}, {1e30, 1e30},  {-1e30, -1e30}, {42, 42}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "value " << k.value);
        EntityContainer c;
        auto* line = new qbLine(k.value, 0, 0, 0);
        line->drawingScale = k.value;
        line->blockScale = k.value;
        c.push_back(line);
        EXPECT_EQ(line->drawingScale, k.expected);
        EXPECT_EQ(line->blockScale, k.expected);
        EXPECT_EQ(line->startPoint.x, k.expected);
    }

    EntityContainer c;
    auto* point = new qbPoint(kNaN, 1e40, -1e40);
    c.push_back(point);
    EXPECT_EQ(point->x, 1);
    EXPECT_EQ(point->y, 100);
    EXPECT_EQ(point->z, -100);

    auto* circle = new qbCircle2d(kNaN, 0, kInf);
    c.push_back(circle);
    EXPECT_EQ(circle->center.x, 1);
    EXPECT_EQ(circle->radius, 100);

    auto* hatch = new qbHatch();
    hatch->boundary.emplace_back(GeVecPt3D(kNaN, 0, 0));
    c.push_back(hatch);
    EXPECT_EQ(hatch->boundary[0].one.x, 1);
    EXPECT_EQ(hatch->boundary[0].two.x, 0);

    auto* dim = new qbDimLength();
    dim->textOffset.x = kNaN;
    dim->textHeight = 1e31;
    c.push_back(dim);
    EXPECT_EQ(dim->textOffset.x, 1);
    EXPECT_EQ(dim->textHeight, 100);

    auto* ang = new qbDimAng();
    ang->center.x = kNaN;  // the vertex is not clamped
    ang->textWidthFactor = kNaN;
    c.push_back(ang);
    EXPECT_TRUE(std::isnan(ang->center.x));
    EXPECT_EQ(ang->textWidthFactor, 1);
}

TEST(EntityContainerArc, ThreePointsGiveCentreRadiusAndAngles) {
    EntityContainer c;
    auto* arc = new qbArc2d();
    arc->isThreePoint = true;
    arc->firstPoint = GeVecPt3D(1, 0, 0);
    arc->secondPoint = GeVecPt3D(0, 1, 0);
    arc->thirdPoint = GeVecPt3D(-1, 0, 0);
    c.push_back(arc);
    EXPECT_NEAR(arc->center.x, 0, 1e-12);
    EXPECT_NEAR(arc->center.y, 0, 1e-12);
    EXPECT_NEAR(arc->radius, 1, 1e-12);
    EXPECT_NEAR(arc->startAngle, 180, 1e-9);
    EXPECT_NEAR(arc->endAngle, 360, 1e-9);
    expectBox(c, -1, 1, 0, 1);

    // The same half circle given clockwise: first and third points swap roles.
    auto* clockwise = new qbArc2d();
    clockwise->isThreePoint = true;
    clockwise->firstPoint = GeVecPt3D(8, 5, 2);
    clockwise->secondPoint = GeVecPt3D(10, 7, 2);
    clockwise->thirdPoint = GeVecPt3D(12, 5, 2);
    EntityContainer d;
    d.push_back(clockwise);
    EXPECT_NEAR(clockwise->center.x, 10, 1e-12);
    EXPECT_NEAR(clockwise->center.y, 5, 1e-12);
    EXPECT_NEAR(clockwise->center.z, 2, 1e-12);
    EXPECT_NEAR(clockwise->radius, 2, 1e-12);
    EXPECT_NEAR(clockwise->startAngle, 180, 1e-9);
    EXPECT_NEAR(clockwise->endAngle, 360, 1e-9);
}

TEST(EntityContainerArc, DegenerateThreePointsAreClamped) {
    EntityContainer c;
    auto* arc = new qbArc2d();
    arc->isThreePoint = true;
    arc->firstPoint = GeVecPt3D(0, 0, 0);
    arc->secondPoint = GeVecPt3D(1, 1, 0);
    arc->thirdPoint = GeVecPt3D(2, 2, 0);  // collinear
    c.push_back(arc);
    EXPECT_EQ(c.size(), 1);
    for (double v : {arc->center.x, arc->center.y, arc->radius, arc->startAngle, arc->endAngle}) {
        EXPECT_FALSE(std::isnan(v));
        EXPECT_LE(std::fabs(v), 1e30);
    }
    EXPECT_TRUE(std::isfinite(c.minX) && std::isfinite(c.maxX));
}

// An arc given by centre, radius and angles gets its three points when pushed,
// so whoever reads the container's arcs by their points sees the arc.
TEST(EntityContainerArc, ArcByAnglesGetsItsThreePoints) {
    EntityContainer c;
    auto* arc = new qbArc2d();
    arc->center = GeVecPt3D(10, 20, 0);
    arc->radius = 5;
    arc->startAngle = 270;  // polar 90: top
    arc->endAngle = 450;    // polar -90: bottom, through +x
    c.push_back(arc);
    EXPECT_FALSE(arc->isThreePoint);
    EXPECT_NEAR(arc->firstPoint.x, 10, 1e-9);
    EXPECT_NEAR(arc->firstPoint.y, 25, 1e-9);
    EXPECT_NEAR(arc->secondPoint.x, 15, 1e-9);
    EXPECT_NEAR(arc->secondPoint.y, 20, 1e-9);
    EXPECT_NEAR(arc->thirdPoint.x, 10, 1e-9);
    EXPECT_NEAR(arc->thirdPoint.y, 15, 1e-9);
    expectBox(c, 10, 15, 15, 25);

    auto* flat = new qbArc2d(0, 0, 1, 30, 30);  // equal angles: no sample
    c.push_back(flat);
    EXPECT_EQ(c.size(), 2);
    expectBox(c, 10, 15, 15, 25);
}

// The extents sample an arc a fixed number of times whatever its angles: at
// angles so large that the step vanishes in rounding the push still ends.
TEST(EntityContainerArc, HugeAnglesEndTheSampling) {
    const double cases[][2] = {
        {-1e17, -99999999999999968.0},  // the step is below the angles' resolution
        {1e30, -1e30},
        {-1e30, 1e30},
        {5e29, 5e29},
    };
    for (const auto& angles : cases) {
        EntityContainer c;
        c.push_back(new qbPoint(0, 0));
        auto* arc = new qbArc2d(0, 0, 1, angles[0], angles[1]);
        c.push_back(arc);
        EXPECT_EQ(c.size(), 2);
        EXPECT_GE(c.minX, -1);
        EXPECT_LE(c.maxX, 1);
    }
}

class TextBox : public testing::Test {
protected:
    // A text of 8 characters: the stub measures 8 x height x factor wide.
    static qbText* text(double maxWidth, int h = 0, int v = 0, double angle = 0) {
        auto* t = new qbText(100, 200, angle, L"12345678");
        t->textHeight = 0.01;  // times the drawing scale 100: 1 unit high
        t->maxWidth = maxWidth;
        t->hAlignment = h;
        t->vAlignment = v;
        return t;
    }
    static void loadBridgeStandIn() {
        ASSERT_NE(dlopen(QB_TEXT_EXTENTS_LIB, RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    }
};

// Without the bridge texts are boxed 1 x 1; once a library exporting the
// measuring function is loaded globally, the next text is measured.
TEST_F(TextBox, MeasuredOnceTheBridgeIsLoaded) {
    {
        EntityContainer c;
        c.push_back(text(-1));
        expectBox(c, 100, 101, 200, 201);
        double w = 7, h = 9;
        getTextExtents(w, h, 2, 1, L"ab");
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 9);
    }
    loadBridgeStandIn();
    {
        EntityContainer c;
        c.push_back(text(-1));
        expectBox(c, 100, 108, 200, 201);
        double w = 7, h = 9;
        getTextExtents(w, h, 2, 0.5, L"ab");
        EXPECT_EQ(w, 2);  // the stub measures only with the expected fonts
        EXPECT_EQ(h, 2);
    }
}

TEST_F(TextBox, MaxWidthAlignmentAndAngle) {
    loadBridgeStandIn();
    struct Case {
        double maxWidth;
        int h, v;
        double angle;
        double minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {5, 0, 0, 0, 100, 105, 200, 201},          // capped at the limit
        {-1, 0, 0, 0, 100, 108, 200, 201},
        {0, 0, 0, 0, 100, 108, 200, 201},          // 0 means no limit
        {20, 0, 0, 0, 100, 108, 200, 201},         // limit above the width
        {-1, 1, 1, 0, 96, 104, 199.5, 200.5},      // centred, middle
        {-1, 2, 2, 0, 92, 100, 199, 200},          // right, top
        {-1, 0, 0, 90, 99, 100, 200, 208},         // turned like the drawn text
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.maxWidth << " " << k.h << " " << k.v << " " << k.angle);
        EntityContainer c;
        c.push_back(text(k.maxWidth, k.h, k.v, k.angle));
        expectBox(c, k.minX, k.maxX, k.minY, k.maxY);
    }
}

}  // namespace
