#pragma once
// The grid of the settings dialog and its cell kinds: the colour cell (a
// colour bar and a button that opens the palette), the option cell (a value
// chosen from a list) and the layer name cell.
#include <cstdint>
#include <string>
#include <vector>

#include "VantrelNumbers.h"
#include "ui/DataGrid.h"

namespace vantrel {

class CCellTypesGridCtrl : public ui::DataGrid {
public:
    // Rows two pixels higher than the grid's own.
    CCellTypesGridCtrl();
};

class CMyColorItem : public ui::GridCell {
public:
    // Shows the palette colour of an index 1 to 254, white for any other.
    explicit CMyColorItem(int index);
    int index() const { return index_; }
    std::uint32_t color() const { return color_; }

    bool hasButton() const override { return true; }
    // Runs the palette dialog (it opens on index 1); OK takes its index and colour.
    void onButton() override;
    // A colour bar with a sunken frame, no text.
    void paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t textColor) const override;

private:
    int index_;
    std::uint32_t color_;
};

class CMyOptionItem : public ui::GridCell {
public:
    // A text chosen from the options; a value outside them is shown as it is
    // until an option is chosen.
    CMyOptionItem(const std::wstring& value, const std::vector<std::wstring>& options);
};

// A number of a category (base line width, text height, text width factor):
// a value a drawing cannot use (VantrelNumbers.h) or text that is no number
// is refused as it is typed, with a message naming the category and the
// column; the cell keeps its value.
class CNumberItem : public ui::GridCell {
public:
    CNumberItem(double value, const std::wstring& category, const std::wstring& column, NumberNeed need);
    bool setValueFromText(const std::wstring& text) override;

private:
    std::wstring category_;
    std::wstring column_;
    NumberNeed need_;
};

// A layer name: a character the settings file cannot hold is refused as it
// is typed, and the user is told (the rest of the text is taken).
class CLayerNameItem : public ui::GridCell {
public:
    explicit CLayerNameItem(const std::wstring& layer);
    bool setValueFromText(const std::wstring& text) override;
};

}  // namespace vantrel
