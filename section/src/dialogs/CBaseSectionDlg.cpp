// The basic section dialog (template 5002).
#include "CBaseSectionDlg.h"

#include <functional>
#include <list>

#include "CPropList.h"
#include "CSectionCanvas.h"
#include "SectionDialogMessages.h"
#include "SectionDialogSteps.h"
#include "SectionDrawing.h"
#include "SectionFunctions.h"
#include "SectionManager.h"
#include "morvask/TextFunctions.h"
#include "os/message_box.h"

namespace {

// The layout in dialog units. Each control id is a constant from the header, which the constructor
// uses to find the controls.
ui::DialogTemplate basicSectionTemplate()
{
    using ui::Kind;
    ui::DialogTemplate t;
    t.id = kBasicSectionDialogId;
    t.caption = L"基本截面";
    t.width = 368;
    t.height = 201;
    t.controls = {
        {-1, Kind::Static, {7, 9, 40, 8}, L"截面类型"},
        {kSectionTypeCombo, Kind::ComboBox, {50, 7, 120, 12}, L""},
        {-1, Kind::Static, {7, 27, 40, 8}, L"标准截面"},
        {kStandardSectionCombo, Kind::ComboBox, {50, 25, 120, 12}, L""},
        {kSectionGrid, Kind::PropertyGrid, {7, 43, 163, 151}, L""},
        {kSectionPreview, Kind::Custom, {177, 7, 184, 166}, L"", ui::style_sunken},
        {ui::kIdOk, Kind::DefaultButton, {257, 180, 50, 14}, L"确定"},
        {ui::kIdCancel, Kind::Button, {311, 180, 50, 14}, L"取消"},
    };
    return t;
}

}  // namespace

// The combo boxes are looked up, and the grid and preview are attached as this program's own
// control classes. A type change rebuilds the grid, and every grid-change message recomputes the
// result and the preview.
CBaseSectionDlg::CBaseSectionDlg() : ui::Dialog(basicSectionTemplate())
{
    typeBox_ = control<ui::ComboBox>(kSectionTypeCombo);
    standardBox_ = control<ui::ComboBox>(kStandardSectionCombo);
    grid_ = attach<CPropList>(kSectionGrid);
    preview_ = attach<CSectionCanvas>(kSectionPreview);

    handleNotify(kSectionTypeCombo, ui::Notify::SelChange, [this](const ui::Notification&) { typeChanged(); });
    handleNotify(kStandardSectionCombo, ui::Notify::SelChange,
                 [this](const ui::Notification&) { standardSectionChosen(); });
    // Sent by the grid when a row changes and by this dialog itself after loading values; the
    // parameters are not used.
    handleMessage(kMsgSectionGridChanged, [this](ui::Param, ui::Param) -> ui::Param {
        refreshResult();
        return 0;
    });
}

void CBaseSectionDlg::setInitialSection(const section& initial)
{
    initial_ = initial;
    initialGiven_ = true;
}

bool CBaseSectionDlg::onInit()
{
    // Lets typeChanged load the initial section only on its first run, after the grid has its
    // rows.
    firstFill_ = true;
    setUpSectionGrid(*grid_);

    std::wstring filter = filter_;
    trim(filter);
    // A filter lists types separated by ','. The equal-leg and unequal-leg angle names are folded
    // into the one angle type. A piece is offered only if it is a base type that has a template.
    if (!filter.empty() && filter != L"*") {
        std::list<std::wstring> pieces;
        split_list(pieces, filter, L',', false);
        for (std::wstring piece : pieces) {
            if (piece == L"等边角钢" || piece == L"不等边角钢") piece = L"角钢";
            if (section_manager::isBaseSectionType(piece) && section_manager::sectionTemplates.count(piece))
                typeBox_->addString(piece);
        }
        // A filter that splits into nothing leaves the type list empty and the grid unbuilt.
        if (pieces.empty()) return true;
    } else {
        for (const std::wstring& type : section_manager::baseSectionTypes) typeBox_->addString(type);
    }
    if (typeBox_->count() == 0) return true;

    // If the initial type is not offered, the selection falls back to the first type.
    if (initialGiven_) typeBox_->setCurSel(typeBox_->findStringExact(initial_.type));
    if (typeBox_->curSel() < 0) typeBox_->setCurSel(0);
    typeChanged();
    return true;
}

void CBaseSectionDlg::typeChanged()
{
    if (typeBox_->curSel() < 0) return;
    const std::wstring type = selectedText(*typeBox_);

    fillStandardSections(*standardBox_, standardSections_, type);

    auto it = section_manager::sectionTemplates.find(type);
    if (it != section_manager::sectionTemplates.end()) {
        // A type with no template or no section/input node keeps the grid's previous rows.
        if (const XmlNode* input = it->second.GetNode(L"section/input")) grid_->build(*input);
    }
    // Loading after the grid is built lets the initial values replace the defaults, and only the
    // first time; later type changes start from the template's defaults.
    if (initialGiven_ && firstFill_) {
        firstFill_ = false;
        grid_->load(initial_);
    }
    result_.type = type;
    send(kMsgSectionGridChanged);
}

void CBaseSectionDlg::standardSectionChosen()
{
    const int index = standardBox_->curSel();
    // The standard-section list and the combo are filled together, so the index also selects the
    // record; anything out of range is ignored.
    if (index < 0 || index >= static_cast<int>(standardSections_.size())) return;
    grid_->load(*standardSections_[index]);
    send(kMsgSectionGridChanged);
}

void CBaseSectionDlg::refreshResult()
{
    sectionFromGrid(*grid_, result_);
    // The preview gets its own copy of the result, then redraws.
    preview_->value() = result_;
    preview_->invalidate();
}

void CBaseSectionDlg::onOk()
{
    // Reads the grid into result_ first, so the latest edits are what get made.
    send(kMsgSectionGridChanged);
    auto it = section_manager::sectionTemplates.find(result_.type);
    if (it != section_manager::sectionTemplates.end()) {
        // The callback writes each computed property into result_.
        EnumSectionProperty receiver{&result_};
        using namespace std::placeholders;
        XmlNode element = result_.toXml();
        SectionDrawing* drawing = CreateSection(
            it->second, element, std::bind(&EnumSectionProperty::onSectionProperty, &receiver, _1, _2, _3, _4, _5));
        std::vector<std::wstring> messages;
        if (drawing)
            messages = drawing->messages;
        else
            messages.push_back(kSectionNotMade);
        // Called even when no drawing was made.
        FreeSection(drawing);
        // A section that could not be made, or whose run was stopped, has no
        // sound properties: say so and stay open for the values to be mended.
        if (!messages.empty()) {
            std::wstring text;
            for (const std::wstring& message : messages) text += (text.empty() ? L"" : L"\n") + message;
            os::message_box(this, text, L"基本截面", os::box_ok | os::box_icon_warning);
            return;
        }
    }
    // Also reached when the type has no template; the dialog then closes without computed
    // properties.
    endDialog(ui::kIdOk);
}
