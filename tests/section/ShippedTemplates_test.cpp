// The shipped templates and the standard section library, evaluated as a
// user gets them.
#include <gtest/gtest.h>

#include <cmath>

#include "SectionDrawing.h"
#include "SectionInternal.h"
#include "SectionManager.h"
#include "SectionTestSupport.h"
#include "os/codepage.h"

namespace {

class ShippedData : public ::testing::Test {
protected:
    // The shipped data is loaded once for the whole suite, so every test sees the same library,
    // and it is reset afterwards so that later suites start empty.
    static void SetUpTestSuite()
    {
        section_library::reset();
        section_library::loadFrom(shippedDataDir());
    }
    static void TearDownTestSuite() { section_library::reset(); }
};

TEST_F(ShippedData, EveryBaseTypeHasATemplate)
{
    const std::vector<std::wstring> expected = {
        L"矩形截面", L"矩形管",    L"圆管",      L"圆钢",        L"热轧H型钢",
        L"焊接H型钢", L"工字钢",    L"角钢",      L"槽钢",        L"热轧T型钢",
        L"C型钢",    L"卷边C型钢", L"卷边Z型钢", L"斜卷边Z型钢",
    };
    // Vector equality also checks order, so the types must be listed in the order the library
    // holds them.
    EXPECT_EQ(section_manager::baseSectionTypes, expected);
}

TEST_F(ShippedData, EveryTemplateEvaluatesWithItsDefaults)
{
    for (auto& [type, tmpl] : section_manager::sectionTemplates) {
        SCOPED_TRACE(os::to_utf8(type));
        ReportedProps props;
        // An empty <section> element gives no parameters, so each template runs on its own
        // defaults; the callback files the reported properties under index 0.
        XmlNode element(L"section");
        SectionDrawing* drawing = CreateSection(tmpl, element, props.callback());
        ASSERT_NE(drawing, nullptr);
        EXPECT_GT(props.number(0, L"Area"), 0);
        EXPECT_GT(props.number(0, L"Ix"), 0);
        for (const wchar_t* name : {L"G", L"ix", L"iy", L"Wx", L"Wy"}) {
            ASSERT_TRUE(props.has(0, name)) << "missing property";
            EXPECT_GT(props.number(0, name), 0);
        }
        // ix is the radius of gyration, sqrt(Ix / Area), which must match to 1e-9.
        EXPECT_NEAR(props.number(0, L"ix"),
                    std::sqrt(props.number(0, L"Ix") / props.number(0, L"Area")), 1e-9);
        // Outline, two dimensions and the caption.
        int dimensions = 0, texts = 0, curves = 0;
        for (const auto& record : drawing->entities) {
            dimensions += record->IsKindOf(kDimLength);
            texts += record->IsKindOf(kText);
            curves += record->IsKindOf(kCurve);
        }
        EXPECT_EQ(dimensions, 2);
        EXPECT_EQ(texts, 1);
        EXPECT_GT(curves, 0);
        FreeSection(drawing);
    }
}

}  // namespace
