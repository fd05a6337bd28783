#pragma once
// Steps shared by the two section dialogs.
#include <string>
#include <vector>

#include "SectionRecord.h"
#include "ui/Lists.h"

class CPropList;

// The grid's look: header "参数" / "值", description area.
void setUpSectionGrid(CPropList& grid);

// Refills the standard-section box with the standard sections of the type
// (by name, in library order) and the list of their records; the box is
// disabled when the type has none.
void fillStandardSections(ui::ComboBox& box, std::vector<const section*>& sections,
                          const std::wstring& type);

// The section the grid's rows give: the name from the name row, parameter
// and property maps emptied, then every real row as a number and every
// section row as a nested section, in row-name order. Type and the other
// texts stay.
void sectionFromGrid(const CPropList& grid, section& record);

// A combo box's selected text, limited to 1000 characters (longer reads as
// empty, as an item whose length is out of range).
std::wstring selectedText(const ui::ComboBox& box);
