#include "Vantrel.h"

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
    // The dialog reads the file when the node holds no category yet; the
    // dialog itself is not available in this build, so it cannot be created.
    vantrel::LoadIfEmpty(vantrel::SettingsNode(), vantrel::SettingsFilePath());
  } catch (...) {
  }
  return -1;
}
