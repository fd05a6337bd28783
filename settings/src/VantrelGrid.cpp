// The settings grid with its colour and option cells.
#include "VantrelGrid.h"

#include <algorithm>

#include "CMyColorDlg.h"
#include "ColorPalette.h"
#include "gfx/Surface.h"
#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"
#include "os/message_box.h"

namespace vantrel {

// Takes the grid's default row height and adds two pixels to it.
CCellTypesGridCtrl::CCellTypesGridCtrl() { setRowHeight(rowHeight() + 2); }

// The index becomes the cell's value and its palette colour is kept as a 0x00BBGGRR value, so an
// index outside 1 to 254 shows white; the colour changes only through the button.
CMyColorItem::CMyColorItem(int index)
    : ui::GridCell(ui::Value(index)), index_(index), color_(colorRef(paletteColor(index)))
{
    allowEdit(false);
}

void CMyColorItem::onButton()
{
    CMyColorDlg dialog;
    // The palette dialog is owned by the grid's top-level window, or by no window when the cell is
    // not in a grid.
    ui::Window* owner = grid() ? grid()->topLevel() : nullptr;
    // Only OK replaces the index, colour and value; on any other result they stay. The cell is
    // redrawn either way.
    if (dialog.runModal(owner) == ui::kIdOk) {
        index_ = dialog.index();
        color_ = dialog.color();
        setValue(index_);
    }
    redraw();
}

void CMyColorItem::paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t) const
{
    // The bar is inset four pixels on each side; a 60 by 20 area gives a 52 by 12 bar. An area of
    // eight pixels or less on either axis draws nothing.
    gfx::RectF bar{area.x + 4, area.y + 4, area.width - 8, area.height - 8};
    if (bar.width <= 0 || bar.height <= 0) return;
    surface.FillRectangle(gfx::Brush(gfx::Color::FromColorRef(color_)), bar);
    // The frame lies two pixels outside the bar, with dark top and left lines and lighter bottom
    // and right lines; the text colour is not used.
    const double left = bar.x - 2, top = bar.y - 2;
    const double right = bar.x + bar.width + 2, bottom = bar.y + bar.height + 2;
    const gfx::Pen dark(gfx::Color::FromRgb(64, 64, 64));
    const gfx::Pen light(gfx::Color::FromRgb(128, 128, 128));
    surface.DrawLine(dark, {left, top}, {right, top});
    surface.DrawLine(dark, {left, top}, {left, bottom});
    surface.DrawLine(light, {left, bottom}, {right, bottom});
    surface.DrawLine(light, {right, top}, {right, bottom});
}

CMyOptionItem::CMyOptionItem(const std::wstring& value, const std::vector<std::wstring>& options)
    : ui::GridCell(ui::Value(value))
{
    // Repeated options are added once, at their first place: {A, B, A} adds A then B.
    std::vector<std::wstring> added;
    for (const std::wstring& option : options) {
        if (std::find(added.begin(), added.end(), option) != added.end()) continue;
        addOption(option);
        added.push_back(option);
    }
    // Only an option can be chosen; there is no free typing.
    allowEdit(false);
}

CNumberItem::CNumberItem(double value, const std::wstring& category, const std::wstring& column, NumberNeed need)
    : ui::GridCell(ui::Value(value)), category_(category), column_(column), need_(need)
{
}

bool CNumberItem::setValueFromText(const std::wstring& text)
{
    // The text is trimmed before it is checked, so surrounding blanks neither fail the check nor
    // reach lexical_cast.
    std::wstring typed = text;
    trim(typed);
    const std::wstring fault = numberTextFault(typed, need_);
    // An empty fault text means the number suits need_.
    if (fault.empty()) {
        setValue(lexical_cast<double>(typed));
        return true;
    }
    os::message_box(grid() ? grid()->topLevel() : nullptr,
                    L"类别“" + category_ + L"”的“" + column_ + L"”" + fault + L"，输入的“" + quotedNumberText(typed) +
                        L"”未被采用，仍为 " + valueText() + L"。",
                    L"提示", os::box_ok | os::box_icon_warning);
    // False leaves the cell's value unchanged.
    return false;
}

CLayerNameItem::CLayerNameItem(const std::wstring& layer) : ui::GridCell(ui::Value(layer)) {}

bool CLayerNameItem::setValueFromText(const std::wstring& text)
{
    // Refused characters are dropped from the copy before the base cell takes the rest.
    std::wstring kept = text;
    RefuseUnstorableCharacters(kept, grid() ? grid()->topLevel() : nullptr);
    return ui::GridCell::setValueFromText(kept);
}

}  // namespace vantrel
