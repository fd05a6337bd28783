#pragma once
// The menu bar's export for the plug-ins: the whole command text of the last
// menu-bar item chosen. A command started from the bar reads its arguments
// after the text's first blank.
#include "DunvaleApi.h"

// The last menu command: empty until an item was chosen whose provider gave a
// text; changes only when an item is chosen. The text stays valid for the
// life of the bridge.
DUNVALE_EXTERN_C DUNVALE_API const wchar_t* GetLastMenuBarCommand(void);
