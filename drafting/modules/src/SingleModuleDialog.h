#pragma once
// CSingleTessaryDlg: every module of one category side by side, each a
// preview tile with its own input grid; the current tile is framed in red and
// its module is the one drawn after OK. The current tile is kept as an index
// into the tiles.
#include <memory>
#include <string>
#include <vector>

#include "DrawModule.h"
#include "GridItems.h"
#include "InputGridItems.h"
#include "Preview.h"
#include "ui/ui.h"

namespace tessary {

class CSingleTessaryDlg : public ui::Dialog, public PointPickOwner {
public:
    struct Tile {
        CDbShowWnd* preview = nullptr;  // owned by the dialog's window tree
        XmlNode* module = nullptr;
        CPropList* grid = nullptr;
        InputItems inputs;
        bool inputsPending = true;
    };

    CSingleTessaryDlg();
    ~CSingleTessaryDlg() override;

    std::wstring category = L"焊缝";
    PointPreset preset;

    // The current tile, or null.
    Tile* currentTile();
    int currentIndex() const { return current_; }
    int tileCount() const { return static_cast<int>(tiles_.size()); }
    Tile& tile(int index) { return *tiles_[static_cast<std::size_t>(index)]; }

    void makeCurrent(int index);
    void requestPointPick(const std::wstring& inputName, int count) override;
    void paint(gfx::Surface& surface) override;

protected:
    bool onInit() override;
    void onDestroy() override;

private:
    void refresh();
    void onDefaultValues();
    std::wstring settingsKey() const { return category + L"m_pCurrentDbShowWndInfo"; }

    std::vector<std::unique_ptr<Tile>> tiles_;
    int current_ = -1;
    ui::Rect gridRect_;
};

}  // namespace tessary
