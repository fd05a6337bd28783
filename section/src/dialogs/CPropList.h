#pragma once
// The parameter grid of the section dialogs and its rows: a real-number row
// and a section row whose button opens the basic section dialog.
#include <map>
#include <string>

#include "SectionRecord.h"
#include "morvask/XmlNode.h"
#include "ui/PropertyGrid.h"

// A row holding a real number.
class CRealProp : public ui::PropertyItem {
public:
    CRealProp(const std::wstring& caption, const std::wstring& description, ui::Param data,
              double value);
    double number() const;
    // The base library's text of the number.
    std::wstring valueText() const override;
    // Typed text becomes the number; text that is no number is refused, so
    // the row keeps its value and nothing is reported.
    bool setValueFromText(const std::wstring& text) override;
};

// A row holding a text the section library keeps (the section's name): a
// character the library's file cannot hold is refused as it is typed, and
// the user is told.
class CTextProp : public ui::PropertyItem {
public:
    CTextProp(const std::wstring& caption, const std::wstring& text);
    bool setValueFromText(const std::wstring& text) override;
};

// A row holding a nested section; its button opens the basic section dialog.
class CSectionProp : public ui::PropertyItem {
public:
    CSectionProp(const std::wstring& caption, const std::wstring& valueText,
                 const std::wstring& description, ui::Param data);

    section& value() { return section_; }
    const section& value() const { return section_; }
    std::wstring& filter() { return filter_; }

    // The section's name, or its compact text, or "(未定义)".
    std::wstring valueText() const override;
    bool hasButton() const override { return true; }
    // Runs the basic section dialog over the row's section and filter; OK
    // takes its result. The grid's parent learns of it at its next refresh.
    void onButton() override;

private:
    section section_;
    std::wstring filter_;
};

class CPropList : public ui::PropertyGrid {
public:
    // Rebuilds every row from a template's "section/input" node: first the
    // name row "名称" (key "sectionName"), then one row per child element
    // with a name ("section" children give section rows, all others real
    // rows).
    void build(const XmlNode& input);
    // The name row takes the section's name; each row named like one of its
    // parameters takes the value when the kinds agree (number into a real
    // row, section into a section row).
    void load(const section& record);

    // The rows by name (a later row of the same name replaces an earlier one).
    const std::map<std::wstring, ui::PropertyItem*>& rows() const { return rows_; }
    ui::PropertyItem* row(const std::wstring& name) const;
    const XmlNode& inputNode() const { return input_; }

protected:
    // Tells the parent window with the grid-changed message.
    void onPropertyChanged(ui::PropertyItem* item) override;

private:
    XmlNode input_;
    std::map<std::wstring, ui::PropertyItem*> rows_;
};

// The key of the name row.
inline const wchar_t* const kSectionNameRow = L"sectionName";
