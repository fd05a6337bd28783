#pragma once
// The section definition dialog: browse the section templates by category,
// start from a library section, edit the parameters and see the preview with
// its computed properties.
#include <vector>

#include "SectionRecord.h"
#include "ui/Dialog.h"
#include "ui/Lists.h"

class CPropList;
class CSectionCanvas;

// Dialog template 5000 and the ids of the controls it adds to those of 5002.
inline constexpr int kSectionEditDialogId = 5000;
inline constexpr int kFavouriteList = 5001;
inline constexpr int kFavouriteAddButton = 5006;
inline constexpr int kFavouriteRemoveButton = 5007;

class CSectionEditDlg : public ui::Dialog {
public:
    CSectionEditDlg();

    const section& current() const { return current_; }
    CPropList* grid() const { return grid_; }
    CSectionCanvas* preview() const { return preview_; }

protected:
    bool onInit() override;

private:
    void categoryChanged();
    void librarySectionChosen();
    void refreshCurrent();

    std::vector<const section*> standardSections_;
    ui::ComboBox* categoryBox_ = nullptr;
    ui::ComboBox* libraryBox_ = nullptr;
    CPropList* grid_ = nullptr;
    CSectionCanvas* preview_ = nullptr;
    section current_;
};
