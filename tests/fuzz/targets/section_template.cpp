// Section templates: evaluated for a section of a few values, the drawing
// painted onto a small surface.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Morvask.h"
#include "Section.h"
#include "gfx/RecordingSurface.h"

QB_FUZZ_TARGET(section_template) {
    const std::filesystem::path file =
        fuzz::writeInput(fuzz::scratchFolder() / "template.xml", data, size);
    XmlNode sectionTemplate;
    if (!sectionTemplate.ReadFile(fuzz::widePath(file))) return 0;
    XmlNode element;
    element.ReadMemory(L"<section name='n'><h>200</h><b>100</b><t>8</t><tw>6</tw><d>50</d></section>");
    SectionDrawing* drawing = CreateSection(
        sectionTemplate, element, [](int, const wchar_t*, const wchar_t*, double, const wchar_t*) {});
    if (drawing) {
        gfx::RecordingSurface surface(64, 64);
        DrawSection(drawing, &surface, 64, 64);
    }
    FreeSection(drawing);
    return 0;
}
