#pragma once
// The basic section dialog: choose a section type, optionally a standard
// section, edit the parameters in the grid and watch the preview; OK gives
// the section with its computed properties.
#include <string>
#include <vector>

#include "SectionRecord.h"
#include "ui/Dialog.h"
#include "ui/Lists.h"

class CPropList;
class CSectionCanvas;

// Dialog template 5002 and the ids of its controls.
inline constexpr int kBasicSectionDialogId = 5002;
inline constexpr int kSectionTypeCombo = 5002;
inline constexpr int kStandardSectionCombo = 5003;
inline constexpr int kSectionPreview = 5004;
inline constexpr int kSectionGrid = 6005;

class CBaseSectionDlg : public ui::Dialog {
public:
    CBaseSectionDlg();

    // The types offered: pieces separated by ','; empty or "*" for all.
    void setFilter(const std::wstring& filter) { filter_ = filter; }
    // The section the dialog starts from.
    void setInitialSection(const section& initial);
    const section& result() const { return result_; }

    CPropList* grid() const { return grid_; }
    CSectionCanvas* preview() const { return preview_; }

protected:
    bool onInit() override;
    void onOk() override;

private:
    void typeChanged();
    void standardSectionChosen();
    void refreshResult();

    std::wstring filter_;
    section initial_;
    section result_;
    bool firstFill_ = false;
    bool initialGiven_ = false;
    std::vector<const section*> standardSections_;
    ui::ComboBox* typeBox_ = nullptr;
    ui::ComboBox* standardBox_ = nullptr;
    CPropList* grid_ = nullptr;
    CSectionCanvas* preview_ = nullptr;
};
