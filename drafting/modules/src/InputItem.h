#pragma once
// Module inputs: one input item per declaration of a module's Input element,
// holding its typed script value (restored from the settings store), its
// texts and its conditions. Releasing an item stores its value.
#include <memory>
#include <string>
#include <vector>

#include "Morvask.h"

namespace tessary {

class InputGridItem;  // the dialogs' grid binding of an item (InputGrid.h)

struct InputItem {
    std::wstring section;  // settings section: the module's Name
    std::wstring type;     // bool, int, real, string, point, points, bools, strings, section
    std::wstring caption;
    std::wstring name;
    std::wstring desc;
    std::wstring groupName;
    std::wstring invisibleCondition;
    std::wstring disableCondition;
    std::wstring uiDisplay;
    int pointsToPick = 2;  // points: the `input` attribute
    XmlNode declaration;   // a copy of the declaring element
    std::unique_ptr<xVariant> value;
    bool hidden = false;
    bool disabled = false;
    bool storeOnRelease = true;
    std::unique_ptr<InputGridItem> grid;  // set by a dialog; none in quick draw

    InputItem();
    InputItem(const InputItem&) = delete;
    InputItem& operator=(const InputItem&) = delete;
    // Stores the value first when storeOnRelease is set.
    ~InputItem();
};

using InputItems = std::vector<std::unique_ptr<InputItem>>;

// Fills the item from the declaration: its texts, its value from defaultValue
// and then, unless persist reads as false, from the settings store. False for
// an unknown type, an empty name, or a bools/strings list that is missing or
// inconsistent.
bool parseInputItem(const XmlNode& declaration, InputItem& item);

// The declaration of the block-scale input the dialogs put first.
XmlNode blockScaleDeclaration(const XmlNode& module);

// Sets a value from a declaration's default text, by the value's class (the
// default-values buttons; a section input is reset from the declaration).
void setValueFromDefault(xVariant& value, const XmlNode& declaration);

// The value with its name as one text holding every detail that changes a
// drawing (numbers at full precision, a section with its parameters): equal
// texts, equal values.
std::wstring inputValueText(const xVariant& value);

// Store and restore one value under (section, value name).
void saveInputValue(const xVariant& value, const std::wstring& section);
void loadInputValue(const std::wstring& section, xVariant& value);

// Evaluates the invisible/disable conditions and uiDisplay of every item over
// a context holding copies of all values, setting hidden and disabled. An
// expression that cannot be evaluated leaves its flag and adds a line naming
// the input and the error to `errors`.
void applyInputConditions(InputItems& items, std::vector<std::wstring>& errors);

}  // namespace tessary
