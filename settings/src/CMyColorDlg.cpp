// The colour palette dialog, its palette window and its swatch.
#include "CMyColorDlg.h"

#include <vector>

#include "ColorPalette.h"
#include "gfx/Surface.h"

namespace vantrel {

namespace {

// Process-wide: laid out at the first paint of any palette window.
struct PaletteState {
    // Colours for indices 1 to kPaletteSize in order. swatches runs parallel, so entry k is colour
    // index k+1.
    std::vector<std::uint32_t> colors;
    std::vector<SwatchRect> swatches;
    // The index of the framed swatch in swatches; -1 means none.
    int framed = -1;
};

// A function-local static, made on first use and shared by every palette window.
PaletteState& shared()
{
    static PaletteState state;
    return state;
}

// The frame lies 2 units outside the swatch: a swatch at (10,10) of size 8x8 gives a frame at
// (8,8) of size 12x12.
gfx::RectF outsideFrame(const SwatchRect& r)
{
    return {r.x - 2.0, r.y - 2.0, r.width + 4.0, r.height + 4.0};
}

ui::DialogTemplate colorTemplate()
{
    using ui::Kind;
    ui::DialogTemplate t;
    t.id = kColorDialogId;
    t.caption = L"颜色";
    t.width = 310;
    t.height = 173;
    t.controls = {
        {kPaletteControl, Kind::Custom, {1, 2, 243, 170}, L"", ui::style_notify},
        {kSwatchControl, Kind::Custom, {251, 2, 51, 47}, L"", ui::style_notify},
        {kIndexEdit, Kind::Edit, {256, 50, 40, 12}, L"", ui::style_readonly | ui::style_border},
        {kByLayerButton, Kind::Button, {251, 66, 50, 14}, L"根据层"},
        {ui::kIdOk, Kind::DefaultButton, {251, 137, 50, 14}, L"确定"},
        {ui::kIdCancel, Kind::Button, {251, 154, 50, 14}, L"取消"},
    };
    return t;
}

}  // namespace

// --- CColorWnd ----------------------------------------------------------------

int CColorWnd::framedSwatch() { return shared().framed; }

// Replacing the whole state makes the next paint lay the palette out again.
void CColorWnd::resetShared() { shared() = PaletteState(); }

void CColorWnd::paint(gfx::Surface& surface)
{
    surface.Clear(gfx::Color::FromRgb(255, 255, 255));
    PaletteState& state = shared();
    // The layout is made once, at the size of the first palette painted; later windows reuse it
    // whatever their own size.
    if (state.swatches.empty()) {
        for (int index = 1; index <= kPaletteSize; ++index)
            state.colors.push_back(colorRef(paletteColor(index)));
        state.swatches = paletteSwatches(width(), height());
    }
    // Nothing is drawn unless every swatch has a colour.
    if (state.colors.size() != state.swatches.size() || state.swatches.empty()) return;
    for (std::size_t k = 0; k < state.swatches.size(); ++k) {
        const SwatchRect& r = state.swatches[k];
        surface.FillRectangle(gfx::Brush(gfx::Color::FromColorRef(state.colors[k])),
                              {r.x, r.y, r.width, r.height});
    }
    // The frame drawn around the swatch under the pointer.
    if (frameShown_ && state.framed >= 0 && state.framed < static_cast<int>(state.swatches.size()))
        surface.DrawRectangle(gfx::Pen(gfx::Color::FromRgb(0, 0, 0)),
                              outsideFrame(state.swatches[state.framed]));
}

void CColorWnd::onMouse(const ui::MouseEvent& event)
{
    // Only pointer moves and left-button presses are handled.
    const bool click = event.action == ui::MouseAction::Down && event.button == ui::MouseButton::Left;
    if (event.action != ui::MouseAction::Move && !click) return;
    PaletteState& state = shared();
    const int hit = swatchAt(state.swatches, static_cast<float>(event.point.x),
                             static_cast<float>(event.point.y));
    // Outside every swatch (the margins, the empty places of the last row):
    // nothing happens.
    if (hit < 0) return;
    // Moving inside the swatch already framed neither repaints nor reports. A click always goes
    // on, so it reports even on the framed swatch.
    if (hit == state.framed && !click) return;
    state.framed = hit;
    // frameShown_ belongs to this window only: a new palette draws no frame until the pointer
    // first hits a swatch.
    frameShown_ = true;
    invalidate();
    // wparam is hit+1 because colour indices start at 1 while swatches start at 0.
    if (click && parent())
        parent()->send(kMsgPaletteColor, hit + 1, static_cast<ui::Param>(state.colors[hit]));
}

// --- CColorShow -----------------------------------------------------------------

void CColorShow::paint(gfx::Surface& surface)
{
    surface.Clear(gfx::Color::FromRgb(255, 255, 255));
    surface.FillRectangle(gfx::Brush(gfx::Color::FromColorRef(color_)),
                          {0.0, 0.0, static_cast<double>(width()), static_cast<double>(height())});
}

// --- CMyColorDlg ----------------------------------------------------------------

CMyColorDlg::CMyColorDlg() : ui::Dialog(colorTemplate())
{
    // The palette and swatch are attached in the constructor, so onInit and choose can use them.
    palette_ = attach<CColorWnd>(kPaletteControl);
    swatch_ = attach<CColorShow>(kSwatchControl);
    handleMessage(kMsgPaletteColor, [this](ui::Param index, ui::Param colorref) -> ui::Param {
        choose(static_cast<int>(index), static_cast<std::uint32_t>(colorref));
        return 0;
    });
    // "根据层" selects kByLayerIndex and shows white.
    handleCommand(kByLayerButton, ui::Notify::Clicked, [this] { choose(kByLayerIndex, 0xFFFFFF); });
}

bool CMyColorDlg::onInit()
{
    // The swatch and index text show the starting values (255 and "索引:1") until a colour is
    // chosen.
    swatch_->setColor(color_);
    if (ui::Window* edit = item(kIndexEdit)) edit->setText(indexText_);
    return true;
}

void CMyColorDlg::choose(int index, std::uint32_t colorref)
{
    // The choice is stored first and then shown: index 7 makes the text "索引:7".
    index_ = index;
    color_ = colorref;
    indexText_ = L"索引:" + std::to_wstring(index);
    swatch_->setColor(colorref);
    if (ui::Window* edit = item(kIndexEdit)) edit->setText(indexText_);
}

}  // namespace vantrel
