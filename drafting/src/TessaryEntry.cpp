// The plug-in entry of Tessary: registers the script-drawing commands and the
// tool commands at load; at unload it removes their groups and frees what the
// tool commands keep.
#include "DrawCommands.h"
#include "Dunvale.h"
#include "DunvalePlugin.h"
#include "ToolCommands.h"

namespace {

struct CommandRow {
    const wchar_t* group;
    const wchar_t* name;
    int flags;
    CommandFunction callback;
};

// flags 0: the command ignores a pick-first selection; 2: it takes it.
const CommandRow kCommands[] = {
    {L"MyGroup2", L"qbDrawScript", 0, tessary::cmdDrawScript},
    {L"MyGroup2", L"qbDrawMultiScript", 0, tessary::cmdDrawMultiScript},
    {L"MyGroup2", L"qbOptions", 0, tessary::cmdOptions},
    {L"MyGroup2", L"qbScriptQuickDraw", 0, tessary::cmdScriptQuickDraw},
    {L"MyGroup2", L"qbSectionDraw", 0, tessary::cmdSectionDraw},
    {L"MyGroup2", L"qbReloadModules", 0, tessary::cmdReloadModules},
    {L"qbGroup2", L"qbDevelopTriMesh", 2, tessary::cmdDevelopTriMesh},
    {L"qbGroup2", L"qbExprEval", 2, tessary::cmdExprEval},
    {L"qbGroup2", L"qbHelp", 2, tessary::cmdHelp},
    {L"qbGroup2", L"qbAbout", 2, tessary::cmdAbout},
};

}  // namespace

DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int reserved) {
    (void)reserved;
    if (message == DUNVALE_MSG_LOAD) {
        qbPrintf(L"\n砺衡工具条显示命令：qbMenu");
        for (const CommandRow& row : kCommands) qbAddCommand(row.group, row.name, row.name, row.flags, row.callback);
        tessary::registerToolCommands();
    } else if (message == DUNVALE_MSG_UNLOAD) {
        qbRemoveGroup(L"MyGroup2");
        qbRemoveGroup(L"qbGroup1");
        qbRemoveGroup(L"qbGroup2");
        tessary::releaseToolCommands();
    }
    return 1;
}
