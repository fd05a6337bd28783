#pragma once
// CProfiledSteelDrawDlg (qbSectionDraw): browse the section library by type,
// pick a standard or user section, edit its parameters and see it drawn with
// its computed properties; "+" keeps the edited section among the user
// sections of the process, "-" drops a section from the list.
#include <map>
#include <vector>

#include "GridItems.h"
#include "SectionRecord.h"
#include "ui/ui.h"

namespace tessary {

class CProfiledSteelDrawDlg : public ui::Dialog {
public:
    CProfiledSteelDrawDlg();

    const section& edited() const { return edited_; }
    const std::vector<section>& shown() const { return shown_; }

protected:
    bool onInit() override;

private:
    void onTypeChanged();
    void onSectionChanged();
    void recompute();
    void onAdd();
    void onRemove();

    std::vector<section> shown_;
    std::map<std::wstring, ui::PropertyItem*> entries_;
    section edited_;
    CPropList* grid_ = nullptr;
    CSectionCanvas* canvas_ = nullptr;
};

}  // namespace tessary
