// The settings dialog (template 1000).
#include "CVantrelDlg.h"

#include <morvask/TextFunctions.h>
#include <os/message_box.h>

#include "VantrelGrid.h"
#include "gfx/Surface.h"

namespace vantrel {

// Option lists for the line style (column 3) and the line width type (column 5); both start with
// "根据层".
const std::vector<std::wstring> kLineStyleOptions = {L"根据层", L"实线", L"虚线", L"点划线", L"双点划线"};
const std::vector<std::wstring> kLineWidthTypeOptions = {L"根据层", L"粗", L"中粗", L"细"};

namespace {

// The sunken static only marks the area that the grid takes over in onInit.
ui::DialogTemplate settingsTemplate()
{
    using ui::Kind;
    ui::DialogTemplate t;
    t.id = kSettingsDialogId;
    t.caption = L"全局设置";
    t.width = 402;
    t.height = 219;
    t.controls = {
        {ui::kIdOk, Kind::DefaultButton, {294, 201, 50, 14}, L"确定"},
        {ui::kIdCancel, Kind::Button, {349, 201, 50, 14}, L"取消"},
        {-1, Kind::Static, {6, 7, 42, 8}, L"图纸比例 1:"},
        {kScaleEdit, Kind::Edit, {50, 5, 40, 12}, L"", ui::style_border},
        {kGridPlaceholder, Kind::Static, {4, 19, 396, 181}, L"", ui::style_sunken},
    };
    return t;
}

struct Column {
    const wchar_t* title;
    int width;
};
// Eight columns; their positions are the column numbers used in onInit and gridRows.
const Column kColumns[] = {{L"类别名称", 80}, {L"图层名", 80},  {L"颜色", 70},     {L"线型", 70},
                           {L"基础线宽", 60}, {L"线宽类型", 60}, {L"文字高度", 60}, {L"文字宽高比", 80}};

// Background colours written as 0xAARRGGBB.
constexpr std::uint32_t kNameCellColor = 0xFFC8C8C8;  // (200,200,200)
constexpr std::uint32_t kOddRowColor = 0xFFE6E6E6;    // (230,230,230)

// A missing cell gives empty text; a text value is returned as it is, any other value as its
// display text.
std::wstring cellText(const ui::GridCell* cell)
{
    if (!cell) return {};
    if (const std::wstring* text = std::get_if<std::wstring>(&cell->value())) return *text;
    return cell->valueText();
}

// A double or int value is used directly. Any other value is its display text parsed as a number,
// with 0 when that fails or the cell is missing.
double cellNumber(const ui::GridCell* cell)
{
    if (!cell) return 0;
    if (const double* number = std::get_if<double>(&cell->value())) return *number;
    if (const int* number = std::get_if<int>(&cell->value())) return *number;
    return lexical_cast<double>(cell->valueText(), 0.0);
}

}  // namespace

// The default dialog edits the process-wide settings node and its file.
CVantrelDlg::CVantrelDlg() : CVantrelDlg(SettingsNode(), SettingsFilePath()) {}

CVantrelDlg::CVantrelDlg(XmlNode& node, const std::wstring& path)
    : ui::Dialog(settingsTemplate()), node_(node), path_(path)
{
    // The file is read only when the node is empty. A missing or non-numeric drawingScale keeps
    // scale_'s default.
    LoadIfEmpty(node_, path_);
    scale_ = lexical_cast<double>(node_.GetProperty(L"drawingScale"), scale_);
    // Only the placeholder is found here; the grid itself is created in onInit.
    placeholder_ = item(kGridPlaceholder);
}

bool CVantrelDlg::onInit()
{
    if (ui::Window* edit = item(kScaleEdit)) edit->setText(lexical_cast<std::wstring>(scale_));
    // Without the placeholder, onInit returns false and the dialog has no grid.
    if (!placeholder_) return false;
    const ui::Rect area = placeholder_->rect();
    placeholder_->show(false);
    // The grid takes the placeholder's rectangle and the hidden placeholder stays behind it.
    grid_ = addControl<CCellTypesGridCtrl>(kSettingsGrid, area);
    grid_->show(true);

    int column = 0;
    for (const Column& c : kColumns) grid_->insertColumn(column++, c.title, c.width);

    int row = 0;
    for (const CategoryRow& category : ReadCategoryRows(node_)) {
        const int r = grid_->addRow();
        // All eight cells start read-only; columns 1 to 7 are then replaced by typed items.
        for (int c = 0; c < 8; ++c) grid_->cell(r, c)->setReadOnly(true);
        grid_->cell(r, 0)->setValue(category.name);
        grid_->setCellAs<CLayerNameItem>(r, 1, category.layer);
        grid_->setCellAs<CMyColorItem>(r, 2, category.color);
        grid_->setCellAs<CMyOptionItem>(r, 3, category.lineStyle, kLineStyleOptions);
        // Each number cell gets the category name, the column title and the rule its value must
        // keep.
        grid_->setCellAs<CNumberItem>(r, 4, category.lineWidthBase, category.name, kColumns[4].title,
                                      NumberNeed::width);
        grid_->setCellAs<CMyOptionItem>(r, 5, category.lineWidthType, kLineWidthTypeOptions);
        grid_->setCellAs<CNumberItem>(r, 6, category.textHeight, category.name, kColumns[6].title, NumberNeed::size);
        grid_->setCellAs<CNumberItem>(r, 7, category.textWidthFactor, category.name, kColumns[7].title,
                                      NumberNeed::size);
        // The name column is always grey; rows 1, 3, 5 and so on are shaded in columns 1 to 7.
        grid_->cell(r, 0)->setBackground(kNameCellColor);
        if (row % 2 == 1)
            for (int c = 1; c < 8; ++c) grid_->cell(r, c)->setBackground(kOddRowColor);
        ++row;
    }
    return true;
}

std::vector<CategoryRow> CVantrelDlg::gridRows() const
{
    std::vector<CategoryRow> rows;
    // With no grid (before onInit, or without the placeholder) the list is empty.
    if (!grid_) return rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        CategoryRow row;
        row.name = cellText(grid_->cell(r, 0));
        row.layer = cellText(grid_->cell(r, 1));
        // The colour is the item's index; a cell of any other type leaves the row's default.
        if (const auto* color = dynamic_cast<const CMyColorItem*>(grid_->cell(r, 2)))
            row.color = color->index();
        row.lineStyle = cellText(grid_->cell(r, 3));
        row.lineWidthBase = cellNumber(grid_->cell(r, 4));
        row.lineWidthType = cellText(grid_->cell(r, 5));
        row.textHeight = cellNumber(grid_->cell(r, 6));
        row.textWidthFactor = cellNumber(grid_->cell(r, 7));
        rows.push_back(std::move(row));
    }
    return rows;
}

void CVantrelDlg::onOk()
{
    std::wstring text;
    if (const ui::Window* edit = item(kScaleEdit)) text = edit->text();
    // Blanks are trimmed before parsing. Text that is no number keeps the dialog open with the
    // scale box focused.
    trim(text);
    try {
        scale_ = lexical_cast<double>(text);
    } catch (...) {
        os::message_box(this, L"请输入一个数字。", L"提示", os::box_ok | os::box_icon_warning);
        if (ui::Window* edit = item(kScaleEdit)) edit->setFocus();
        return;
    }
    // Without a grid only the scale is written: each category needs its row.
    try {
        WriteBack(node_, path_, scale_, gridRows());
    } catch (...) {
        // A failed save is not reported; the node keeps the new values.
    }
    // The dialog closes with OK once the scale has parsed, whether or not the save succeeded.
    endDialog(ui::kIdOk);
}

void CVantrelDlg::paint(gfx::Surface& surface)
{
    ui::Dialog::paint(surface);
    if (!placeholder_) return;
    // A grey frame is drawn one pixel outside the placeholder's rectangle, around the grid that
    // covers it.
    const ui::Rect r = placeholder_->rect();
    surface.DrawRectangle(gfx::Pen(gfx::Color::FromRgb(160, 160, 160)),
                          {r.x - 1.0, r.y - 1.0, r.width + 2.0, r.height + 2.0});
}

}  // namespace vantrel
