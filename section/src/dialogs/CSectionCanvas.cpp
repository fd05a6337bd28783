// The section preview control of the section dialogs.
#include "CSectionCanvas.h"

#include <functional>

#include "SectionDialogMessages.h"
#include "SectionDrawing.h"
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
    messages_.clear();
    auto it = section_manager::sectionTemplates.find(section_.type);
    if (it == section_manager::sectionTemplates.end()) return;

    EnumSectionProperty receiver{&section_};
    using namespace std::placeholders;
    XmlNode element = section_.toXml();
    SectionDrawing* drawing =
        CreateSection(it->second, element,
                      std::bind(&EnumSectionProperty::onSectionProperty, &receiver, _1, _2, _3, _4, _5));
    if (drawing) {
        messages_ = drawing->messages;
        // The messages get a band of their own under the drawing.
        height -= messageBand();
        if (surface && width > 0 && height > 0) DrawSection(drawing, surface, width, height);
        FreeSection(drawing);
    } else {
        messages_.push_back(kSectionNotMade);
    }
    if (ui::Window* target = parent()) target->send(kMsgSectionPreviewDrawn, 0, 0);
}

void CSectionCanvas::paint(gfx::Surface& surface)
{
    ui::CustomControl::paint(surface);
    drawSection(&surface, width(), height());
    if (messages_.empty()) return;
    // The messages in red in the band under the drawing, one line each.
    const int band = messageBand();
    surface.ResetTransform();
    surface.FillRectangle(gfx::Brush(gfx::Color::FromRgb(255, 255, 255)),
                          gfx::RectF{0, static_cast<double>(height() - band), static_cast<double>(width()),
                                     static_cast<double>(band)});
    const gfx::Font font(L"宋体", 9, gfx::FontStyleRegular, gfx::FontUnit::Point);
    int top = height() - band + 3;
    for (const std::wstring& message : messages_) {
        surface.DrawString(message, font, gfx::Brush(gfx::Color::FromRgb(200, 0, 0)),
                           gfx::PointF{4, static_cast<double>(top)});
        top += kMessageLine;
    }
}

int CSectionCanvas::messageBand() const
{
    return static_cast<int>(messages_.size()) * kMessageLine + (messages_.empty() ? 0 : 4);
}
