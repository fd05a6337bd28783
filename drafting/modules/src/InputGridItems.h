#pragma once
// The grid entries of module inputs: made from an input's declaration, laid
// out in groups, read back into the inputs' values, and reset to defaults.
#include <string>

#include "DrawModule.h"
#include "GridItems.h"
#include "InputGrid.h"
#include "InputItem.h"

namespace tessary {

// The grid entry of one input and its sub-entries (a point's X and Y).
class GridBinding : public InputGridItem {
public:
    ui::PropertyItem* item = nullptr;  // owned by the grid once added
    std::vector<ui::PropertyItem*> subItems;
    void applyState(bool hidden, bool disabled) override;
};

// Makes the input's grid entry (caption, value, description, the item as its
// data) and its binding; null for a bools input whose captions do not match.
std::unique_ptr<ui::PropertyItem> makeGridItem(InputItem& item);

// Adds the entries to the grid: inputs without a group at the top level,
// the others in a group per groupName placed where its first input stands.
void layoutGrid(CPropList& grid, InputItems& items);

// Copies each entry's value into its input's value, by the value's class.
void syncGridToValues(InputItems& items);

// Sets every input that has a default in the module's Input element (a
// section always) back to it, value and entry.
void resetToDefaults(InputItems& items, const XmlNode& input);

// Puts the points picked for them into the point-list inputs of the same
// name, value and entry; true when there were any.
bool applyPointPreset(InputItems& items, const PointPreset& preset);

// Makes the input items of a module: the block-scale input, then one per
// declaration (those refused are left out); settings section the module's Name.
InputItems makeModuleInputs(const XmlNode& module);

}  // namespace tessary
