#pragma once
// The section preview of the section dialogs: runs the section's template on
// every paint, collects the computed properties into its section and draws
// the result.
#include "SectionRecord.h"
#include "ui/Controls.h"

class CSectionCanvas : public ui::CustomControl {
public:
    CSectionCanvas();
    // The section shown; the dialogs assign it and invalidate the control.
    section& value() { return section_; }
    const section& value() const { return section_; }

    // Runs the template of the section's type (nothing without one), stores
    // the reported properties, renders the drawing when the control has an
    // area, and tells the parent with the preview-drawn message.
    void drawSection(gfx::Surface* surface, int width, int height);
    void paint(gfx::Surface& surface) override;

private:
    section section_;
};
