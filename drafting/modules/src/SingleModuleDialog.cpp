// The single-category dialog and the qbDrawMultiScript road's use of it.
#include "SingleModuleDialog.h"

#include <cmath>

#include "Dunvale.h"
#include "ModuleDialogs.h"
#include "ModuleLibrary.h"
#include "os/message_box.h"

namespace tessary {

namespace {

constexpr int kTemplateGrid = 6000, kDefaults = 6035, kFirstPreview = 3456, kFirstGrid = 4500;
constexpr int kMaxTiles = 25;

// The grid in this template is only a placeholder: onInit hides it and takes its rectangle as the
// place where every tile's own grid is laid.
const ui::DialogTemplate& singleTemplate() {
    static const ui::DialogTemplate tpl{
        6002, L"单个模块", 443, 244,
        {
            {ui::kIdOk, ui::Kind::DefaultButton, {325, 225, 50, 14}, L"确定"},
            {ui::kIdCancel, ui::Kind::Button, {385, 225, 50, 14}, L"取消"},
            {kDefaults, ui::Kind::Button, {266, 225, 50, 14}, L"默认值"},
            {kTemplateGrid, ui::Kind::PropertyGrid, {267, 3, 168, 214}, L"", ui::style_border},
        }};
    return tpl;
}

void printErrors(const std::vector<std::wstring>& errors) {
    for (const std::wstring& error : errors) qbPrintf(L"\n输入条件出错: %ls", error.c_str());
}

}  // namespace

// A property-change message from a grid re-runs refresh, so each edit re-checks the input
// conditions and redraws the current tile's preview.
CSingleTessaryDlg::CSingleTessaryDlg() : Dialog(singleTemplate()) {
    attach<CPropList>(kTemplateGrid);
    handleCommand(kDefaults, ui::Notify::Clicked, [this] { onDefaultValues(); });
    handleMessage(kPropertyChanged, [this](ui::Param, ui::Param) {
        refresh();
        return 0;
    });
}

// Each input is set to store its value on release and its grid is reset before the input list is
// cleared, which releases the inputs.
CSingleTessaryDlg::~CSingleTessaryDlg() {
    for (auto& tile : tiles_) {
        for (auto& input : tile->inputs) {
            input->storeOnRelease = true;
            input->grid.reset();
        }
        tile->inputs.clear();
    }
}

// Null before any tile has been made current, which is the case for the whole dialog when the
// category had no modules.
CSingleTessaryDlg::Tile* CSingleTessaryDlg::currentTile() {
    if (current_ < 0 || current_ >= tileCount()) return nullptr;
    return tiles_[static_cast<std::size_t>(current_)].get();
}

// When the category is missing or has no modules, a message box says so and the dialog still
// opens, with no tiles; OK then gives no module.
bool CSingleTessaryDlg::onInit() {
    setText(category);
    auto* templateGrid = control<CPropList>(kTemplateGrid);
    templateGrid->setUp();
    gridRect_ = templateGrid->rect();
    templateGrid->show(false);

    XmlNode* file = nullptr;
    for (const auto& candidate : moduleLibrary())
        if (candidate->GetProperty(L"TypeName") == category) {
            file = candidate.get();
            break;
        }
    if (!file) {
        os::message_box(nullptr, L"未找到:" + category, L"提示", os::box_ok);
        return true;
    }
    if (file->children.empty()) {
        os::message_box(nullptr, L"无模块:" + category, L"提示", os::box_ok);
        return true;
    }
    // Tile ids are kFirstPreview + i and kFirstGrid + i for i from 1, so the cap of kMaxTiles
    // keeps them within 25 ids of each base.
    const int n = std::min(static_cast<int>(file->children.size()), kMaxTiles);
    const int root = static_cast<int>(std::sqrt(static_cast<double>(n)));
    // k is the side of the smallest square grid that holds n tiles: n = 7 gives root 2, and 2*2 is
    // not 7, so k = 3; n = 9 gives k = 3 exactly.
    const int k = root * root == n ? root : root + 1;
    // The client height less a 5 margin is split into k rows, each losing a 5 gap: height 365 with
    // k = 3 gives 360/3 - 5 = 115.
    const double cell = static_cast<double>(clientHeight() - 5) / k - 5;
    const int size = static_cast<int>(cell);
    // True when k-1 rows of k already hold every tile: n = 5, k = 3 gives 6 >= 5, so the buttons
    // and the grid rectangle move up by one cell too; n = 7 gives 6 < 7 and nothing changes.
    if (k * (k - 1) >= n) {
        // The last row stays empty: the dialog is one cell shorter.
        setRect({rect().x, rect().y, rect().width, rect().height - size});
        for (int id : {ui::kIdOk, ui::kIdCancel, kDefaults}) {
            ui::Window* button = item(id);
            ui::Rect r = button->rect();
            r.y -= size;
            button->setRect(r);
        }
        gridRect_.height -= size;
    }
    int x = 5, y = 5;
    // Tiles go row by row from (5,5), k to a row, each cell size plus a 5 gap.
    for (int i = 1; i <= n; ++i) {
        auto tile = std::make_unique<Tile>();
        tile->module = &file->children[static_cast<std::size_t>(i - 1)];
        tile->preview = addControl<CDbShowWnd>(kFirstPreview + i, ui::Rect{x, y, size, size});
        tile->grid = addControl<CPropList>(kFirstGrid + i, gridRect_);
        tile->grid->setUp();
        tile->grid->show(false);
        const int index = i - 1;
        // The index is captured by value; a left press on another tile makes it current, a
        // double-click also closes with OK so that tile's module is the outcome.
        tile->preview->setMouseHandler([this, index](const ui::MouseEvent& event) {
            if (event.button != ui::MouseButton::Left) return;
            if (event.action == ui::MouseAction::Down && index != current_) makeCurrent(index);
            if (event.action == ui::MouseAction::DoubleClick) {
                if (index != current_) makeCurrent(index);
                endDialog(ui::kIdOk);
            }
        });
        tiles_.push_back(std::move(tile));
        // Making each new tile current in turn builds its inputs and grid and renders its preview
        // now; after the loop the last tile is current.
        makeCurrent(index);
        x += size + 5;
        if (i % k == 0) {
            y += size + 5;
            x = 5;
        }
    }
    // The remembered index is read under a key built from the category; one outside the tiles is
    // ignored and the last tile stays current.
    const int remembered = AppConfigReadInt(L"CSingleTessaryDlg", settingsKey(), 0);
    if (remembered >= 0 && remembered < tileCount()) makeCurrent(remembered);
    // The point preset reaches only the current tile's inputs, and refresh runs only when
    // applyPointPreset returns true.
    if (Tile* tile = currentTile())
        if (applyPointPreset(tile->inputs, preset)) refresh();
    return true;
}

// The index is not range-checked here. The previous tile's values are saved and its preview
// invalidated so its frame repaints grey before the new tile's inputs are built, once, on its
// first selection.
void CSingleTessaryDlg::makeCurrent(int index) {
    if (Tile* previous = currentTile()) {
        previous->grid->show(false);
        for (auto& input : previous->inputs) saveInputValue(*input->value, input->section);
        previous->preview->invalidate();
    }
    current_ = index;
    Tile& tile = *tiles_[static_cast<std::size_t>(index)];
    setText(category + L"-" + tile.module->GetProperty(L"Name"));
    if (tile.inputsPending) {
        tile.inputs = makeModuleInputs(*tile.module);
        layoutGrid(*tile.grid, tile.inputs);
        tile.inputsPending = false;
    }
    tile.grid->show(true);
    invalidate();
    refresh();
}

// Grid values go into the inputs first, so the conditions check what the user typed and the
// preview shows what the conditions left.
void CSingleTessaryDlg::refresh() {
    Tile* tile = currentTile();
    if (!tile) return;
    syncGridToValues(tile->inputs);
    std::vector<std::wstring> errors;
    applyInputConditions(tile->inputs, errors);
    printErrors(errors);
    tile->preview->renderModule(tile->module, tile->inputs);
}

// A module without an Input child has nothing to reset to, so the values stay as they are.
void CSingleTessaryDlg::onDefaultValues() {
    Tile* tile = currentTile();
    if (!tile) return;
    XmlNode* input = childNamed(*tile->module, L"Input");
    if (!input) return;
    resetToDefaults(tile->inputs, *input);
    refresh();
}

// current_ is below zero only when onInit made no tile, and tileCount() is then 0.
void CSingleTessaryDlg::onDestroy() {
    AppConfigWriteInt(L"CSingleTessaryDlg", settingsKey(), current_ >= 0 ? current_ : tileCount());
}

// The dialog closes with OK, so showSingleDialog still returns the current tile's module and
// inputs alongside the pending request.
void CSingleTessaryDlg::requestPointPick(const std::wstring& inputName, int count) {
    PointPickRequest& request = singleDialogPickRequest();
    request.category = category;
    request.name = inputName;
    request.count = count;
    request.pending = true;
    endDialog(ui::kIdOk);
}

// Each preview gets a frame one pixel outside it, red for the current tile and grey for the rest.
void CSingleTessaryDlg::paint(gfx::Surface& surface) {
    Dialog::paint(surface);
    const gfx::Pen frame(gfx::Color::FromRgb(160, 160, 160));
    const gfx::Pen red(gfx::Color::FromRgb(255, 0, 0));
    for (int i = 0; i < tileCount(); ++i) {
        const ui::Rect r = tiles_[static_cast<std::size_t>(i)]->preview->rect();
        surface.DrawRectangle(i == current_ ? red : frame,
                              gfx::RectF{r.x - 1.0, r.y - 1.0, r.width + 1.0, r.height + 1.0});
    }
}

// The outcome stays without a module on Cancel or when no tile is current.
DialogOutcome showSingleDialog(const std::wstring& category, const PointPreset& preset) {
    DialogOutcome outcome;
    CSingleTessaryDlg dialog;
    dialog.category = category;
    dialog.preset = preset;
    if (dialog.runModal() == ui::kIdOk) {
        if (CSingleTessaryDlg::Tile* tile = dialog.currentTile()) {
            outcome.hasModule = true;
            outcome.module = *tile->module;
            outcome.records = recordsOf(tile->inputs);
        }
    }
    return outcome;
}

}  // namespace tessary
