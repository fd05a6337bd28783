// The parameter grid of the section dialogs and its real-number and section rows.
#include "CPropList.h"

#include "CBaseSectionDlg.h"
#include "SectionDialogMessages.h"
#include "SectionRecord.h"
#include "morvask/TextFunctions.h"

// --- CRealProp ---------------------------------------------------------------

CRealProp::CRealProp(const std::wstring& caption, const std::wstring& description, ui::Param data,
                     double value)
    : ui::PropertyItem(caption, ui::Value(value), description, data)
{
}

// A value that is not a number reads as 0.
double CRealProp::number() const
{
    const double* number = std::get_if<double>(&value());
    return number ? *number : 0.0;
}

std::wstring CRealProp::valueText() const { return lexical_cast<std::wstring>(number()); }

// Text that does not parse is refused, and the old value stays.
bool CRealProp::setValueFromText(const std::wstring& text)
{
    double number = 0;
    try {
        number = lexical_cast<double>(text);
    } catch (...) {
        return false;
    }
    setValue(number);
    return true;
}

// --- CTextProp -----------------------------------------------------------------

CTextProp::CTextProp(const std::wstring& caption, const std::wstring& text)
    : ui::PropertyItem(caption, ui::Value(text))
{
}

bool CTextProp::setValueFromText(const std::wstring& text)
{
    std::wstring kept = text;
    // Checks the characters before storing them, with the grid's top-level window as owner, or
    // none when the row is not in a grid.
    RefuseUnstorableCharacters(kept, grid() ? grid()->topLevel() : nullptr);
    return ui::PropertyItem::setValueFromText(kept);
}

// --- CSectionProp --------------------------------------------------------------

CSectionProp::CSectionProp(const std::wstring& caption, const std::wstring& valueText,
                           const std::wstring& description, ui::Param data)
    : ui::PropertyItem(caption, ui::Value(valueText), description, data)
{
    // The row's text comes from its section; only the button changes it.
    allowEdit(false);
}

// Derived from the held section each time, not from the text the row was made with.
std::wstring CSectionProp::valueText() const { return sectionRowText(section_); }

// Opens a nested basic section dialog, restricted by this row's filter and started from the held
// section when it has a type. The section changes only on OK, but the row redraws either way.
void CSectionProp::onButton()
{
    CBaseSectionDlg dialog;
    if (!filter_.empty()) dialog.setFilter(filter_);
    if (!section_.type.empty()) dialog.setInitialSection(section_);
    ui::Window* owner = grid() ? grid()->topLevel() : nullptr;
    if (dialog.runModal(owner) == ui::kIdOk) section_ = dialog.result();
    redraw();
}

// --- CPropList -------------------------------------------------------------------

void CPropList::build(const XmlNode& input)
{
    // Clears the old rows and keeps a copy of the input node, so the grid does not depend on the
    // caller's node.
    removeAll();
    input_ = input;
    rows_.clear();
    setNameColumnWidth(width() / 2);

    std::wstring name = input_.GetProperty(L"name");
    if (name.empty()) name = L"unnamed";
    auto nameRow = std::make_unique<CTextProp>(L"名称", name);
    nameRow->setName(kSectionNameRow);
    // The name row is the first row and is found by kSectionNameRow. A child using the same name
    // would replace it in rows_, though both rows stay in the grid.
    rows_[kSectionNameRow] = addProperty(std::move(nameRow));

    for (const XmlNode& child : input_.children) {
        const std::wstring& rowName = child.GetProperty(L"name");
        // A child without a name attribute gets no row.
        if (rowName.empty()) continue;
        const std::wstring& caption = child.GetProperty(L"caption");
        const std::wstring& desc = child.GetProperty(L"desc");
        std::unique_ptr<ui::PropertyItem> row;
        if (child.name == L"section") {
            auto sectionRow = std::make_unique<CSectionProp>(caption, L"", desc, 0);
            // A copy, because the default-value reader takes a non-const node.
            XmlNode declaration = child;
            sectionRow->value().fromDefaultValueXml(declaration);
            sectionRow->filter() = child.GetProperty(L"filter");
            row = std::move(sectionRow);
        } else {
            // A default that is no number shows 0.
            const double value = lexical_cast<double>(child.GetProperty(L"defaultValue"), 0.0);
            row = std::make_unique<CRealProp>(caption, desc, 0, value);
        }
        row->setName(rowName);
        rows_[rowName] = addProperty(std::move(row));
    }
}

void CPropList::load(const section& record)
{
    if (ui::PropertyItem* nameRow = row(kSectionNameRow)) nameRow->setValue(record.name);
    // Only rows whose names appear in the record change. A number reaches only a real row, and a
    // nested section only a section row; any other pairing is skipped.
    for (const auto& [name, item] : rows_) {
        auto it = record.params.find(name);
        if (it == record.params.end()) continue;
        if (const double* number = std::get_if<double>(&it->second)) {
            if (auto* real = dynamic_cast<CRealProp*>(item)) real->setValue(*number);
        } else if (auto* sectionRow = dynamic_cast<CSectionProp*>(item)) {
            sectionRow->value() = *std::get<NestedSection>(it->second);
            sectionRow->redraw();
        }
    }
}

ui::PropertyItem* CPropList::row(const std::wstring& name) const
{
    auto it = rows_.find(name);
    return it == rows_.end() ? nullptr : it->second;
}

// Tells the parent window, normally the section dialog, that a row changed, passing the row and
// this grid.
void CPropList::onPropertyChanged(ui::PropertyItem* item)
{
    if (ui::Window* target = parent())
        target->send(kMsgSectionGridChanged, reinterpret_cast<ui::Param>(item),
                     reinterpret_cast<ui::Param>(this));
}
