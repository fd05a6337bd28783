#pragma once
// CDbShowWnd: the preview pane of the module dialogs. It draws the current
// module with the current input values (drawingMode 0) into a side database
// of its own and shows it, with wheel zoom, middle-button pan and zoom to
// extents on a middle double-click.
#include <memory>
#include <mutex>
#include <string>

#include "DunvaleDataBaseShow.h"
#include "InputItem.h"
#include "gfx/RecordingSurface.h"
#include "ui/ui.h"

namespace tessary {

// Statements one preview may run: enough for every real module (the largest
// shipped ones run a few thousand), small enough that a dialog opens at once
// on a module that would draw for seconds.
inline constexpr long long kPreviewStatementBudget = 100'000;
// Written over a picture whose run was stopped before its end.
inline constexpr const wchar_t* kTruncatedNote = L"预览已截断";

class CDbShowWnd : public ui::CustomControl, public DataBaseShow {
public:
    CDbShowWnd();
    ~CDbShowWnd() override;

    // Draws `module` with the inputs' values; keeps the previous picture
    // when there is no module (none chosen yet) or the settings or the
    // Output element are missing. The module runs under kPreviewStatementBudget; a run stopped
    // there shows what it made with the note kTruncatedNote. A refresh with
    // the same module, inputs and drawing scale keeps the picture without
    // running the module again, so what a run reports is printed once.
    void renderModule(XmlNode* module, const InputItems& inputs);
    // Shows an empty picture: the pane of an owner with no module to show.
    void showEmpty();

    // True when the picture shows a run that was stopped before its end.
    bool truncated() const { return truncated_; }

    void paint(gfx::Surface& surface) override;
    void onMouse(const ui::MouseEvent& event) override;

    double zoomFactor() const { return zoom_; }
    void* sideDatabase() const { return sideDatabase_; }
    bool isInitialised() const { return initialised != 0; }

private:
    void show(void* database);

    void* sideDatabase_ = nullptr;
    bool dragging_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
    double zoom_ = 1.0;  // wheel factors applied since the picture was last shown whole
    std::unique_ptr<gfx::RecordingSurface> window_;  // the surface the view is bound to (its size)
    std::wstring renderedKey_;  // module, drawing scale and inputs of the picture shown
    bool truncated_ = false;
};

// The one lock of every preview operation (re-entrant, process-wide).
std::recursive_mutex& previewMutex();

}  // namespace tessary
