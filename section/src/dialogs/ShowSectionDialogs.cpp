// The exported entry functions of the section dialogs.
#include "SectionDialogs.h"

#include "CBaseSectionDlg.h"
#include "CSectionEditDlg.h"

int ShowBasicSectionDlg(section& result, const section& initial, const std::wstring& filter)
{
    // Any exception while building or running the dialog returns -1 instead of leaving the
    // exported function.
    try {
        CBaseSectionDlg dialog;
        if (!filter.empty()) dialog.setFilter(filter);
        // An initial section with an empty type counts as no initial section.
        if (!initial.type.empty()) dialog.setInitialSection(initial);
        const int code = dialog.runModal();
        // result is written only after OK; Cancel or any other code leaves it as it was.
        if (code == ui::kIdOk) result = dialog.result();
        return code;
    } catch (...) {
        return -1;
    }
}

int ShowSectionEditDlg()
{
    try {
        CSectionEditDlg dialog;
        return dialog.runModal();
    } catch (...) {
        return -1;
    }
}
