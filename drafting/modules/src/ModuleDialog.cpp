// The module dialog and the qbDrawScript road's use of it.
#include "ModuleDialog.h"

#include "Dunvale.h"
#include "ModuleDialogs.h"
#include "ModuleLibrary.h"
#include "os/profile.h"

namespace tessary {

namespace {

// Control ids of the template entries below; the constructor and the handlers look the grid,
// lists, preview and defaults button up by them.
constexpr int kGrid = 6000, kCategory = 6001, kModule = 6002, kPreview = 6003, kDefaults = 6035;

// Built once, on first use, and shared by every dialog; each entry gives its id, kind, box and
// caption, with -1 for labels no code looks up.
const ui::DialogTemplate& moduleDialogTemplate() {
    static const ui::DialogTemplate tpl{
        6000, L"模块", 603, 328,
        {
            {ui::kIdOk, ui::Kind::DefaultButton, {491, 306, 50, 14}, L"确定"},
            {ui::kIdCancel, ui::Kind::Button, {544, 305, 50, 14}, L"取消"},
            {kGrid, ui::Kind::PropertyGrid, {412, 29, 189, 270}, L"", ui::style_border},
            {-1, ui::Kind::Static, {8, 9, 17, 8}, L"类别"},
            {kCategory, ui::Kind::ComboBox, {32, 7, 146, 50}, L"", ui::style_vscroll},
            {-1, ui::Kind::Static, {234, 9, 17, 8}, L"模块"},
            {kModule, ui::Kind::ComboBox, {258, 7, 146, 50}, L"", ui::style_vscroll},
            {kPreview, ui::Kind::Custom, {5, 29, 402, 296}, L"", ui::style_border},
            {kDefaults, ui::Kind::Button, {413, 306, 50, 14}, L"默认值"},
        }};
    return tpl;
}

// One profile object for the process; readProfileInt and writeProfileInt always use its "Tessary"
// section.
const os::AppProfile& profile() {
    static const os::AppProfile p(L"Quorbel", L"Tessary");
    return p;
}

void printErrors(const std::vector<std::wstring>& errors) {
    for (const std::wstring& error : errors) qbPrintf(L"\n输入条件出错: %ls", error.c_str());
}

}  // namespace

int readProfileInt(const wchar_t* key, int fallback) { return profile().get_int(L"Tessary", key, fallback); }
void writeProfileInt(const wchar_t* key, int value) { profile().write_int(L"Tessary", key, value); }

// Each edit in the grid posts kPropertyChanged, which reruns refresh so the preview and the
// conditions follow the values.
CTessaryDlg::CTessaryDlg() : Dialog(moduleDialogTemplate()) {
    preview_ = attach<CDbShowWnd>(kPreview);
    grid_ = attach<CPropList>(kGrid);
    handleCommand(kCategory, ui::Notify::SelChange, [this] { onCategoryChanged(); });
    handleCommand(kModule, ui::Notify::SelChange, [this] { onModuleChanged(); });
    handleCommand(kDefaults, ui::Notify::Clicked, [this] { onDefaultValues(); });
    handleMessage(kPropertyChanged, [this](ui::Param, ui::Param) {
        refresh();
        return 0;
    });
    // A double-click in the preview closes the dialog as OK does, without
    // writing the profile.
    handleNotify(kPreview, ui::Notify::DoubleClicked, [this](const ui::Notification&) { endDialog(ui::kIdOk); });
}

// Setting storeOnRelease before clear makes each InputItem's destructor store its value; each grid
// binding is dropped before its item.
CTessaryDlg::~CTessaryDlg() {
    // Every input stores its value, after OK and after Cancel alike.
    for (auto& item : items_) {
        item->storeOnRelease = true;
        item->grid.reset();
    }
    items_.clear();
}

// The saved category index is restored first; onCategoryChanged then restores the saved module
// index, because hadModule_ is still false. The preset's points are applied last, with a refresh
// only when applyPointPreset returns true.
bool CTessaryDlg::onInit() {
    grid_->setUp();
    fillCategoryList();
    control<ui::ComboBox>(kCategory)->setCurSel(readProfileInt(L"CTessaryDlg_m_cbType", 0));
    onCategoryChanged();
    if (applyPointPreset(items_, preset)) refresh();
    return true;
}

// Each entry's item data points at a node of the module library, which stays in place until
// clearModules. Files whose Visible reads false, whose TypeName is empty or whose category is in
// packCategories are not listed.
void CTessaryDlg::fillCategoryList() {
    auto* combo = control<ui::ComboBox>(kCategory);
    combo->resetContent();
    for (const auto& file : moduleLibrary()) {
        const std::wstring& visible = file->GetProperty(L"Visible");
        const std::wstring& category = file->GetProperty(L"TypeName");
        if (is_false(visible) || category.empty() || packCategories().count(category)) continue;
        const int index = combo->addString(category);
        combo->setItemData(index, reinterpret_cast<ui::Param>(file.get()));
    }
}

void CTessaryDlg::onCategoryChanged() {
    auto* categories = control<ui::ComboBox>(kCategory);
    if (categories->curSel() < 0) return;
    auto* file = reinterpret_cast<XmlNode*>(categories->itemData(categories->curSel()));
    auto* modules = control<ui::ComboBox>(kModule);
    modules->resetContent();
    for (XmlNode& module : file->children) {
        const std::wstring& name = module.GetProperty(L"Name");
        if (name.empty()) continue;
        const int index = modules->addString(name);
        modules->setItemData(index, reinterpret_cast<ui::Param>(&module));
    }
    // The saved module index is used only for the first fill; once a module has been chosen, a new
    // category starts at its first module.
    modules->setCurSel(hadModule_ ? 0 : readProfileInt(L"CTessaryDlg_m_cbModule", 0));
    onModuleChanged();
}

void CTessaryDlg::onModuleChanged() {
    auto* modules = control<ui::ComboBox>(kModule);
    if (modules->curSel() < 0) return;
    auto* module = reinterpret_cast<XmlNode*>(modules->itemData(modules->curSel()));
    // A module without inputs becomes current too (with the block scale only),
    // so that OK never draws the module chosen before it.
    current_ = module;
    hadModule_ = true;
    // Bindings and grid rows go before the items, and clearing the items stores the previous
    // module's values before makeModuleInputs restores the new module's values.
    for (auto& item : items_) item->grid.reset();
    grid_->removeAll();
    items_.clear();  // the previous module's values are stored here
    items_ = makeModuleInputs(*module);
    layoutGrid(*grid_, items_);
    refresh();
}

// Grid values are copied into the items before conditions are applied, so hidden and disabled
// follow the latest edits; the preview renders again only when its key changes.
void CTessaryDlg::refresh() {
    syncGridToValues(items_);
    std::vector<std::wstring> errors;
    applyInputConditions(items_, errors);
    printErrors(errors);
    preview_->renderModule(current_, items_);
}

// List indices are stored, not names, so the restored entry follows the order in which the library
// is listed.
void CTessaryDlg::writeProfile() {
    writeProfileInt(L"CTessaryDlg_m_cbType", control<ui::ComboBox>(kCategory)->curSel());
    writeProfileInt(L"CTessaryDlg_m_cbModule", control<ui::ComboBox>(kModule)->curSel());
}

void CTessaryDlg::onOk() {
    writeProfile();
    refresh();
    endDialog(ui::kIdOk);
}

// Only the last Input child of the module is used; without one, the values stay as they are and
// only a refresh runs.
void CTessaryDlg::onDefaultValues() {
    if (current_) {
        if (XmlNode* input = childNamed(*current_, L"Input")) resetToDefaults(items_, *input);
    }
    refresh();
}

// The request is left in the shared pick request and the dialog ends with OK, so the caller can
// pick points and reopen the dialog on the same category and module.
void CTessaryDlg::requestPointPick(const std::wstring& inputName, int count) {
    writeProfile();
    PointPickRequest& request = moduleDialogPickRequest();
    request.pending = true;
    request.name = inputName;
    request.count = count;
    refresh();
    endDialog(ui::kIdOk);
}

// The module node and the input records are copied before the dialog is destroyed on return, and
// its destructor then stores every input value.
DialogOutcome showModuleDialog(const PointPreset& preset) {
    DialogOutcome outcome;
    CTessaryDlg dialog;
    dialog.preset = preset;
    if (dialog.runModal() == ui::kIdOk && dialog.currentModule()) {
        outcome.hasModule = true;
        outcome.module = *dialog.currentModule();
        outcome.records = recordsOf(dialog.inputs());
    }
    return outcome;
}

}  // namespace tessary
