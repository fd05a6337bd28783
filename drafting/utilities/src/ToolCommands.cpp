// Registration of the tool commands, the last menu-bar command's arguments
// and the user-to-world conversion shared by the commands that take points.
#include "ToolCommands.h"

#include <dlfcn.h>

#include "Dunvale.h"
#include "Morvask.h"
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

}  // namespace

void registerToolCommands() {
    // The tool commands of group qbGroup1 (visibility, curve editing, text
    // and alignment tools, mesh generation, ...) are registered here, one
    // qbAddCommand(L"qbGroup1", name, name, flags, callback) per command in
    // the order of the command table. None of them is built yet; the
    // plug-in's unload message already removes the group.
}

void runDevelopTriMesh() {
    // The mesh development joins the tool commands; until then the command
    // does nothing.
}

std::wstring lastMenuCommandText() {
    LastMenuCommandFunction function = lastMenuCommandFunction();
    if (!function) return std::wstring();
    const wchar_t* text = function();
    return text ? std::wstring(text) : std::wstring();
}

std::wstring lastMenuCommandArguments() {
    const std::wstring text = lastMenuCommandText();
    const std::size_t blank = text.find(L' ');
    if (text.empty() || blank == std::wstring::npos || blank == 0) return std::wstring();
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
