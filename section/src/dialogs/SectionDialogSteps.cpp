// Steps shared by the basic section dialog and the section definition dialog.
#include "SectionDialogSteps.h"

#include "CPropList.h"
#include "SectionManager.h"

void setUpSectionGrid(CPropList& grid)
{
    grid.showHeader(true, L"参数", L"值");
    grid.showDescription(true);
    grid.setMarkModified(true);
}

void fillStandardSections(ui::ComboBox& box, std::vector<const section*>& sections,
                          const std::wstring& type)
{
    // The box and the vector are cleared together so their indices stay paired. The pointers refer
    // to records held in gbSections.
    box.resetContent();
    sections.clear();
    auto it = section_manager::gbSections.find(type);
    if (it == section_manager::gbSections.end()) {
        box.enable(false);
        return;
    }
    box.enable(true);
    for (const section& record : it->second) {
        box.addString(record.name);
        sections.push_back(&record);
    }
}

void sectionFromGrid(const CPropList& grid, section& record)
{
    // A text value is taken as it is; any other value goes through the row's display text.
    if (const ui::PropertyItem* nameRow = grid.row(kSectionNameRow)) {
        if (const std::wstring* text = std::get_if<std::wstring>(&nameRow->value()))
            record.name = *text;
        else
            record.name = nameRow->valueText();
    }
    record.params.clear();
    record.props.clear();
    // Rows come in map key order. Rows of any other kind are skipped, so the name row never
    // becomes a parameter.
    for (const auto& [name, item] : grid.rows()) {
        if (const auto* real = dynamic_cast<const CRealProp*>(item))
            record.params[name] = real->number();
        else if (const auto* nested = dynamic_cast<const CSectionProp*>(item))
            record.params[name] = nested->value();
    }
}

std::wstring selectedText(const ui::ComboBox& box)
{
    // A box with no selection gives empty text.
    const int index = box.curSel();
    if (index < 0) return {};
    std::wstring text = box.itemText(index);
    if (text.size() > 1000) return {};
    return text;
}
