// Section values and the sectionEntity statement; built when Brivane links
// the section library.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EntityContainer.h"
#include "GeAngleIronRegion.h"
#include "GeCShapeRegion.h"
#include "Morvask.h"
#include "ScriptDeclarations.h"
#include "SectionManager.h"
#include "SectionProperties.h"
#include "entityOutput.h"
#include "qbEntities.h"
#include "xSection.h"

namespace {

// Both helpers look up a member by a range over the wstring. memberText gives the result's text
// and memberKind its class name.
std::wstring memberText(xSection& value, const std::wstring& name) {
    xVariantPointer result(value.MemberData(name.data(), name.data() + name.size()));
    return result->toString();
}

const char* memberKind(xSection& value, const std::wstring& name) {
    xVariantPointer result(value.MemberData(name.data(), name.data() + name.size()));
    return result->_ClassName();
}

// A section with no type answers every member with the real 0. IsKindOf matches the exact class,
// so an xSection is not an xVariant.
TEST(SectionValue, Members) {
    xSection value(L"s");
    EXPECT_EQ(memberText(value, L"secName"), L"0");  // no type: the real 0 for everything
    EXPECT_STREQ(memberKind(value, L"secType"), "xReal");
    EXPECT_FALSE(value.IsKindOf("xVariant"));
    EXPECT_TRUE(value.IsKindOf("xSection"));

    value.sec.name = L"L50x5";
    value.sec.type = L"等边角钢";
    value.sec.params[L"b1"] = 50.0;
    value.sec.params[L"b2"] = 45.0;
    value.sec.params[L"t"] = 5.0;
    value.sec.props[L"t"] = SectionPropValue{4.0, L"wins"};
    value.sec.props[L"Spec"] = SectionPropValue{std::wstring(L"L50"), L""};
    section nested;
    nested.name = L"inner";
    nested.type = L"圆钢";
    nested.params[L"d"] = 20.0;
    value.sec.params[L"bar"] = nested;
    EXPECT_EQ(value.toString(), L"L50x5");
    EXPECT_EQ(memberText(value, L"secType"), L"等边角钢");
    EXPECT_EQ(memberText(value, L"secName"), L"L50x5");
    // For this type, "B" reads b1 and "b" reads b2, so the letter case of a member name matters
    // here.
    EXPECT_EQ(memberText(value, L"B"), L"50");
    EXPECT_EQ(memberText(value, L"b"), L"45");
    EXPECT_EQ(memberText(value, L"t"), L"4");  // a property wins over a parameter
    EXPECT_EQ(memberText(value, L"Spec"), L"L50");
    // An unknown member gives 0, and minXY with no properties gives the origin point.
    EXPECT_EQ(memberText(value, L"nothing"), L"0");
    EXPECT_EQ(memberText(value, L"minXY"), L"(0,0,0)");
    // A parameter holding a section comes back as an xSection whose text is its name.
    EXPECT_STREQ(memberKind(value, L"bar"), "xSection");
    EXPECT_EQ(memberText(value, L"bar"), L"inner");

    value.sec.type = L"圆管";
    value.sec.params[L"d"] = 89.0;
    value.sec.props[L"MaxX"] = SectionPropValue{44.5, L""};
    value.sec.props[L"MaxY"] = SectionPropValue{std::wstring(L"x"), L""};
    EXPECT_EQ(memberText(value, L"D"), L"89");
    // After the type changes, "B" no longer reaches b1 and gives 0, so the mapping depends on the
    // type. In maxXY the MaxY property holds text, so its y becomes 0.
    EXPECT_EQ(memberText(value, L"B"), L"0");
    EXPECT_EQ(memberText(value, L"maxXY"), L"(44.5,0,0)");

    // Changing d after Clone leaves the copy at 89.
    std::unique_ptr<xVariant> copy(value.Clone());
    value.sec.params[L"d"] = 1.0;
    ASSERT_TRUE(copy->IsKindOf("xSection"));
    EXPECT_EQ(memberText(static_cast<xSection&>(*copy), L"D"), L"89");
}

// init must run before isBaseSectionType can know any type. Without templates the test is skipped
// rather than failed.
TEST(SectionValue, ModuleInput) {
    // The section library knows its types once it has read its templates.
    section_manager::init();
    if (!section_manager::isBaseSectionType(L"角钢")) GTEST_SKIP() << "no section templates installed";
    // defaultValue is read as type:name. A type the library does not know leaves both the type and
    // the name empty.
    struct Case {
        const wchar_t* markup;
        const wchar_t* type;
        const wchar_t* name;
    } cases[] = {
        {L"<section name=\"sec\" defaultValue=\"角钢:50x40x5\"/>", L"角钢", L"50x40x5"},
        {L"<section name=\"sec\" defaultValue=\"没有:1x2\"/>", L"", L""},
    };
    for (const Case& c : cases) {
        XmlNode declaration;
        ASSERT_TRUE(declaration.ReadMemory(c.markup));
        std::unique_ptr<xVariant> value(ProcessXmlInput(declaration));
        ASSERT_NE(value, nullptr) << c.markup;
        ASSERT_TRUE(value->IsKindOf("xSection")) << c.markup;
        EXPECT_EQ(value->GetName(), L"sec") << c.markup;
        EXPECT_EQ(static_cast<xSection&>(*value).sec.type, c.type) << c.markup;
        EXPECT_EQ(value->toString(), c.name) << c.markup;
    }
}

// The angle section sets only b1, b2 and t. The statement must supply the radii itself, and
// expectedAngle checks this with r1 = 1 and r = 3.5.
class SectionEntities : public ::testing::Test {
protected:
    void SetUp() override {
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xReal(L"blockScale", 1));
        auto* angle = new xSection(L"angle");
        angle->sec.type = L"角钢";
        angle->sec.params[L"b1"] = 50.0;
        angle->sec.params[L"b2"] = 40.0;
        angle->sec.params[L"t"] = 5.0;
        expression.AddVariant(angle);
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
    }
    int run(const std::wstring& markup) {
        XmlNode statement;
        EXPECT_TRUE(statement.ReadMemory(markup)) << "bad markup";
        return output->Parse(statement);
    }
    std::vector<const qbEntityBase*> entities() {
        std::vector<const qbEntityBase*> all;
        for (const qbEntityBase& e : *output->container) all.push_back(&e);
        return all;
    }
    // The angle's outline computed directly, for comparison.
    GeAngleIronRegion expectedAngle(double rotation, double x, double y) {
        GeAngleIronRegion region;
        region.B = 50;
        region.b = 40;
        region.t = 5;
        region.r1 = 1;
        region.r = 3.5;
        region.angle = rotation;
        region.SetBasePoint(GeVecPt3D(x, y, 0));
        calcSectionProperties(region);
        return region;
    }

    XmlNode settings{L"drawingSettings"};
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

TEST_F(SectionEntities, AngleRotatedAndMoved) {
    // A scale of 0 still draws at full size, since the expected region is unscaled. Rotation 90
    // becomes pi/2 radians. The lineStyle given here shows up as curveStyle 2 on each line.
    EXPECT_EQ(run(LR"X(<sectionEntity from="angle" angle="90" offsetX="100" scale="0" lineStyle="虚线"/>)X"), prDone);
    const GeAngleIronRegion expected = expectedAngle(std::numbers::pi / 2, 100, 0);
    const auto all = entities();
    // The container holds the lines first, in drawnLines order, and then the arcs, in arcs order;
    // the indexing below depends on this.
    ASSERT_EQ(all.size(), expected.drawnLines.size() + expected.arcs.size());
    for (std::size_t i = 0; i < expected.drawnLines.size(); ++i) {
        ASSERT_TRUE(all[i]->IsKindOf(etLine));
        const auto& line = static_cast<const qbLine&>(*all[i]);
        EXPECT_NEAR(line.startPoint.x, expected.drawnLines[i].start.x, 1e-9);
        EXPECT_NEAR(line.startPoint.y, expected.drawnLines[i].start.y, 1e-9);
        EXPECT_NEAR(line.endPoint.x, expected.drawnLines[i].end.x, 1e-9);
        EXPECT_EQ(line.curveStyle, 2);
    }
    for (std::size_t i = 0; i < expected.arcs.size(); ++i) {
        const auto* entity = all[expected.drawnLines.size() + i];
        ASSERT_TRUE(entity->IsKindOf(etArc));
        const auto& arc = static_cast<const qbArc2d&>(*entity);
        const GeOutlineArc& outline = expected.arcs[i];
        // Arcs are stored as three points: the first at startAngle and the third at endAngle. The
        // container derives the radius, hence the looser tolerance.
        EXPECT_TRUE(arc.isThreePoint);
        EXPECT_NEAR(arc.firstPoint.x, outline.center.x + outline.radius * std::cos(outline.startAngle), 1e-9);
        EXPECT_NEAR(arc.thirdPoint.y, outline.center.y + outline.radius * std::sin(outline.endAngle), 1e-9);
        EXPECT_NEAR(arc.radius, outline.radius, 1e-6);  // derived by the container
    }
}

// Moved far from the origin the outline keeps its shape wherever the
// drawing's numbers can keep it (it is built about the origin and then
// moved); where they cannot (at 1e20 or 1e29 every point of the angle rounds
// to a few) the statement is refused and told, as it is beyond the drawing's
// range (1e31). Nothing of a refused outline is drawn.
TEST_F(SectionEntities, FarFromTheOriginDrawnWithItsShapeOrTold) {
    // The drawing at the origin is the reference. Each moved drawing must match it entity by
    // entity, in the same order, after the offset is subtracted.
    ASSERT_EQ(run(LR"X(<sectionEntity from="angle" angle="30"/>)X"), prDone);
    std::vector<std::pair<GeVecPt3D, GeVecPt3D>> near;  // each line's ends, each arc's first and third points
    for (const qbEntityBase* e : entities()) {
        if (e->IsKindOf(etArc))
            near.emplace_back(static_cast<const qbArc2d*>(e)->firstPoint, static_cast<const qbArc2d*>(e)->thirdPoint);
        else
            near.emplace_back(static_cast<const qbLine*>(e)->startPoint, static_cast<const qbLine*>(e)->endPoint);
    }
    ASSERT_GT(near.size(), 4u);
    for (const double offset : {1e6, 1e9, 1e11}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        output->container->clear();
        ASSERT_EQ(run(L"<sectionEntity from=\"angle\" angle=\"30\" offsetX=\"" + std::to_wstring(offset) +
                      L"\" offsetY=\"-" + std::to_wstring(offset) + L"\"/>"),
                  prDone);
        const auto all = entities();
        ASSERT_EQ(all.size(), near.size());
        // The tolerance is a few units of rounding at the offset's size. For 1e9 it is 4 * 1e9 *
        // 2.3e-16 = 9.2e-7.
        const double precision = 4 * offset * 2.3e-16;
        for (std::size_t i = 0; i < all.size(); ++i) {
            GeVecPt3D a, b;
            if (all[i]->IsKindOf(etArc)) {
                a = static_cast<const qbArc2d*>(all[i])->firstPoint;
                b = static_cast<const qbArc2d*>(all[i])->thirdPoint;
            } else {
                a = static_cast<const qbLine*>(all[i])->startPoint;
                b = static_cast<const qbLine*>(all[i])->endPoint;
            }
            EXPECT_NEAR(a.x - offset, near[i].first.x, precision) << i;
            EXPECT_NEAR(a.y + offset, near[i].first.y, precision) << i;
            EXPECT_NEAR(b.x - offset, near[i].second.x, precision) << i;
            EXPECT_NEAR(b.y + offset, near[i].second.y, precision) << i;
        }
    }
    struct Refused {
        const wchar_t* offset;
        const wchar_t* message;
    };
    for (const Refused& c : {Refused{L"1e20", L"section too far from the origin to keep its shape"},
                             Refused{L"1e29", L"section too far from the origin to keep its shape"},
                             Refused{L"1e31", L"value beyond the range of a drawing"}}) {
        SCOPED_TRACE(testing::Message() << "offset " << std::string(c.offset, c.offset + std::wcslen(c.offset)));
        output->container->clear();
        // TakeStatementFailures is called first to empty the failures left by earlier statements,
        // so exactly one is counted below.
        entityOutput::TakeStatementFailures();
        EXPECT_EQ(run(L"<sectionEntity from=\"angle\" offsetX=\"" + std::wstring(c.offset) + L"\"/>"), prNotHandled);
        EXPECT_TRUE(entities().empty());
        const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].message, c.message);
    }
}

TEST_F(SectionEntities, Mirrored) {
    // The mirror line through (0,0) and (0,1) is the y axis, so x is negated. Two equal mirror
    // points give the plain drawing. Both runs add to the same container, so the mirrored entities
    // come first and the plain ones follow.
    EXPECT_EQ(run(LR"X(<sectionEntity from="angle" mirPoint1="Point(0,0)" mirPoint2="Point(0,1)"/>)X"), prDone);
    EXPECT_EQ(run(LR"X(<sectionEntity from="angle" mirPoint1="Point(3,3)" mirPoint2="Point(3,3)"/>)X"), prDone);
    const GeAngleIronRegion expected = expectedAngle(0, 0, 0);
    const auto all = entities();
    const std::size_t count = expected.drawnLines.size() + expected.arcs.size();
    ASSERT_EQ(all.size(), 2 * count);
    for (std::size_t i = 0; i < expected.drawnLines.size(); ++i) {
        const auto& mirrored = static_cast<const qbLine&>(*all[i]);
        const auto& plain = static_cast<const qbLine&>(*all[count + i]);
        EXPECT_NEAR(mirrored.startPoint.x, -expected.drawnLines[i].start.x, 1e-9);
        EXPECT_NEAR(mirrored.startPoint.y, expected.drawnLines[i].start.y, 1e-9);
        EXPECT_NEAR(plain.startPoint.x, expected.drawnLines[i].start.x, 1e-9);
    }
}

// A statement with no from draws nothing and returns prDone. A from that is a number, a section
// without a type, or a type with no shape of its own returns prNotHandled. None of these adds an
// entity.
TEST_F(SectionEntities, WhatIsNotDrawn) {
    EXPECT_EQ(run(L"<sectionEntity/>"), prDone);
    EXPECT_EQ(run(L"<sectionEntity from=\"12\"/>"), prNotHandled);
    expression.AddVariant(new xSection(L"empty"));
    EXPECT_EQ(run(L"<sectionEntity from=\"empty\"/>"), prNotHandled);
    auto* odd = new xSection(L"odd");
    odd->sec.type = L"等边角钢";  // no standard shape of its own
    expression.AddVariant(odd);
    EXPECT_EQ(run(L"<sectionEntity from=\"odd\"/>"), prNotHandled);
    EXPECT_EQ(output->container->size(), 0);
}

TEST_F(SectionEntities, CShapeKeepsItsDefaultLip) {
    // The section's lip a of 99 is not used. The expected shape keeps height 160 and takes 50, 20
    // and 2 for its other dimensions. Both the entity count and the drawn height must match it.
    auto* c = new xSection(L"c");
    c->sec.type = L"C型钢";
    c->sec.params[L"a"] = 99.0;
    c->sec.params[L"h"] = 160.0;
    expression.AddVariant(c);
    EXPECT_EQ(run(L"<sectionEntity from=\"c\"/>"), prDone);
    GeCShapeRegion expected(160, 50, 20, 2);
    calcSectionProperties(expected);
    EXPECT_EQ(static_cast<std::size_t>(output->container->size()),
              expected.drawnLines.size() + expected.arcs.size());
    EXPECT_DOUBLE_EQ(output->container->maxY - output->container->minY, expected.maxY - expected.minY);
}

TEST_F(SectionEntities, DeclarationsCopySections) {
    // A section declaration whose value names an existing section stores an xSection of the same
    // type under the new name.
    EXPECT_EQ(run(L"<section name=\"copy\" value=\"angle\"/>"), prDone);
    xVariant* copy = expression.Find(L"copy");
    ASSERT_TRUE(copy && copy->IsKindOf("xSection"));
    EXPECT_EQ(static_cast<xSection*>(copy)->sec.type, L"角钢");
}

}  // namespace

