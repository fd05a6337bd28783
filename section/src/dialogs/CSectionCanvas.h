#pragma once
// The section preview of the section dialogs: runs the section's template on
// every paint, collects the computed properties into its section and draws
// the result.
#include <string>
#include <vector>

#include "SectionRecord.h"
#include "ui/Controls.h"

// Said when the template makes no section of the values given.
inline constexpr const wchar_t* kSectionNotMade = L"截面参数有误，无法生成截面";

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
    // Paints the section and, over it, the messages of the last run.
    void paint(gfx::Surface& surface) override;

    // What the last run of the template reported: kSectionNotMade when it
    // made no section, the template's own messages (a run stopped by the
    // statement budget) otherwise; empty for a sound run.
    const std::vector<std::wstring>& messages() const { return messages_; }

private:
    // Pixels under the drawing that the messages take.
    static constexpr int kMessageLine = 16;
    int messageBand() const;

    section section_;
    std::vector<std::wstring> messages_;
};
