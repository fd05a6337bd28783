#pragma once

#include <functional>

#include "SectionApi.h"

class XmlNode;
struct SectionDrawing;  // opaque outside the section library
namespace gfx {
class Surface;
}

// Receiver of the properties that CreateSection reports: index (0 the
// section itself, 1, 2, ... its attached sections), name, text value (null
// for a number), number value, description. The texts live for the call only.
using SectionPropertyCallback = std::function<void(
    int index, const wchar_t* name, const wchar_t* textValue, double value,
    const wchar_t* description)>;

extern "C" {
// Evaluates the template for the section given in its element form, reports
// its properties and returns its drawing (the caller frees it with
// FreeSection), or null when the template has no input list.
SECTION_API SectionDrawing* CreateSection(XmlNode& sectionTemplate, XmlNode& sectionXml,
                                          SectionPropertyCallback callback);
// Releases a drawing of CreateSection; null is allowed.
SECTION_API void FreeSection(SectionDrawing* drawing);
// Paints the drawing fitted into the width x height pixels at the origin of
// the device (a gfx::Surface). Does nothing without a drawing or device, or
// with a size below 1.
SECTION_API void DrawSection(SectionDrawing* drawing, gfx::Surface* hdc, int width, int height);
}
