// The preview pane: rendering a module into a side database and showing it.
#include "Preview.h"

#include <cmath>
#include <cstdint>

#include "Dunvale.h"
#include "EntityContainer.h"
#include "ModuleLibrary.h"
#include "ModuleRun.h"
#include "Pliskow.h"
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
    if (sideDatabase_ && sideDatabase_ != database) FreeDataBase(sideDatabase_);
    sideDatabase_ = database;
    invalidate();
}

void CDbShowWnd::renderModule(XmlNode* module, const InputItems& inputs) {
    std::lock_guard<std::recursive_mutex> lock(previewMutex());
    void* database = CreateDataBase(true, true);
    if (!database) return;
    TextStyleAdd(database, L"romans.shx", L"hztxt.shx", L"qb_文字样式");
    XmlNode settings;
    std::wstring scaleText;
    if (!module) {
        show(database);
        return;
    }
    if (!readDrawingSettings(settings, scaleText)) {
        FreeDataBase(database);
        return;
    }
    XmlNode* output = childNamed(*module, L"Output");
    if (!output) {
        FreeDataBase(database);
        return;
    }
    xExpression context;
    for (const auto& input : inputs)
        if (input->value) context.AddVariant(input->value->Clone());
    context.AddVariant(new xInt(L"drawingMode", 0));
    context.AddVariant(new xReal(L"M_PI", kScriptPi));
    context.AddVariant(new xReal(L"drawingScale", lexical_cast<double>(scaleText, 0.0)));
    {
        ModuleRun run(context, settings);
        // A module whose statement fails shows nothing, as it would draw nothing.
        const bool ran = run.run(*output);
        // The dialog refreshes the preview for many reasons; what a run
        // reports goes to the command line once for each module and inputs.
        std::wstring runKey = module->GetProperty(L"Name") + L'\n' +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(module));
        for (const auto& input : inputs)
            if (input->value) runKey += L'\n' + inputValueText(*input->value);
        if (runKey != reportedRun_) {
            reportRunMessages(run);
            reportedRun_ = std::move(runKey);
        }
        if (ran) {
            DataBaseHandle working = CurrentDataBase();
            qbSetWorkingDatabase(database);
            AddEntitiesToCADDataBase(run.container, database);
            qbSetWorkingDatabase(working);
        }
    }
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
}

void CDbShowWnd::onMouse(const ui::MouseEvent& event) {
    std::lock_guard<std::recursive_mutex> lock(previewMutex());
    const int x = event.point.x;
    const int y = event.point.y;
    switch (event.action) {
        case ui::MouseAction::Wheel: {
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
