// The exports of the drawing settings library.
#include "Vantrel.h"

#include "CVantrelDlg.h"
#include "VantrelStore.h"

XmlNode* GetVantrel() {
  XmlNode& node = vantrel::SettingsNode();
  try {
    vantrel::LoadIfEmpty(node, vantrel::SettingsFilePath());
  } catch (...) {
    // The node is handed out as it is; the next call reads again.
  }
  return &node;
}

int ShowVantrelDlg() {
  try {
    vantrel::CVantrelDlg dialog;
    return dialog.runModal();
  } catch (...) {
    return -1;
  }
}
