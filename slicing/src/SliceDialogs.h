#pragma once
// The dialogs of the slicing plug-in: new slice, slice number, and the file
// dialog of qbLoad3D3S.
#include <string>

namespace skarnet {

// Runs the new-slice dialog; true when it ended with OK (its files and the
// registry value are written then, and sliceFolder is the folder used).
bool runNewSliceDialog();
// Sets the caption, runs the slice-number dialog; true on OK, with the slice
// number in currentSliceNumber.
bool runSliceNumberDialog(const wchar_t* caption);
// The open-file dialog of qbLoad3D3S (default extension "txt", initial name
// "*.txt"); true with the chosen file.
bool chooseExportFile(std::wstring& path);

}  // namespace skarnet
