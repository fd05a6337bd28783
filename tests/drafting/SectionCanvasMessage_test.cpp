// The section input's preview says so when the template makes no section of
// the values (a value that is not a finite number), and says nothing otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "DraftingTestSupport.h"
#include "GridItems.h"
#include "SectionManager.h"
#include "gfx/RecordingSurface.h"

namespace {

using drafting_test::PluginTest;

std::vector<std::wstring> paintedTexts(tessary::CSectionCanvas& canvas) {
    gfx::RecordingSurface surface(200, 150);
    canvas.paint(surface);
    std::vector<std::wstring> texts;
    for (const gfx::Record& record : surface.RecordsOf(gfx::RecordKind::String)) texts.push_back(record.text);
    return texts;
}

using SectionCanvasMessageTest = PluginTest;

TEST_F(SectionCanvasMessageTest, ValuesWithoutASectionAreReportedInThePreview) {
    section_manager::init();
    tessary::CSectionCanvas canvas;
    canvas.shown.type = L"圆管";
    canvas.shown.params[L"d"] = 89.0;
    canvas.shown.params[L"t"] = 4.0;
    const std::wstring message = L"截面参数有误，无法生成截面";
    auto texts = paintedTexts(canvas);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), message), 0);
    canvas.shown.params[L"d"] = std::numeric_limits<double>::quiet_NaN();
    texts = paintedTexts(canvas);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), message), 1);
}

}  // namespace
