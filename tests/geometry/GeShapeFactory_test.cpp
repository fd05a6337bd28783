/*
 * Tests GeShapeFactory, which maps each display text to a GeShapeType and creates the matching
 * region. The tests check the creator's default dimensions and orientation for each class, and
 * getSectionParam's copying of named values from a map into dimensions. The kTypes table ties each
 * text to its enum value, class name and expected default area, and its order must match
 * TypeTexts. Create with a parameter map starts from the defaults and overrides only the named
 * keys, and derived members such as a pipe's R follow the new dimensions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "GeShapeFactory.h"
#include "GeCShapeRegion.h"
#include "GePipeRegion.h"
#include "GeRollingHShape.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

struct TypeRow {
    const wchar_t* text;
    GeShapeType type;
    const char* className;
    // An area of 0 means the default area is only checked to be positive.
    double area;  // of the creators' default dimensions
};

// Row i must hold enum value i + 1 and the i-th entry of TypeTexts.
const TypeRow kTypes[] = {
    {L"矩形截面", GeShapeType::Rect, "GeRectRegion", 9600},
    {L"角钢", GeShapeType::AngleIron, "GeAngleIronRegion", 116.1997},
    {L"工字钢", GeShapeType::CommonRollingIShape, "GeCommonRollingIShapeRegion", 0},
    {L"槽钢", GeShapeType::SlotWare, "GeSlotWareRegion", 0},
    {L"圆管", GeShapeType::Pipe, "GePipeRegion", 3.14159265358979 * (24 * 24 - 20.5 * 20.5)},
    {L"圆钢", GeShapeType::Circle, "GeCircleRegion", 3.14159265358979 / 4},
    {L"热轧H型钢", GeShapeType::RollingHShape, "GeRollingHShape",
     2 * 46 * 5.2 + 3.8 * (80 - 10.4) + 100 * (1 - 3.14159265358979 / 4)},
    {L"热轧T型钢", GeShapeType::TShape, "GeTShapeRegion",
     37 * 7 + 4.5 * 43 + 2 * 2.333 * 2.333 * (1 - 3.14159265358979 / 4)},
    {L"矩形管", GeShapeType::Tube, "GeTubeRegion", 120 * 80 - 114 * 74},
    {L"C型钢", GeShapeType::CShape, "GeCShapeRegion", 2 * 150 + 2 * 2 * 48 + 2 * 2 * 18},
    {L"卷边C型钢", GeShapeType::C2Shape, "GeC2ShapeRegion", 3 * 150 + 2 * 3 * 57 + 2 * 3 * 17},
    {L"卷边Z型钢", GeShapeType::ZShape, "GeZShapeRegion", 5 * 150 + 2 * 5 * 55 + 2 * 5 * 15},
    {L"斜卷边Z型钢", GeShapeType::Z2Shape, "GeZ2ShapeRegion", 0},
    {L"焊接H型钢", GeShapeType::WeldHShape, "GeWeldHShape", 2 * 200 * 10 + 6 * 280},
};

TEST(ShapeFactory, TypeTextsInTestOrder)
{
    const auto& texts = GeShapeFactory::TypeTexts();
    ASSERT_EQ(texts.size(), std::size(kTypes));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], kTypes[i].text) << i;
        EXPECT_EQ(static_cast<std::size_t>(kTypes[i].type), i + 1);
        // TypeOf must map each text back to its own type.
        EXPECT_EQ(GeShapeFactory::TypeOf(kTypes[i].text), kTypes[i].type) << i;
    }
}

TEST(ShapeFactory, OnlyExactTextsSelectAShape)
{
    // Matching is exact. Texts with surrounding spaces, a different case or only a prefix are
    // rejected.
    for (const wchar_t* text : {L"", L"角钢 ", L" 角钢", L"c型钢", L"H型钢", L"卷边", L"矩形"}) {
        EXPECT_EQ(GeShapeFactory::TypeOf(text), GeShapeType::None);
        EXPECT_EQ(GeShapeFactory::Create(text), nullptr);
    }
    EXPECT_EQ(GeShapeFactory::Create(GeShapeType::None), nullptr);
}

TEST(ShapeFactory, CreatesEachClassWithTheCreatorsDefaults)
{
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.className);
        std::unique_ptr<GeRegion> shape(GeShapeFactory::Create(row.text));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetClassName(), row.className);
        EXPECT_TRUE(shape->isCCW);
        EXPECT_EQ(shape->angle, 0);
        // A newly created shape is not built until its properties are computed.
        EXPECT_FALSE(shape->built);
        expectPoint(shape->basePoint, 0, 0, 0);
        calcSectionProperties(*shape);
        EXPECT_GT(shape->area, 0);
        // A small absolute tolerance of 1e-4 works here because every expected value is a
        // closed-form sum of the default dimensions.
        if (row.area > 0) {
            EXPECT_NEAR(shape->area, row.area, 1e-4);
        }
    }
    // The C keeps its default lip depth 20.
    std::unique_ptr<GeRegion> c(GeShapeFactory::Create(GeShapeType::CShape));
    EXPECT_EQ(dynamic_cast<GeCShapeRegion&>(*c).a, 20);
    std::unique_ptr<GeRegion> pipe(GeShapeFactory::Create(GeShapeType::Pipe));
    EXPECT_EQ(dynamic_cast<GePipeRegion&>(*pipe).R, 24);
}

TEST(ShapeFactory, GetSectionParamCopiesOnlyPresentKeys)
{
    // The map has h and b but no tw, and its B1 is upper-case.
    const std::map<std::wstring, double> params = {{L"h", 200}, {L"b", 100}, {L"B1", 7}};
    double h = 80, b = 46, tw = 3.8;
    getSectionParam(params, L"h", h);
    getSectionParam(params, L"b", b);
    getSectionParam(params, L"tw", tw);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(b, 100);
    // A missing key leaves the variable at its previous value.
    EXPECT_EQ(tw, 3.8);
    double b1 = 46;
    getSectionParam(params, L"b1", b1);  // keys compare case-sensitively
    EXPECT_EQ(b1, 46);
}

TEST(ShapeFactory, CreateWithParamsOverridesOnlyTheNamedDimensions)
{
    const std::map<std::wstring, double> params = {{L"h", 200}, {L"b", 100}, {L"t", 8},
                                                   {L"tw", 6},  {L"d", 60},  {L"x", 1}};
    std::unique_ptr<GeRegion> h(GeShapeFactory::Create(GeShapeType::RollingHShape, params));
    auto& hShape = dynamic_cast<GeRollingHShape&>(*h);
    EXPECT_EQ(hShape.H, 200);
    // A single b sets both flange widths, and a single t sets both flange thicknesses.
    EXPECT_EQ(hShape.B1, 100);
    EXPECT_EQ(hShape.B2, 100);  // one flange width for both flanges
    EXPECT_EQ(hShape.tf1, 8);
    EXPECT_EQ(hShape.tf2, 8);
    EXPECT_EQ(hShape.tw, 6);
    EXPECT_EQ(hShape.r, 5);  // not named: the default

    std::unique_ptr<GeRegion> c(GeShapeFactory::Create(GeShapeType::CShape, params));
    auto& cShape = dynamic_cast<GeCShapeRegion&>(*c);
    EXPECT_EQ(cShape.h, 200);
    EXPECT_EQ(cShape.b, 100);
    EXPECT_EQ(cShape.t, 8);
    // The C has no use for d, tw or x, and its lip depth a keeps its default.
    EXPECT_EQ(cShape.a, 20);

    std::unique_ptr<GeRegion> pipe(GeShapeFactory::Create(GeShapeType::Pipe, params));
    EXPECT_EQ(dynamic_cast<GePipeRegion&>(*pipe).D, 60);
    // R is recomputed as 60 / 2 = 30 from the new diameter.
    EXPECT_EQ(dynamic_cast<GePipeRegion&>(*pipe).R, 30);  // follows the diameter
    EXPECT_EQ(dynamic_cast<GePipeRegion&>(*pipe).t, 8);

    // No shape is made for None, even when parameters are given.
    EXPECT_EQ(GeShapeFactory::Create(GeShapeType::None, params), nullptr);
}

}  // namespace
