// Renders the preview of every shipped template with its default values into
// a PNG (section_previews/ in the test's working folder, for a look by eye)
// and checks that the picture shows the section: a black background, the red
// outline, the green dimensions with their yellow texts, and the white caption
// under the shape (captions carry no colour of their own).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SectionDrawing.h"
#include "SectionFunctions.h"
#include "gfx/CairoSurface.h"
#include "gfx/RecordingSurface.h"
#include "morvask/XmlNode.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> shippedTemplates()
{
    std::vector<fs::path> files;
    const fs::path folder = fs::path(QB_SOURCE_DIR) / "data" / "Templates";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct Colours {
    int red = 0, green = 0, yellow = 0, white = 0, other = 0;
};

Colours countColours(gfx::CairoSurface& image)
{
    Colours c;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const gfx::Color p = image.Pixel(x, y);
            if (p.R() > 128 && p.G() < 64 && p.B() < 64)
                ++c.red;
            else if (p.G() > 128 && p.R() < 64 && p.B() < 64)
                ++c.green;
            else if (p.R() > 128 && p.G() > 128 && p.B() < 64)
                ++c.yellow;
            else if (p.R() > 128 && p.G() > 128 && p.B() > 128)
                ++c.white;
            else if (p.R() + p.G() + p.B() > 0)
                ++c.other;
        }
    }
    return c;
}

TEST(SectionPreviewPng, EveryShippedTemplateShowsItsSection)
{
    const std::vector<fs::path> templates = shippedTemplates();
    if (templates.empty()) GTEST_SKIP() << "no shipped templates";
    const fs::path out = fs::current_path() / "section_previews";
    fs::create_directories(out);

    for (const fs::path& file : templates) {
        SCOPED_TRACE(file.filename().string());
        XmlNode tmpl;
        ASSERT_TRUE(tmpl.ReadFile(file.wstring()));
        XmlNode element(L"section");
        SectionDrawing* drawing =
            CreateSection(tmpl, element, [](int, const wchar_t*, const wchar_t*, double,
                                            const wchar_t*) {});
        ASSERT_NE(drawing, nullptr);

        gfx::CairoSurface image(400, 300);
        DrawSection(drawing, &image, 400, 300);
        // Every dimension and caption of the drawing reaches the surface.
        gfx::RecordingSurface calls(400, 300);
        DrawSection(drawing, &calls, 400, 300);
        std::size_t texts = 0;
        bool captioned = false;
        for (const auto& record : drawing->entities) {
            texts += record->IsKindOf(kText) || record->IsKindOf(kDimLength);
            captioned = captioned || record->IsKindOf(kText);
        }
        EXPECT_EQ(calls.Count(gfx::RecordKind::String), texts);
        FreeSection(drawing);
        EXPECT_TRUE(image.WritePng((out / file.stem()).string() + ".png"));

        EXPECT_EQ(image.Pixel(0, 0).argb, 0xFF000000u);
        EXPECT_EQ(image.Pixel(399, 299).argb, 0xFF000000u);
        const Colours c = countColours(image);
        EXPECT_GT(c.red, 200) << "outline";
        EXPECT_GT(c.green, 100) << "dimension lines";
        EXPECT_GT(c.yellow, 10) << "dimension texts";
        if (captioned) {
            EXPECT_GT(c.white, 30) << "caption";
        }
    }
}

}  // namespace
