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

class CDbShowWnd : public ui::CustomControl, public DataBaseShow {
public:
    CDbShowWnd();
    ~CDbShowWnd() override;

    // Draws `module` (null: an empty picture) with the inputs' values; keeps
    // the previous picture when the settings or the Output element are
    // missing. What the run reports is printed once for each module and
    // inputs: a refresh with the same ones prints nothing again.
    void renderModule(XmlNode* module, const InputItems& inputs);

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
    double zoom_ = 1.0;
    std::unique_ptr<gfx::RecordingSurface> window_;  // the surface the view is bound to (its size)
    std::wstring reportedRun_;  // module and inputs whose run messages were printed last
};

// The one lock of every preview operation (re-entrant, process-wide).
std::recursive_mutex& previewMutex();

}  // namespace tessary
