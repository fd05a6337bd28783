// The dialogs of the slicing plug-in.
#include "SliceDialogs.h"

namespace skarnet {

bool runNewSliceDialog() { return false; }
bool runSliceNumberDialog(const wchar_t*) { return false; }
bool chooseExportFile(std::wstring&) { return false; }

}  // namespace skarnet
