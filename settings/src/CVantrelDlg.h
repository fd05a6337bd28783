#pragma once
// The settings dialog: the drawing scale and one grid row per drawing
// category; OK writes everything back into Vantrel.xml.
#include <string>
#include <vector>

#include "VantrelStore.h"
#include "ui/Dialog.h"

namespace vantrel {

class CCellTypesGridCtrl;

inline constexpr int kSettingsDialogId = 1000;
inline constexpr int kScaleEdit = 1001;
inline constexpr int kGridPlaceholder = 1000;
inline constexpr int kSettingsGrid = 1995;

// The option lists of the line style and line width type columns.
extern const std::vector<std::wstring> kLineStyleOptions;
extern const std::vector<std::wstring> kLineWidthTypeOptions;

class CVantrelDlg : public ui::Dialog {
public:
    // Over the process-wide settings node and Vantrel.xml beside the library.
    CVantrelDlg();
    // Over a node and its file: reads the file when the node holds no
    // category yet and takes the drawing scale from the node.
    CVantrelDlg(XmlNode& node, const std::wstring& path);

    double scale() const { return scale_; }
    CCellTypesGridCtrl* grid() const { return grid_; }
    // The categories as the grid holds them now, one per row.
    std::vector<CategoryRow> gridRows() const;

    void paint(gfx::Surface& surface) override;

protected:
    bool onInit() override;
    // Takes the scale (it must be a number) and writes the settings back.
    void onOk() override;

private:
    XmlNode& node_;
    std::wstring path_;
    CCellTypesGridCtrl* grid_ = nullptr;
    ui::Window* placeholder_ = nullptr;
    double scale_ = 100;
};

}  // namespace vantrel
