#pragma once
// The plug-in protocol: what a library of the plug-in folder exports for the
// bridge. Every export is looked up by name.
//
//   DUNVALE_PLUGIN_ENTRY  int DunvaleEntry(int message, int reserved)
//       message 1: loaded by the scan (register commands); 2: the host unloads
//       the bridge (remove command groups); 3: a drawing was loaded; 4: a
//       drawing is being unloaded. reserved is always 0; the result is ignored.
//   Optional menu provider:
//       void* CreateXmlMenu(void)       a ui::Menu* owned by the provider; null: no bar
//       bool  GetCommandById(wchar_t* buffer, int maxChars, unsigned menuItemId)
#include "DunvaleApi.h"

enum DunvaleMessage {
  DUNVALE_MSG_LOAD = 1,
  DUNVALE_MSG_UNLOAD = 2,
  DUNVALE_MSG_DRAWING_LOADED = 3,
  DUNVALE_MSG_DRAWING_UNLOADED = 4
};

typedef int (*DunvaleEntryFunction)(int message, int reserved);
typedef void* (*CreateXmlMenuFunction)(void);
typedef bool (*GetCommandByIdFunction)(wchar_t* buffer, int maxChars, unsigned menuItemId);

#define DUNVALE_ENTRY_NAME "DunvaleEntry"
#define DUNVALE_CREATE_XML_MENU_NAME "CreateXmlMenu"
#define DUNVALE_GET_COMMAND_BY_ID_NAME "GetCommandById"

// Exported by the plug-in itself.
#define DUNVALE_PLUGIN_ENTRY DUNVALE_EXTERN_C __attribute__((visibility("default")))
