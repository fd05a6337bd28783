#pragma once
// What choosing a menu-bar item does: the provider's command text is kept
// whole for the plug-ins and its first word goes to the command line.
#include "DunvalePlugin.h"

namespace dunvale {

// Size of the last-menu-command buffer and of the provider's buffer, in wide
// characters; the provider may write at most kMenuCommandSize - 1 of them.
inline constexpr int kMenuCommandSize = 300;

// Asks the provider for the command text of the item id; when it gives one,
// keeps the whole text as the last menu command and sends its first word,
// then a single blank, to the current document's command line. 1 when the
// item was handled, 0 when there is no provider or it gave no text (then
// nothing changes).
int runMenuCommand(GetCommandByIdFunction getCommandById, unsigned menuItemId);

// Empties the last menu command (a fresh host in tests).
void clearLastMenuCommand();

}  // namespace dunvale
