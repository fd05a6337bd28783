// The command qbShowSectionDlg.
#include "SectionCommand.h"

void cmdShowSectionDlg() {}
