// The section definition dialog (template 5000).
#include "CSectionEditDlg.h"

#include "CBaseSectionDlg.h"
#include "CPropList.h"
#include "CSectionCanvas.h"
#include "SectionDialogMessages.h"
#include "SectionDialogSteps.h"
#include "SectionManager.h"

namespace {

// Each entry gives a control id, its kind, its rectangle in dialog units and its text; entries
// with id -1 are labels that no code here looks up.
ui::DialogTemplate sectionEditTemplate()
{
    using ui::Kind;
    ui::DialogTemplate t;
    t.id = kSectionEditDialogId;
    t.caption = L"定义截面";
    t.width = 265;
    t.height = 353;
    t.controls = {
        {-1, Kind::Static, {7, 9, 30, 8}, L"类别"},
        {kSectionTypeCombo, Kind::ComboBox, {40, 7, 100, 12}, L""},
        {-1, Kind::Static, {7, 27, 30, 8}, L"截面库"},
        {kStandardSectionCombo, Kind::ComboBox, {40, 25, 100, 12}, L""},
        {-1, Kind::GroupBox, {147, 2, 111, 90}, L"常用截面"},
        {kFavouriteList, Kind::ListBox, {153, 14, 70, 72}, L"", ui::style_sorted | ui::style_border},
        {kFavouriteAddButton, Kind::Button, {228, 14, 24, 14}, L"->"},
        {kFavouriteRemoveButton, Kind::Button, {228, 32, 24, 14}, L"-"},
        {kSectionGrid, Kind::PropertyGrid, {7, 97, 251, 136}, L""},
        {kSectionPreview, Kind::Custom, {7, 238, 251, 90}, L"", ui::style_sunken},
        {ui::kIdOk, Kind::DefaultButton, {154, 333, 50, 14}, L"确定"},
        {ui::kIdCancel, Kind::Button, {208, 333, 50, 14}, L"取消"},
    };
    return t;
}

}  // namespace

// The controls are looked up and attached before onInit runs. The handlers capture this, so the
// dialog must outlive its window.
CSectionEditDlg::CSectionEditDlg() : ui::Dialog(sectionEditTemplate())
{
    categoryBox_ = control<ui::ComboBox>(kSectionTypeCombo);
    libraryBox_ = control<ui::ComboBox>(kStandardSectionCombo);
    grid_ = attach<CPropList>(kSectionGrid);
    preview_ = attach<CSectionCanvas>(kSectionPreview);

    handleNotify(kSectionTypeCombo, ui::Notify::SelChange, [this](const ui::Notification&) { categoryChanged(); });
    handleNotify(kStandardSectionCombo, ui::Notify::SelChange,
                 [this](const ui::Notification&) { librarySectionChosen(); });
    // The list of favourites and its two buttons have no function.
    handleCommand(kFavouriteAddButton, ui::Notify::Clicked, [] {});
    handleCommand(kFavouriteRemoveButton, ui::Notify::Clicked, [] {});
    // This message comes from the grid's parent notification and from categoryChanged and
    // librarySectionChosen. Either way the grid is copied into current_ and the preview is
    // repainted.
    handleMessage(kMsgSectionGridChanged, [this](ui::Param, ui::Param) -> ui::Param {
        refreshCurrent();
        return 0;
    });
    // After a run, the preview's section holds the properties the template reported. Copying it
    // back is the only way those properties reach current_.
    handleMessage(kMsgSectionPreviewDrawn, [this](ui::Param, ui::Param) -> ui::Param {
        current_ = preview_->value();
        return 0;
    });
}

bool CSectionEditDlg::onInit()
{
    // The grid's look is set before any rows are built. After the first category is selected,
    // categoryChanged is called directly, so its grid and library box are filled without waiting
    // for a notification.
    setUpSectionGrid(*grid_);
    section_manager::init();
    for (const auto& entry : section_manager::sectionTemplates) categoryBox_->addString(entry.first);
    categoryBox_->setCurSel(0);
    categoryChanged();
    return true;
}

void CSectionEditDlg::categoryChanged()
{
    // There is no selection when no templates were loaded; the dialog then stays empty.
    if (categoryBox_->curSel() < 0) return;
    const std::wstring category = selectedText(*categoryBox_);
    // The library box and standardSections_ are refilled together, so item i of the box is record
    // i of the vector.
    fillStandardSections(*libraryBox_, standardSections_, category);
    auto it = section_manager::sectionTemplates.find(category);
    if (it != section_manager::sectionTemplates.end()) {
        // The grid is rebuilt only when the template has an input node; otherwise the previous
        // category's rows stay.
        if (const XmlNode* input = it->second.GetNode(L"section/input")) grid_->build(*input);
    }
    // The type is set even without a template. The preview then finds none and draws nothing.
    current_.type = category;
    send(kMsgSectionGridChanged);
}

void CSectionEditDlg::librarySectionChosen()
{
    const int index = libraryBox_->curSel();
    // The index must fall inside the vector, or nothing happens.
    if (index < 0 || index >= static_cast<int>(standardSections_.size())) return;
    // load fills only the rows whose names and kinds match. The type set by categoryChanged stays.
    grid_->load(*standardSections_[index]);
    send(kMsgSectionGridChanged);
}

void CSectionEditDlg::refreshCurrent()
{
    // sectionFromGrid empties the properties; they come back when the preview draws and sends its
    // message.
    sectionFromGrid(*grid_, current_);
    preview_->value() = current_;
    preview_->invalidate();
}
