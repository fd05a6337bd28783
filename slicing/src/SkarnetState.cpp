// Storage of the process-wide state of the slicing plug-in.
#include "SkarnetState.h"

namespace skarnet {

std::wstring sliceFolder;
std::wstring currentSliceNumber;
const wchar_t* sliceDialogCaption = L"";
void* hostMainWindow = nullptr;
std::set<std::wstring> barNumberLayerMap;
std::set<std::wstring> sphereNumberLayerMap;

}  // namespace skarnet
