// The preview pane: rendering a module into a side database and showing it.
#include "Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Dunvale.h"
#include "EntityContainer.h"
#include "ModuleLibrary.h"
#include "ModuleRun.h"
#include "Pliskow.h"
#include "RunLimits.h"
#include "cad/surfacecontext.h"

namespace tessary {

std::recursive_mutex& previewMutex() {
    // Destroyed when the plug-in unloads; no preview outlives its dialog.
    static std::recursive_mutex mutex;
    return mutex;
}

CDbShowWnd::CDbShowWnd() {
    previewMutex();
    sideDatabase_ = CreateDataBase(true, true);
}

CDbShowWnd::~CDbShowWnd() {
    Clear();
    if (sideDatabase_) FreeDataBase(sideDatabase_);
}

void CDbShowWnd::show(void* database) {
    if (initialised) {
        ResetDatabase(database);
    } else if (rect().width > 0 && rect().height > 0) {
        window_ = std::make_unique<gfx::RecordingSurface>(rect().width, rect().height);
        Init(database, window_.get());
    }
    // Both show the new picture whole: the wheel's bounds count from there,
    // not from the zoom of the picture it replaces.
    zoom_ = 1.0;
    if (sideDatabase_ && sideDatabase_ != database) FreeDataBase(sideDatabase_);
    sideDatabase_ = database;
    invalidate();
}

void CDbShowWnd::showEmpty() {
    std::lock_guard<std::recursive_mutex> lock(previewMutex());
    void* database = CreateDataBase(true, true);
    if (!database) return;
    TextStyleAdd(database, L"romans.shx", L"hztxt.shx", L"qb_文字样式");
    renderedKey_.clear();
    truncated_ = false;
    show(database);
}

void CDbShowWnd::renderModule(XmlNode* module, const InputItems& inputs) {
    std::lock_guard<std::recursive_mutex> lock(previewMutex());
    // No module chosen yet: the picture shown stays.
    if (!module) return;
    XmlNode settings;
    std::wstring scaleText;
    if (!readDrawingSettings(settings, scaleText)) return;
    XmlNode* output = childNamed(*module, L"Output");
    if (!output) return;

    // The dialog refreshes the preview for many reasons (paint, size, focus):
    // the picture of the same module, inputs and drawing scale is kept, and
    // what a run reports is printed once for each of them.
    std::wstring key = module->GetProperty(L"Name") + L'\n' +
                       std::to_wstring(reinterpret_cast<std::uintptr_t>(module)) + L'\n' +
                       std::to_wstring(libraryGeneration()) + L'\n' + scaleText;
    for (const auto& input : inputs)
        if (input->value) key += L'\n' + input->value->GetName() + L'=' + inputValueText(*input->value);
    if (key == renderedKey_) {
        if (!initialised && sideDatabase_) show(sideDatabase_);
        return;
    }

    void* database = CreateDataBase(true, true);
    if (!database) return;
    TextStyleAdd(database, L"romans.shx", L"hztxt.shx", L"qb_文字样式");
    xExpression context;
    for (const auto& input : inputs)
        if (input->value) context.AddVariant(input->value->Clone());
    context.AddVariant(new xInt(L"drawingMode", 0));
    context.AddVariant(new xReal(L"M_PI", kScriptPi));
    context.AddVariant(new xReal(L"drawingScale", drawingScaleOf(scaleText)));
    {
        // A preview is a quick look: its own, smaller budget keeps the dialog
        // responsive whatever the module does; what was made so far is shown.
        StatementBudgetScope budget(kPreviewStatementBudget);
        ModuleRun run(context, settings);
        run.run(*output);
        truncated_ = run.cutShort();
        if (run.stopped() && budget.lowered()) {
            // Stopped by the preview's own budget, not the drawing's: no fault
            // to report, the note on the picture says it. Other stops (a bound
            // on values) are reported.
            auto& messages = run.container->messages;
            messages.erase(std::remove(messages.begin(), messages.end(), std::wstring(interpreter::budgetMessage())),
                           messages.end());
        }
        reportRun(module->GetProperty(L"Name"), run);
        DataBaseHandle working = CurrentDataBase();
        qbSetWorkingDatabase(database);
        AddEntitiesToCADDataBase(run.container, database);
        qbSetWorkingDatabase(working);
    }
    renderedKey_ = std::move(key);
    show(database);
}

void CDbShowWnd::paint(gfx::Surface& surface) {
    std::lock_guard<std::recursive_mutex> lock(previewMutex());
    surface.Clear(gfx::Color::FromRgb(255, 255, 255));
    if (!initialised) return;
    if (window_ && (window_->Width() != rect().width || window_->Height() != rect().height)) {
        View_OnSize(rect().width, rect().height);
    }
    cad::SurfaceContext context(surface, cad::Matrix3d::identity());
    DrawView(context);
    if (truncated_) {
        const gfx::Font font(L"宋体", 9, gfx::FontStyleRegular, gfx::FontUnit::Point);
        surface.DrawString(kTruncatedNote, font, gfx::Brush(gfx::Color::FromRgb(200, 0, 0)), gfx::PointF{4, 4});
    }
}

void CDbShowWnd::onMouse(const ui::MouseEvent& event) {
    std::lock_guard<std::recursive_mutex> lock(previewMutex());
    const int x = event.point.x;
    const int y = event.point.y;
    switch (event.action) {
        case ui::MouseAction::Wheel: {
            // The wheel reaches the pane that has the focus wherever the
            // pointer is; only a turn over the pane zooms it.
            if (x < 0 || y < 0 || x >= rect().width || y >= rect().height) break;
            const double f = event.wheelDelta >= 0 ? 1.25 : 0.8;
            const double zoom = zoom_ * f;
            if (zoom < 0.02 || zoom > 50) break;
            zoom_ = zoom;
            const int dx0 = x - rect().width / 2;
            const int dy0 = y - rect().height / 2;
            const double dx = dx0 - std::trunc(dx0 / f);
            const double dy = std::trunc(dy0 / f) - dy0;
            ZoomView(f, dx, dy);
            invalidate();
            break;
        }
        case ui::MouseAction::Down:
            if (event.button == ui::MouseButton::Middle) {
                dragging_ = true;
                lastX_ = x;
                lastY_ = y;
            }
            break;
        case ui::MouseAction::Move:
            if (dragging_) {
                MoveView(lastX_ - x, y - lastY_);
                lastX_ = x;
                lastY_ = y;
                invalidate();
            }
            break;
        case ui::MouseAction::Up:
            if (event.button == ui::MouseButton::Middle && dragging_) {
                dragging_ = false;
                MoveView(lastX_ - x, y - lastY_);
                invalidate();
            }
            break;
        case ui::MouseAction::DoubleClick:
            if (event.button == ui::MouseButton::Middle) {
                ZoomE();
                zoom_ = 1.0;
                lastX_ = x;
                lastY_ = y;
                invalidate();
            }
            break;
    }
    ui::CustomControl::onMouse(event);
}

}  // namespace tessary
