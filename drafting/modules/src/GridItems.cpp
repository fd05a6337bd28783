// Property-grid items of the script-drawing dialogs and the section picture.
#include "GridItems.h"

#include <dlfcn.h>

#include <map>

#include "InputItem.h"
#include "Morvask.h"
#include "SectionFunctions.h"
#include "SectionManager.h"
#include "os/dynamic_library.h"
#include "xPointList.h"

namespace tessary {

namespace {

// The dialog (or other window) that holds the grid of an item.
ui::Window* gridOwner(const ui::PropertyItem& item) {
    // Null when the item is not in a grid.
    ui::PropertyGrid* grid = item.grid();
    return grid ? grid->parent() : nullptr;
}

}  // namespace

CPropList::CPropList() = default;

void CPropList::setUp() {
    showHeader(true, L"参数", L"值");
    showDescription(true, 3);
    setBooleanTexts(L"是", L"否");
    setMarkModified(true);
    setChangeMessage(kPropertyChanged);
    // The name column takes half of the grid's current width.
    setNameColumnWidth(rect().width / 2);
}

// The two options are built from the captions the members hold at construction; setCaptions
// rebuilds them.
CBooleanProp::CBooleanProp(bool value, const std::wstring& name, const std::wstring& description,
                           ui::Param data)
    : PropertyItem(name, value, description, data) {
    addOption(trueCaption_);
    addOption(falseCaption_);
}

// The options are removed and added again so the drop list shows the new captions, and the item is
// redrawn.
void CBooleanProp::setCaptions(const std::wstring& trueCaption, const std::wstring& falseCaption) {
    trueCaption_ = trueCaption;
    falseCaption_ = falseCaption;
    removeAllOptions();
    addOption(trueCaption_);
    addOption(falseCaption_);
    redraw();
}

// A value that is not a bool shows the false caption.
std::wstring CBooleanProp::valueText() const {
    const bool* flag = std::get_if<bool>(&value());
    return flag && *flag ? trueCaption_ : falseCaption_;
}

// The current captions and the literals true/false/1/0 are accepted. Any other text returns false
// and leaves the value unchanged.
bool CBooleanProp::setValueFromText(const std::wstring& text) {
    if (text == trueCaption_ || text == L"true" || text == L"1") setValue(true);
    else if (text == falseCaption_ || text == L"false" || text == L"0") setValue(false);
    else return false;
    return true;
}

CTextProp::CTextProp(const std::wstring& name, const std::wstring& text, const std::wstring& description,
                     ui::Param data)
    : PropertyItem(name, text, description, data) {}

bool CTextProp::setValueFromText(const std::wstring& text) {
    // A copy is passed, because RefuseUnstorableCharacters may change it. It gets the grid's
    // top-level window, or null when the item has no grid.
    std::wstring kept = text;
    RefuseUnstorableCharacters(kept, grid() ? grid()->topLevel() : nullptr);
    return PropertyItem::setValueFromText(kept);
}

CRealProp::CRealProp(const std::wstring& name, const std::wstring& description, ui::Param data, double value)
    : PropertyItem(name, value, description, data) {}

std::wstring CRealProp::valueText() const {
    const double* number = std::get_if<double>(&value());
    return number ? lexical_cast<std::wstring>(*number) : std::wstring();
}

// Text that lexical_cast cannot read returns false, and the value is not touched.
bool CRealProp::setValueFromText(const std::wstring& text) {
    double number = 0;
    try {
        number = lexical_cast<double>(text);
    } catch (...) {
        return false;
    }
    setValue(number);
    return true;
}

CComboBoxExProp::CComboBoxExProp(const std::wstring& name, const std::wstring& text,
                                 const std::wstring& description, ui::Param data)
    : PropertyItem(name, text, description, data) {}

bool CComboBoxExProp::toggle(int index) {
    // Only the first min(option count, kMaxChecks) options have check slots; an index outside them
    // is refused.
    const int tracked = std::min(static_cast<int>(options().size()), kMaxChecks);
    if (index < 0 || index >= tracked) return false;
    checks[static_cast<std::size_t>(index)] = checks[static_cast<std::size_t>(index)] ? 0 : 1;
    updateText();
    return true;
}

// The checked captions are joined in option order with commas. Example: options A, B, C with A and
// C checked give "A,C".
void CComboBoxExProp::updateText() {
    std::wstring text;
    const int tracked = std::min(static_cast<int>(options().size()), kMaxChecks);
    for (int i = 0; i < tracked; ++i) {
        if (!checks[static_cast<std::size_t>(i)]) continue;
        if (!text.empty()) text += L",";
        text += options()[static_cast<std::size_t>(i)];
    }
    setValue(text);
}

// All or nothing: every caption is checked against the tracked options before any check changes,
// so one unknown caption rejects the whole text.
bool CComboBoxExProp::setValueFromText(const std::wstring& text) {
    std::vector<std::wstring> wanted;
    split_vector(wanted, text, L',', true);
    const int tracked = std::min(static_cast<int>(options().size()), kMaxChecks);
    for (const std::wstring& caption : wanted) {
        bool known = false;
        for (int i = 0; i < tracked; ++i) known = known || options()[static_cast<std::size_t>(i)] == caption;
        if (!known) return false;
    }
    for (int i = 0; i < tracked; ++i) {
        const std::wstring& option = options()[static_cast<std::size_t>(i)];
        checks[static_cast<std::size_t>(i)] =
            std::find(wanted.begin(), wanted.end(), option) != wanted.end() ? 1 : 0;
    }
    updateText();
    return true;
}

// Only tracked options are listed, each as a check box showing its current state.
std::vector<ui::DropRow> CComboBoxExProp::dropDownRows() const {
    std::vector<ui::DropRow> rows;
    const int listed = std::min(static_cast<int>(options().size()), kMaxChecks);
    for (int i = 0; i < listed; ++i) {
        ui::DropRow row;
        row.text = options()[static_cast<std::size_t>(i)];
        row.checkBox = true;
        row.checked = checks[static_cast<std::size_t>(i)] != 0;
        rows.push_back(row);
    }
    return rows;
}

// The drop list shows as many rows as fit in 400 at the drop-down's row height.
int CComboBoxExProp::dropDownMaxRows() const { return 400 / ui::DropDown::kRowHeight; }

// Toggling in the open list flips only the check. The text and the change notice wait until the
// list closes.
void CComboBoxExProp::onDropDownToggled(int row) {
    const int tracked = std::min(static_cast<int>(options().size()), kMaxChecks);
    if (row < 0 || row >= tracked) return;
    checks[static_cast<std::size_t>(row)] = checks[static_cast<std::size_t>(row)] ? 0 : 1;
}

void CComboBoxExProp::onDropDownClosed() {
    updateText();
    notifyChanged();
}

CPointList::CPointList(const std::wstring& name, const std::wstring& text, const std::wstring& description,
                       ui::Param data)
    : PropertyItem(name, text, description, data) {
    allowEdit(false);
}

// The item's data is read as an InputItem. Nothing happens unless that input holds an xPointList
// and the grid's owner is a PointPickOwner, which is asked for pointsToPick points.
void CPointList::onButton() {
    auto* input = reinterpret_cast<InputItem*>(data());
    if (!input || !input->value || !input->value->IsKindOf("xPointList")) return;
    if (auto* owner = dynamic_cast<PointPickOwner*>(gridOwner(*this)))
        owner->requestPointPick(input->name, pointsToPick);
}

// A value that is not text shows empty. An input holding an xPointList shows the list's own text
// instead of the stored string.
std::wstring CPointList::valueText() const {
    const std::wstring* text = std::get_if<std::wstring>(&value());
    if (!text) return std::wstring();
    auto* input = reinterpret_cast<InputItem*>(data());
    if (input && input->value && input->value->IsKindOf("xPointList"))
        return static_cast<const xPointList&>(*input->value).toText();
    return *text;
}

CSectionProp::CSectionProp(const std::wstring& name, const std::wstring& text, const std::wstring& description,
                           ui::Param data)
    : PropertyItem(name, text, description, data) {
    // Not editable by typing; the value changes only through the button's dialog.
    allowEdit(false);
}

void CSectionProp::onButton() {
    // chosen is passed as both result and initial section. Only a return of 1 takes the choice,
    // then the value is set, redrawn and reported.
    if (showBasicSectionDialog(chosen, chosen, filter) != 1) return;
    setValue(chosen.name);
    redraw();
    notifyChanged();
}

// Shows the chosen section's row text, not the stored string value.
std::wstring CSectionProp::valueText() const { return sectionRowText(chosen); }

int showBasicSectionDialog(section& result, const section& initial, const std::wstring& filter) {
    // The section library's dialog, bound by name in the library that holds
    // the section records (a section library without dialogs has none).
    using ShowFunction = int (*)(section&, const section&, const std::wstring&);
    // Looked up once per process and cached, including a null result. RTLD_NOLOAD only finds the
    // library if it is already loaded, and dlclose gives back the reference that dlopen took.
    static ShowFunction show = [] {
        const std::filesystem::path library = os::library_path_of(&section_manager::init);
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ShowFunction found = handle ? reinterpret_cast<ShowFunction>(dlsym(handle, "ShowBasicSectionDlg")) : nullptr;
        if (handle) dlclose(handle);
        return found;
    }();
    // Returns -1 when the library has no such function or the dialog throws.
    if (!show) return -1;
    try {
        return show(result, initial, filter);
    } catch (...) {
        return -1;
    }
}

CSectionCanvas::CSectionCanvas() = default;

// Starts from a white background. A section type without a template draws nothing more and sends
// no kSectionDrawn.
void CSectionCanvas::paint(gfx::Surface& surface) {
    surface.Clear(gfx::Color::FromRgb(255, 255, 255));
    const auto found = section_manager::sectionTemplates.find(shown.type);
    if (found == section_manager::sectionTemplates.end()) return;
    XmlNode xml = shown.toXml();
    EnumSectionProperty receiver;
    receiver.target = &shown;
    // CreateSection reports each section property through the callback, and the receiver writes it
    // into shown.
    SectionDrawing* drawing = CreateSection(
        found->second, xml, [&](int index, const wchar_t* name, const wchar_t* text, double value,
                                const wchar_t* description) {
            receiver.onSectionProperty(index, name, text, value, description);
        });
    const bool made = drawing != nullptr;
    DrawSection(drawing, &surface, rect().width, rect().height);
    FreeSection(drawing);
    // When no drawing was made, a red message is written at the top left in place of the section.
    if (!made) {
        // Values the template makes no section of: say so where the section would show.
        const gfx::Font font(L"宋体", 9, gfx::FontStyleRegular, gfx::FontUnit::Point);
        surface.DrawString(L"截面参数有误，无法生成截面", font, gfx::Brush(gfx::Color::FromRgb(200, 0, 0)),
                           gfx::PointF{4, 4});
    }
    // The parent window is told after each paint that reached the drawing step.
    if (parent()) parent()->send(kSectionDrawn);
}

}  // namespace tessary
