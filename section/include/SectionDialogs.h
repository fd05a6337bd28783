#pragma once
// The section library's dialogs for any caller in the host process.
#include <string>

#include "SectionApi.h"
#include "SectionRecord.h"

extern "C" {
// Runs the basic section dialog modally. A non-empty filter limits the types
// offered (pieces separated by ','; "*" for all); an initial section with a
// type is where the dialog starts. On OK (1) the result receives the defined
// section with its computed properties; otherwise it is left untouched.
// Gives the end code: 1 OK, 2 cancel, -1 when the dialog could not run.
SECTION_API int ShowBasicSectionDlg(section& result, const section& initial,
                                    const std::wstring& filter);
// Runs the section definition dialog modally; gives its end code.
SECTION_API int ShowSectionEditDlg();
}
