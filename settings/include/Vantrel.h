#pragma once
// Flat exports of the drawing settings library, under their plain names.
#include <morvask/XmlNode.h>

#include "VantrelApi.h"

extern "C" {

// The process-wide settings node, never null and owned by the library until
// it is unloaded. When the node holds no category yet, Vantrel.xml beside the
// library is read first (a missing or unreadable file leaves it empty, and the
// next call tries again).
VANTREL_API XmlNode* GetVantrel();

// Runs the settings dialog modally: 1 after OK (the file was written),
// 2 after Cancel, -1 when the dialog cannot be created.
VANTREL_API int ShowVantrelDlg();

}  // extern "C"
