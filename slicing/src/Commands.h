#pragma once
// The command callbacks of the slicing plug-in and the steps the tests reach.
#include <cstddef>
#include <string>
#include <string_view>

namespace skarnet {

void cmdGetNodeInfo();
void cmdTableColumnTotal();
void cmdTableColumnCompute();
void cmdGetSingleBarInfo();
void cmdLoad3D3S();
void cmdOutputTables();
void cmdGetPartInfo();
void cmdBoltAngle();
void cmdGenerateBraces();
void cmdTableColumnDel();
void cmdBraces();
void cmdNewSlice();
void cmdBarProcess();
void cmdSphereProcess();
void cmdTestX();

// The part of the commands after their dialog, on a slice of sliceFolder.
void recordSlice();
void barProcessOfSlice(const std::wstring& slice);
void sphereProcessOfSlice(const std::wstring& slice);
// qbLoad3D3S after its file dialog.
void load3D3SFile(const std::wstring& path);
// The byte sequences of an export that do not decode in code page 936.
std::size_t invalidGbkSequences(std::string_view bytes);
// True when the bytes are valid UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF) holding at least one multi-byte sequence: such an
// export is UTF-8, whatever else its bytes might pass for.
bool multiByteUtf8(std::string_view bytes);

}  // namespace skarnet
