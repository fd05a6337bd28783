// The profiled-steel dialog.
#include "ProfiledSteelDialog.h"

#include "DrawCommands.h"
#include "GuardedCommand.h"
#include "Morvask.h"
#include "SectionManager.h"

namespace tessary {

namespace {

// Control ids that the code below looks up or binds. The other ids in the template are used only
// there, or in the empty click handlers of the constructor.
constexpr int kGrid = 6000, kType = 6001, kPassPoint = 6002, kSection = 6004, kSideView = 6005;
constexpr int kAdd = 6030, kRemove = 6032, kCanvas = 6033;

// A function-local static, built on the first call and shared by every dialog. The constructor
// builds the dialog from it, so the ids here must match the constants above.
const ui::DialogTemplate& steelTemplate() {
    static const ui::DialogTemplate tpl{
        6050, L"截面绘制", 414, 392,
        {
            {-1, ui::Kind::Static, {7, 9, 34, 8}, L"截面类型"},
            {kType, ui::Kind::ComboBox, {44, 7, 110, 100}, L"", ui::style_vscroll},
            {kSection, ui::Kind::ComboBox, {160, 7, 160, 100}, L"", ui::style_vscroll},
            {kAdd, ui::Kind::Button, {326, 6, 20, 14}, L"+"},
            {kRemove, ui::Kind::Button, {350, 6, 20, 14}, L"-"},
            {kGrid, ui::Kind::PropertyGrid, {7, 26, 170, 220}, L"", ui::style_border},
            {kCanvas, ui::Kind::Custom, {180, 26, 230, 220}, L"", ui::style_border},
            {-1, ui::Kind::GroupBox, {7, 252, 130, 62}, L"通过点"},
            {kPassPoint, ui::Kind::ComboBox, {14, 264, 116, 60}, L""},
            {-1, ui::Kind::Static, {14, 282, 20, 8}, L"偏移"},
            {6006, ui::Kind::Edit, {36, 280, 44, 12}, L"0", ui::style_border},
            {6011, ui::Kind::Edit, {84, 280, 44, 12}, L"0", ui::style_border},
            {-1, ui::Kind::GroupBox, {142, 252, 130, 62}, L"旋转"},
            {-1, ui::Kind::Static, {149, 266, 34, 8}, L"旋转角度"},
            {6014, ui::Kind::Edit, {186, 264, 40, 12}, L"0", ui::style_border},
            {6015, ui::Kind::Edit, {230, 264, 36, 12}, L"", ui::style_border},
            {-1, ui::Kind::GroupBox, {277, 252, 130, 62}, L"竖向定向"},
            {6007, ui::Kind::Edit, {284, 264, 36, 12}, L"0", ui::style_border},
            {6008, ui::Kind::Edit, {324, 264, 36, 12}, L"0", ui::style_border},
            {6013, ui::Kind::Edit, {364, 264, 36, 12}, L"1", ui::style_border},
            {6035, ui::Kind::Button, {7, 322, 30, 14}, L"->"},
            {6018, ui::Kind::Button, {42, 322, 50, 14}, L"曲线实体"},
            {6021, ui::Kind::Button, {97, 322, 50, 14}, L"两点实体"},
            {6022, ui::Kind::Button, {152, 322, 50, 14}, L"截面图"},
            {-1, ui::Kind::GroupBox, {7, 342, 200, 40}, L"侧视图"},
            {kSideView, ui::Kind::ComboBox, {14, 356, 70, 60}, L""},
            {6027, ui::Kind::Button, {88, 355, 52, 14}, L"两点视图"},
            {6028, ui::Kind::Button, {144, 355, 52, 14}, L"曲线视图"},
            {-1, ui::Kind::GroupBox, {212, 322, 92, 30}, L"比例"},
            {-1, ui::Kind::Static, {218, 336, 34, 8}, L"绘图比例"},
            {6016, ui::Kind::Edit, {254, 334, 44, 12}, L"1", ui::style_border},
            {-1, ui::Kind::GroupBox, {212, 354, 92, 30}, L"扫掠/扭曲"},
            {-1, ui::Kind::Static, {218, 368, 20, 8}, L"角度"},
            {6029, ui::Kind::Button, {244, 366, 54, 14}, L"选择路径"},
            {ui::kIdCancel, ui::Kind::Button, {357, 370, 50, 14}, L"关闭"},
        }};
    return tpl;
}

// Returns empty when nothing is selected (curSel below 0) or the index is past the last item, so
// callers never read an item out of range.
std::wstring comboText(ui::ComboBox& combo) {
    const int index = combo.curSel();
    if (index < 0 || index >= combo.count()) return std::wstring();
    return combo.itemText(index);
}

}  // namespace

// grid_ and canvas_ are bound to their custom controls before any handler can run. Every
// kPropertyChanged message, including the ones that onTypeChanged and onSectionChanged send,
// rebuilds the edited section through recompute.
CProfiledSteelDrawDlg::CProfiledSteelDrawDlg() : Dialog(steelTemplate()) {
    grid_ = attach<CPropList>(kGrid);
    canvas_ = attach<CSectionCanvas>(kCanvas);
    handleCommand(kType, ui::Notify::SelChange, [this] { onTypeChanged(); });
    handleCommand(kSection, ui::Notify::SelChange, [this] { onSectionChanged(); });
    handleCommand(kAdd, ui::Notify::Clicked, [this] { onAdd(); });
    handleCommand(kRemove, ui::Notify::Clicked, [this] { onRemove(); });
    handleMessage(kPropertyChanged, [this](ui::Param, ui::Param) {
        recompute();
        return 0;
    });
    // Drawing a section as a solid or as views is not part of this dialog.
    for (int id : {6035, 6018, 6021, 6022}) handleCommand(id, ui::Notify::Clicked, [] {});
}

// The type list holds every template type except 通用截面. With no templates left, nothing is
// selected, and the section list and grid stay empty.
bool CProfiledSteelDrawDlg::onInit() {
    grid_->setUp();
    // Wide enough for the longest parameter name ("翼缘端圆弧半径 r1").
    grid_->setNameColumnWidth(132);
    auto* types = control<ui::ComboBox>(kType);
    // Ascending by UTF-16 code units, as the template map of the Windows build orders them.
    std::vector<std::wstring> names;
    for (const auto& [type, templateNode] : section_manager::sectionTemplates)
        if (type != L"通用截面") names.push_back(type);
    // Each wide character is copied into a char16_t string and the two are compared element by
    // element. Names are therefore ordered by code unit value, not by any locale collation.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::u16string ua(a.begin(), a.end()), ub(b.begin(), b.end());
        return ua < ub;
    });
    for (const std::wstring& name : names) types->addString(name);
    // onTypeChanged is called directly so the section list and the grid are filled for the first
    // type before the dialog shows.
    if (types->count() > 0) {
        types->setCurSel(0);
        onTypeChanged();
    }
    return true;
}

// Both the section combo and shown_ are rebuilt in step, so combo index i always names shown_[i],
// which onSectionChanged, onAdd and onRemove rely on. The grid and entries_ are then rebuilt from
// the children of the template's section/input node.
void CProfiledSteelDrawDlg::onTypeChanged() {
    auto* types = control<ui::ComboBox>(kType);
    if (types->curSel() < 0) return;
    const std::wstring type = comboText(*types);
    auto* sections = control<ui::ComboBox>(kSection);
    sections->resetContent();
    shown_.clear();
    // Standard sections come first, then user ones. A type missing from a library adds nothing
    // from that library.
    for (SectionLibrary* library : {&section_manager::gbSections, &section_manager::userSections}) {
        const auto found = library->find(type);
        if (found == library->end()) continue;
        for (const section& record : found->second) {
            shown_.push_back(record);
            sections->addString(record.name);
        }
    }
    // The pointers in entries_ refer to items of the grid, so both are emptied together.
    // Otherwise, entries would point at removed items.
    entries_.clear();
    grid_->removeAll();
    const auto templ = section_manager::sectionTemplates.find(type);
    if (templ != section_manager::sectionTemplates.end()) {
        XmlNode& root = templ->second;
        if (const XmlNode* input = root.GetNode(L"section/input")) {
            const std::wstring& defaultName = input->GetProperty(L"name");
            // The name row is keyed "sectionName", which recompute and onSectionChanged handle
            // apart from the parameters. A template input without a name attribute starts as
            // "unnamed".
            entries_[L"sectionName"] =
                grid_->add<ui::PropertyItem>(L"名称", defaultName.empty() ? std::wstring(L"unnamed") : defaultName);
            for (const XmlNode& child : input->children) {
                const std::wstring& name = child.GetProperty(L"name");
                // Children without a name attribute get no grid row, because the name is the key
                // that ties a row to a parameter of a section record.
                if (name.empty()) continue;
                if (child.name == L"section") {
                    auto* prop = grid_->add<CSectionProp>(child.GetProperty(L"caption"), std::wstring(),
                                                          child.GetProperty(L"desc"), 0);
                    prop->chosen.fromDefaultValueXml(const_cast<XmlNode&>(child));
                    prop->filter = child.GetProperty(L"filter");
                    entries_[name] = prop;
                } else {
                    // Any child other than a section element becomes a number row. Its
                    // defaultValue is parsed with 0.0 as the fallback given to lexical_cast.
                    entries_[name] = grid_->add<CRealProp>(child.GetProperty(L"caption"), child.GetProperty(L"desc"),
                                                           0, lexical_cast<double>(child.GetProperty(L"defaultValue"), 0.0));
                }
            }
        }
    }
    // edited_ starts as a fresh section carrying only the type. The message then makes recompute
    // fill in its name and parameters from the new grid and redraw the canvas.
    edited_ = section();
    edited_.type = type;
    send(kPropertyChanged);
}

// A selection with no matching record (index below 0 or past shown_) changes nothing.
void CProfiledSteelDrawDlg::onSectionChanged() {
    const int index = control<ui::ComboBox>(kSection)->curSel();
    if (index < 0 || index >= static_cast<int>(shown_.size())) return;
    const section& record = shown_[static_cast<std::size_t>(index)];
    if (auto name = entries_.find(L"sectionName"); name != entries_.end()) name->second->setValue(record.name);
    // Only entries whose key appears in record.params are written. Other rows keep their current
    // value, and parameters without a row are ignored.
    for (auto& [key, entry] : entries_) {
        if (key == L"sectionName") continue;
        const auto param = record.params.find(key);
        if (param == record.params.end()) continue;
        if (const double* number = std::get_if<double>(&param->second)) entry->setValue(*number);
        else if (auto* prop = dynamic_cast<CSectionProp*>(entry)) prop->chosen = *std::get<NestedSection>(param->second);
    }
    send(kPropertyChanged);
}

// edited_ is rebuilt from the grid rows, keeping the type set by onTypeChanged. A nested section
// is taken from a CSectionProp, and a number from any value holding a double. Other values leave
// their key out of params.
void CProfiledSteelDrawDlg::recompute() {
    if (auto name = entries_.find(L"sectionName"); name != entries_.end()) edited_.name = name->second->valueText();
    edited_.params.clear();
    edited_.props.clear();
    for (auto& [key, entry] : entries_) {
        if (key == L"sectionName") continue;
        if (auto* prop = dynamic_cast<CSectionProp*>(entry)) edited_.params[key] = prop->chosen;
        else if (const double* number = std::get_if<double>(&entry->value())) edited_.params[key] = *number;
    }
    // The canvas gets its own copy of edited_ and is invalidated so it repaints with the new
    // parameters.
    canvas_->shown = edited_;
    canvas_->invalidate();
}

// Sections are matched by name against shown_. For a known name, the shown entry is replaced,
// selected and reloaded into the grid. onSectionChanged sends kPropertyChanged, so edited_ is
// rebuilt from the values just written.
void CProfiledSteelDrawDlg::onAdd() {
    auto* sections = control<ui::ComboBox>(kSection);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i].name != edited_.name) continue;
        shown_[i] = edited_;
        sections->setCurSel(static_cast<int>(i));
        onSectionChanged();
        bool replaced = false;
        // Every standard record of the type with that name is overwritten. Only when none matched
        // is the first user record with that name overwritten. A standard section edited this way
        // therefore stays standard.
        if (auto standard = section_manager::gbSections.find(edited_.type); standard != section_manager::gbSections.end())
            for (section& record : standard->second)
                if (record.name == edited_.name) {
                    record = edited_;
                    replaced = true;
                }
        if (!replaced)
            if (auto user = section_manager::userSections.find(edited_.type); user != section_manager::userSections.end())
                for (section& record : user->second)
                    if (record.name == edited_.name) {
                        record = edited_;
                        break;
                    }
        // Only the first shown entry with the name is handled.
        return;
    }
    // An unknown name becomes a new user section of the type, appended to shown_ and the combo at
    // the same index so the two stay aligned.
    section_manager::userSections[edited_.type].push_back(edited_);
    shown_.push_back(edited_);
    // addString returns the index of the new item, which is then selected. Unlike a replace, the
    // grid is not reloaded here.
    sections->setCurSel(sections->addString(edited_.name));
}

// The libraries are left as they are, so a removed section comes back when its type is chosen
// again.
void CProfiledSteelDrawDlg::onRemove() {
    auto* sections = control<ui::ComboBox>(kSection);
    const int index = sections->curSel();
    if (index < 0 || index >= static_cast<int>(shown_.size())) return;
    shown_.erase(shown_.begin() + index);
    sections->deleteString(index);
    // The item that moved into the freed index is selected and loaded. Removing the last item, for
    // example index 2 of 3, leaves index 2 not below the new count of 2. Nothing is selected, and
    // the grid keeps the removed section's values.
    if (index < sections->count()) {
        sections->setCurSel(index);
        onSectionChanged();
    }
}

// The dialog lives on the stack for the modal loop inside guardedCommand. Sections kept with "+"
// stay in section_manager after it closes.
void cmdSectionDraw() {
    guardedCommand([] {
        CProfiledSteelDrawDlg dialog;
        dialog.runModal();
    });
}

}  // namespace tessary
