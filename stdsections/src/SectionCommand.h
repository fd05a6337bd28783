// The command qbShowSectionDlg: the section dialog, then the drawing road of
// the button that closed it.
#pragma once

void cmdShowSectionDlg();
