#pragma once
// Process-wide state of the slicing plug-in, shared by its commands.
#include <set>
#include <string>

namespace skarnet {

// The folder of the slice files (set by the slice dialogs).
extern std::wstring sliceFolder;
// The slice number confirmed in the slice-number dialog.
extern std::wstring currentSliceNumber;
// The caption the next slice-number dialog shows.
extern const wchar_t* sliceDialogCaption;
// The parent window of the last slice dialog opened (a ui window, or null).
extern void* hostMainWindow;
// Layers listed for the bar numbers and for the sphere numbers of the slice
// being recorded (refilled by every new slice).
extern std::set<std::wstring> barNumberLayerMap;
extern std::set<std::wstring> sphereNumberLayerMap;

}  // namespace skarnet
