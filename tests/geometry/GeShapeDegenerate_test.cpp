// Degenerate and absurd dimensions: every standard shape builds, computes its
// properties, draws and answers its closed forms without crashing or
// hanging; the values are whatever the formulas make of the input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "GeRollingHShape.h"
#include "GeShapeFactory.h"
#include "GeTShapeRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {


// One degenerate input. value is written into every parameter of a shape.
struct DegenerateCase {
    const char* name;
    double value;
};

// Makes gtest print the case by its name instead of its raw bytes.
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

// The parameter pairs a shape type, as an int passed to the factory, with a degenerate value.
class ShapeDegenerate : public ::testing::TestWithParam<std::tuple<int, DegenerateCase>> {};

TEST_P(ShapeDegenerate, BuildsComputesAndDraws)
{
    const auto type = static_cast<GeShapeType>(std::get<0>(GetParam()));
    const DegenerateCase& c = std::get<1>(GetParam());
    std::unique_ptr<GeRegion> shape(GeShapeFactory::Create(type));
    ASSERT_NE(shape, nullptr);
    std::vector<ShapeParam> params;
    shape->GetParameters(params);
    ASSERT_FALSE(params.empty());
    // Every dimension gets the same value, so thicknesses and radii equal or exceed the overall
    // sizes.
    for (ShapeParam& p : params) *p.value = c.value;
    shape->angle = 1e6;  // an angle far outside one turn
    // ResetProperties is needed before calcSectionProperties so that the new dimensions are used.
    shape->ResetProperties();
    calcSectionProperties(*shape);
    EXPECT_TRUE(shape->built);
    RecordingVisitor v;
    shape->Draw(v);
    EXPECT_FALSE(v.calls.empty());
    double value = 0;
    // The return values and results are ignored: these calls only have to return.
    shape->GetWarpingConstant(value);
    shape->GetShearAreaX(value);
    shape->GetShearAreaY(value);
    shape->GetTorsionConstant(value);
    std::unique_ptr<GeRegion> copy(shape->Clone());
    // A clone must carry the same number of pieces as its source.
    EXPECT_EQ(copy->children.size(), shape->children.size());
}

INSTANTIATE_TEST_SUITE_P(
    AllShapes, ShapeDegenerate,
    ::testing::Combine(::testing::Range(1, 15),
                       ::testing::Values(DegenerateCase{"zero", 0}, DegenerateCase{"negative", -5},
                                         DegenerateCase{"huge", 1e15},
                                         DegenerateCase{"nan", std::numeric_limits<double>::quiet_NaN()},
                                         DegenerateCase{"infinite", std::numeric_limits<double>::infinity()})),
    [](const auto& info) {
        // Names each case by type number and value name, for example "3_nan".
        return std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

TEST(ShapeDegenerate, ZeroRootRadiusGivesADefinedArea)
{
    GeRollingHShape h(200, 100, 5.5, 8, 0);
    calcSectionProperties(h);
    // 2·100·8 + 5.5·(200 − 2·8) = 1600 + 1012 = 2612. With no root fillets nothing is added at the
    // corners.
    EXPECT_NEAR(h.area, 2612, 1e-9);
    EXPECT_NEAR(h.perimeter, 2 * 100 + 2 * 100 - 2 * 5.5 + 4 * 8 + 2 * 184, 1e-9);
    EXPECT_TRUE(std::isfinite(h.Ix));
    EXPECT_TRUE(std::isfinite(h.Zpx));

    GeTShapeRegion t(100, 200, 8, 12, 0);
    calcSectionProperties(t);
    // 200·12 + 8·(100 − 12) = 3104.
    EXPECT_NEAR(t.area, 3104, 1e-9);
    EXPECT_TRUE(std::isfinite(t.Iy));
}

TEST(ShapeDegenerate, SpecificationTextsStayWithinTheirBuffer)
{
    // Six numbers of 301 digits each need far more than the 256-character
    // buffer: the text is cut, never written past it.
    GeRollingHShape h(1e300, 1e300, 1e300, 1e300, 0);
    const std::string spec = h.GetSpec();
    // 255 characters plus the terminator fill the 256-character buffer exactly.
    EXPECT_EQ(spec.size(), 255u);
    EXPECT_EQ(spec.substr(0, 2), "H1");
}

TEST(ShapeDegenerate, ZeroThicknessHasNoArea)
{
    for (int type = 1; type <= 14; ++type) {
        std::unique_ptr<GeRegion> shape(GeShapeFactory::Create(static_cast<GeShapeType>(type)));
        std::vector<ShapeParam> params;
        shape->GetParameters(params);
        bool hasThickness = false;
        // Only these names count as thicknesses. They are set to zero wherever they appear.
        for (ShapeParam& p : params)
            if (p.name == "t" || p.name == "tw" || p.name == "tf1" || p.name == "tf2") {
                *p.value = 0;
                hasThickness = true;
            }
        // Shapes without a thickness parameter are skipped.
        if (!hasThickness) continue;
        // Radii too, so that no fillet is left over.
        for (ShapeParam& p : params)
            if (p.name == "r" || p.name == "r1") *p.value = 0;
        // Labels any failure with the class that produced it.
        SCOPED_TRACE(shape->GetClassName());
        shape->ResetProperties();
        calcSectionProperties(*shape);
        EXPECT_NEAR(shape->area, 0, 1e-9);
    }
}

}  // namespace
