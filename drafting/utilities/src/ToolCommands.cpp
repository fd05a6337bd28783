// Registration of the tool commands, the last menu-bar command's arguments
// and the user-to-world conversion shared by the commands that take points.
#include "ToolCommands.h"

#include "ToolCommandList.h"

#include <dlfcn.h>

#include <array>
#include <cwctype>
#include <utility>

#include "Dunvale.h"
#include "Morvask.h"
#include "EntityAccess.h"
#include "cad/editor.h"

namespace tessary {

namespace {

using LastMenuCommandFunction = const wchar_t* (*)();

// The bridge's GetLastMenuBarCommand, bound by name in the process: the
// bridge is loaded with global symbol scope, and a bridge without a menu bar
// simply has no last menu command.
LastMenuCommandFunction lastMenuCommandFunction() {
    static LastMenuCommandFunction function =
        reinterpret_cast<LastMenuCommandFunction>(dlsym(RTLD_DEFAULT, "GetLastMenuBarCommand"));
    return function;
}

struct ToolCommand {
    const wchar_t* name;
    int flags;
    void (*callback)();
};

// The command table: registered in this order, in group qbGroup1, with the
// command name as global and local name. Flags 2 take the pick-first
// selection, 0 is a plain modal command.
const ToolCommand kToolCommands[] = {
    {L"qbShowAllEntities", 0, cmdShowAllEntities},
    {L"qbShowSelectedEntities", 2, cmdShowSelectedEntities},
    {L"qbHideSelectedEntities", 2, cmdHideSelectedEntities},
    {L"qbShowBySelectedLayers", 2, cmdShowBySelectedLayers},
    {L"qbHideBySelectedLayers", 2, cmdHideBySelectedLayers},
    {L"qbShowBySelectedColors", 2, cmdShowBySelectedColors},
    {L"qbHideBySelectedColors", 2, cmdHideBySelectedColors},
    {L"qbShowBySelectedLineTypes", 2, cmdShowBySelectedLineTypes},
    {L"qbHideBySelectedLineTypes", 2, cmdHideBySelectedLineTypes},
    {L"qbShowBySelectedTypes", 2, cmdShowBySelectedTypes},
    {L"qbHideBySelectedTypes", 2, cmdHideBySelectedTypes},
    {L"qbLockSelectedLayers", 2, cmdLockSelectedLayers},
    {L"qbSetCurrentLayer", 2, cmdSetCurrentLayer},
    {L"qbSetCurrentDimStyle", 2, cmdSetCurrentDimStyle},
    {L"qbSetCurrentTextStyle", 2, cmdSetCurrentTextStyle},
    {L"qbSetCurrentLineType", 2, cmdSetCurrentLineType},
    {L"qbSetCurrentLineTypeScale", 2, cmdSetCurrentLineTypeScale},
    {L"qbSDBByTwoPts", 2, cmdSDBByTwoPts},
    {L"qbSDBByLines", 2, cmdSDBByLines},
    {L"qbSDBByThreePtsArc", 2, cmdSDBByThreePtsArc},
    {L"qbSDBByArcs", 2, cmdSDBByArcs},
    {L"qbMakeZCoordZero", 2, cmdMakeZCoordZero},
    {L"qbSplitCurve", 2, cmdSplitCurve},
    {L"qbPointsSplitCurve", 2, cmdPointsSplitCurve},
    {L"qbSplitCurveAtIntersects", 2, cmdSplitCurveAtIntersects},
    {L"qbDualOffsetCurve", 2, cmdDualOffsetCurve},
    {L"qbDualExtendLine", 2, cmdDualExtendLine},
    {L"qbZoomDrawingNode", 2, cmdZoomDrawingNode},
    {L"qbExecuateCommand", 2, cmdExecuteCommand},
    {L"qbTextAlignCurve", 2, cmdTextAlignCurve},
    {L"qbLinkIntersectionWithLineSeg", 2, cmdLinkIntersectionWithLineSeg},
    {L"qbDrawPerforation", 0, cmdDrawPerforation},
    {L"qbPropStatistics", 2, cmdPropStatistics},
    {L"qbMoveDupLineSeg", 2, cmdMoveDupLineSeg},
    {L"qbShowEndPointsNearNotEqual", 2, cmdShowEndPointsNearNotEqual},
    {L"qbShowEndPointsNearOtherCurve", 2, cmdShowEndPointsNearOtherCurve},
    {L"qbMergeLineSegNearEndPoints", 2, cmdMergeLineSegNearEndPoints},
    {L"qbMakeLineSegEndPointsInt", 2, cmdMakeLineSegEndPointsInt},
    {L"qbEntityAlign", 2, cmdEntityAlign},
    {L"qbEntityArrange", 2, cmdEntityArrange},
    {L"qbSingleLineTextMerge", 2, cmdSingleLineTextMerge},
    {L"qbTextAccumulate", 2, cmdTextAccumulate},
    {L"qbPointsSplitText", 2, cmdPointsSplitText},
    {L"qbPolylineMerge", 2, cmdPolylineMerge},
    {L"qbTextNumberAccumulate", 2, cmdTextNumberAccumulate},
    {L"qbGenTriMeshByCurves", 2, cmdGenTriMeshByCurves},
    {L"qbGenTriMeshBySweep", 2, cmdGenTriMeshBySweep},
    {L"qbGenTriMeshBySweep2", 2, cmdGenTriMeshBySweep2},
    {L"qbTextCoordTable", 2, cmdTextCoordTable},
    {L"qbCurveEndPointTangent", 2, cmdCurveEndPointTangent},
    {L"qbPlaneMeshFigure", 2, cmdPlaneMeshFigure},
    {L"qbCopyRotationSource", 2, cmdCopyRotationSource},
    {L"qbPasteRotationSource1", 2, cmdPasteRotationSource1},
    {L"qbPasteRotationSource2", 2, cmdPasteRotationSource2},
    {L"qbPasteRotationSource3", 2, cmdPasteRotationSource3},
    {L"qbTextStatistics", 2, cmdTextStatistics},
    {L"qbMyTest", 2, cmdMyTest},
    {L"qbMyTest2", 2, cmdMyTest2},
    {L"qbMyTest3", 2, cmdMyTest3},
    {L"qbMyTest4", 2, cmdMyTest4},
};

// The name of the tool command that is running, empty between commands.
const wchar_t* g_runningCommand = nullptr;

// Each row is registered through its own trampoline, which notes the running
// command (so menu arguments reach only the command the menu item names) and
// keeps anything thrown inside the callback.
template <std::size_t I>
void runToolCommand() {
    const wchar_t* outer = g_runningCommand;
    g_runningCommand = kToolCommands[I].name;
    guardedToolCommand(kToolCommands[I].name, kToolCommands[I].callback);
    g_runningCommand = outer;
}

template <std::size_t... I>
constexpr std::array<void (*)(), sizeof...(I)> trampolines(std::index_sequence<I...>) {
    return {&runToolCommand<I>...};
}

constexpr std::size_t kToolCommandCount = sizeof(kToolCommands) / sizeof(kToolCommands[0]);
constexpr auto kTrampolines = trampolines(std::make_index_sequence<kToolCommandCount>());

bool sameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

}  // namespace

void registerToolCommands() {
    // A name the host refuses stays unregistered; the rest still register.
    for (std::size_t i = 0; i < kToolCommandCount; ++i)
        qbAddCommand(L"qbGroup1", kToolCommands[i].name, kToolCommands[i].name, kToolCommands[i].flags,
                     kTrampolines[i]);
}

void releaseToolCommands() { clearRotationSource(); }

void cmdExecuteCommand() {
    const std::wstring arguments = lastMenuCommandArguments();
    if (arguments.empty()) return;
    sendToCurrentDocument(arguments.c_str());
}

std::wstring lastMenuCommandText() {
    LastMenuCommandFunction function = lastMenuCommandFunction();
    if (!function) return std::wstring();
    const wchar_t* text = function();
    return text ? std::wstring(text) : std::wstring();
}

std::wstring runningToolCommand() { return g_runningCommand ? std::wstring(g_runningCommand) : std::wstring(); }

std::wstring lastMenuCommandArguments() { return lastMenuCommandArguments(runningToolCommand()); }

std::wstring lastMenuCommandArguments(const std::wstring& commandName) {
    const std::wstring text = lastMenuCommandText();
    const std::size_t blank = text.find(L' ');
    if (text.empty() || blank == std::wstring::npos || blank == 0) return std::wstring();
    // The arguments of a menu item belong to the command it names; a command
    // typed after some other item was clicked runs without them.
    if (!sameNameIgnoringCase(text.substr(0, blank), commandName)) return std::wstring();
    std::wstring rest = text.substr(blank);
    trim_left(rest);
    return rest;
}

bool ucsToWcs(double point[3]) {
    cad::ResultBuffer from;
    from.type = cad::kRbShort;
    from.value.int16 = 1;
    cad::ResultBuffer to;
    to.type = cad::kRbShort;
    to.value.int16 = 0;
    double out[3] = {0, 0, 0};
    if (qbTrans(point, &from, &to, 0, out) != DUNVALE_RTNORM) return false;
    for (int i = 0; i < 3; ++i) point[i] = out[i];
    return true;
}

}  // namespace tessary
