#pragma once
// The messages between the section dialogs and their controls.

// A value of the parameter grid changed (wparam the row, lparam the grid);
// sent to the grid's parent, and by the dialogs to themselves.
inline constexpr unsigned kMsgSectionGridChanged = 3006;
// The preview has drawn its section (both parameters 0); sent to its parent.
inline constexpr unsigned kMsgSectionPreviewDrawn = 3013;
