#pragma once
// The colour palette dialog of the settings grid: a window of the 254 index
// colours, a swatch of the chosen colour, its index text and "根据层".
#include <cstdint>
#include <string>

#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace vantrel {

// Sent by the palette to its parent when a swatch is clicked: wparam the
// colour index (1 to 254), lparam the colour (0x00BBGGRR).
inline constexpr unsigned kMsgPaletteColor = 3011;

inline constexpr int kColorDialogId = 1002;
inline constexpr int kPaletteControl = 1003;
inline constexpr int kSwatchControl = 1004;
inline constexpr int kIndexEdit = 1001;
inline constexpr int kByLayerButton = 3;

// The palette window. Its swatch layout, colours and framed swatch are kept
// for the whole process: laid out at the first paint, reused by later
// palettes, which show no frame until the pointer moves.
class CColorWnd : public ui::Window {
public:
    CColorWnd() : ui::Window(ui::Kind::Custom) {}
    void paint(gfx::Surface& surface) override;
    void onMouse(const ui::MouseEvent& event) override;

    // The framed swatch of the process (-1 none) and whether this window draws its frame.
    static int framedSwatch();
    bool showsFrame() const { return frameShown_; }
    // Forgets the layout and the framed swatch (a fresh process in tests).
    static void resetShared();

private:
    bool frameShown_ = false;
};

// The swatch: one colour over the whole window.
class CColorShow : public ui::Window {
public:
    CColorShow() : ui::Window(ui::Kind::Custom) {}
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t colorref) { color_ = colorref; invalidate(); }
    void paint(gfx::Surface& surface) override;

private:
    std::uint32_t color_ = 255;
};

class CMyColorDlg : public ui::Dialog {
public:
    CMyColorDlg();
    int index() const { return index_; }
    std::uint32_t color() const { return color_; }

protected:
    bool onInit() override;

private:
    void choose(int index, std::uint32_t colorref);

    int index_ = 1;
    std::uint32_t color_ = 255;
    CColorWnd* palette_ = nullptr;
    CColorShow* swatch_ = nullptr;
    std::wstring indexText_ = L"索引:1";
};

}  // namespace vantrel
