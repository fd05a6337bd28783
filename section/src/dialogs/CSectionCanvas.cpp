// The section preview control of the section dialogs.
#include "CSectionCanvas.h"

#include <functional>

#include "SectionDialogMessages.h"
#include "SectionFunctions.h"
#include "SectionManager.h"
#include "gfx/Surface.h"

CSectionCanvas::CSectionCanvas()
{
    // White under the drawing, as the renderer expects a cleared device.
    setBackground(0xFFFFFFFF);
}

void CSectionCanvas::drawSection(gfx::Surface* surface, int width, int height)
{
    auto it = section_manager::sectionTemplates.find(section_.type);
    if (it == section_manager::sectionTemplates.end()) return;

    EnumSectionProperty receiver{&section_};
    using namespace std::placeholders;
    XmlNode element = section_.toXml();
    SectionDrawing* drawing =
        CreateSection(it->second, element,
                      std::bind(&EnumSectionProperty::onSectionProperty, &receiver, _1, _2, _3, _4, _5));
    if (drawing) {
        if (surface && width > 0 && height > 0) DrawSection(drawing, surface, width, height);
        FreeSection(drawing);
    }
    if (ui::Window* target = parent()) target->send(kMsgSectionPreviewDrawn, 0, 0);
}

void CSectionCanvas::paint(gfx::Surface& surface)
{
    ui::CustomControl::paint(surface);
    drawSection(&surface, width(), height());
}
