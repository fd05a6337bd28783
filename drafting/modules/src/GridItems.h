#pragma once
// The property-grid pieces of the script-drawing dialogs: the grid control,
// items for the input types (boolean, real, check list, point list, section)
// and the section picture.
#include <string>
#include <vector>

#include "SectionRecord.h"
#include "ui/ui.h"

namespace tessary {

// Message a grid sends its dialog after the user changed a property
// (wparam the item, lparam the grid), and the section picture's "drawn".
inline constexpr unsigned kPropertyChanged = 3006;
inline constexpr unsigned kSectionDrawn = 3013;

// The dialogs' grid: header "参数"/"值", description area, groups across,
// boolean texts "是"/"否", changes reported with 3006; the name column takes
// half of the grid's width.
class CPropList : public ui::PropertyGrid {
public:
    CPropList();
    // Applies the look the dialogs share.
    void setUp();
};

class CBooleanProp : public ui::PropertyItem {
public:
    CBooleanProp(bool value, const std::wstring& name, const std::wstring& description, ui::Param data);
    void setCaptions(const std::wstring& trueCaption, const std::wstring& falseCaption);
    std::wstring valueText() const override;
    bool setValueFromText(const std::wstring& text) override;

private:
    std::wstring trueCaption_ = L"是";
    std::wstring falseCaption_ = L"否";
};

// A text the module's settings keep: a character the settings file cannot
// hold is refused as it is typed, and the user is told.
class CTextProp : public ui::PropertyItem {
public:
    CTextProp(const std::wstring& name, const std::wstring& text, const std::wstring& description, ui::Param data);
    bool setValueFromText(const std::wstring& text) override;
};

// A double shown and read with the base library's number conversions.
class CRealProp : public ui::PropertyItem {
public:
    CRealProp(const std::wstring& name, const std::wstring& description, ui::Param data, double value);
    std::wstring valueText() const override;
    bool setValueFromText(const std::wstring& text) override;
};

// A list of options with check flags (at most 100 tracked); the value is the
// captions of the checked options joined by ",".
class CComboBoxExProp : public ui::PropertyItem {
public:
    static constexpr int kMaxChecks = 100;
    CComboBoxExProp(const std::wstring& name, const std::wstring& text, const std::wstring& description,
                    ui::Param data);
    std::vector<int> checks = std::vector<int>(kMaxChecks, 0);
    // Toggles the flag of an option; an index below 0 or past the options (or
    // past the tracked flags) changes nothing. True when a flag changed.
    bool toggle(int index);
    // Rebuilds the value text from the flags.
    void updateText();
    // Typed text: the captions to check, separated by ",".
    bool setValueFromText(const std::wstring& text) override;
    // The in-place list: the options (at most 100) with their check boxes,
    // 400 pixels high; a click on a box toggles its flag and the list stays
    // open; when it closes, the checked captions become the value and the
    // change is reported to the grid.
    std::vector<ui::DropRow> dropDownRows() const override;
    int dropDownMaxRows() const override;
    void onDropDownToggled(int row) override;
    void onDropDownClosed() override;
};

// The text of a point list; its button asks the dialog to let the user pick
// points in the drawing. The item's data holds its input item.
class CPointList : public ui::PropertyItem {
public:
    CPointList(const std::wstring& name, const std::wstring& text, const std::wstring& description,
               ui::Param data);
    int pointsToPick = 2;
    bool hasButton() const override { return true; }
    void onButton() override;
    std::wstring valueText() const override;
};

// A section: its button opens the section library's section dialog.
class CSectionProp : public ui::PropertyItem {
public:
    CSectionProp(const std::wstring& name, const std::wstring& text, const std::wstring& description,
                 ui::Param data);
    std::wstring filter;
    section chosen;
    bool hasButton() const override { return true; }
    void onButton() override;
    std::wstring valueText() const override;
};

// Runs the section library's basic section dialog when the library has one
// (1 = OK); -1 when it is not there.
int showBasicSectionDialog(section& result, const section& initial, const std::wstring& filter);

// The picture of a section, drawn through the section library's template.
class CSectionCanvas : public ui::CustomControl {
public:
    CSectionCanvas();
    section shown;
    void paint(gfx::Surface& surface) override;
};

// Implemented by the dialogs whose grids hold point-list items.
class PointPickOwner {
public:
    virtual ~PointPickOwner() = default;
    virtual void requestPointPick(const std::wstring& inputName, int count) = 0;
};

}  // namespace tessary
