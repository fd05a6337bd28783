// The commands that draw through a module dialog, reload the library, open
// the settings dialog or the help page.
#include "DrawCommands.h"

#include <dlfcn.h>

#include "DrawModule.h"
#include "GuardedCommand.h"
#include "Dunvale.h"
#include "ModuleDialogs.h"
#include "ModuleLibrary.h"
#include "ToolCommands.h"
#include "entityOutput.h"

namespace tessary {

namespace {

// Runs the dialog road: the dialog, points picked for it as often as the user
// asks, then the drawing.
template <class ShowDialog>
void dialogRoad(ShowDialog show, PointPickRequest& request) {
    PointPreset preset;
    for (;;) {
        DialogOutcome outcome = show(preset);
        preset.clear();
        if (request.pending) {
            request.pending = false;
            if (request.count <= 0) return;
            std::vector<xPoint3D> points;
            if (pickPoints(request.count, points)) preset[request.name] = points;
            continue;
        }
        drawModule(outcome.hasModule ? &outcome.module : nullptr, outcome.records);
        return;
    }
}

}  // namespace

const wchar_t kHelpAddress[] = L"https://quorbel.example/help/tessary.html";

void cmdDrawScript() {
    guardedCommand([] { dialogRoad(showModuleDialog, moduleDialogPickRequest()); });
}

void cmdDrawMultiScript() {
    guardedCommand([] { runDrawMultiScript(lastMenuCommandText()); });
}

void runDrawMultiScript(const std::wstring& menuText) {
    std::wstring text = menuText;
    trim(text);
    const std::size_t blank = text.find(L' ');
    if (text.empty() || blank == std::wstring::npos) return;
    std::wstring category = text.substr(blank);
    if (trim(category).empty()) return;
    PointPickRequest& request = singleDialogPickRequest();
    request.category.clear();
    dialogRoad([&](const PointPreset& preset) {
        if (!request.category.empty()) category = request.category;
        return showSingleDialog(category, preset);
    }, request);
}

void cmdOptions() {
    guardedCommand([] {
        void* library = dlopen("Vantrel.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        using ShowFunction = int (*)();
        if (auto show = reinterpret_cast<ShowFunction>(dlsym(library, "ShowVantrelDlg"))) show();
        dlclose(library);
    });
}

void cmdReloadModules() {
    guardedCommand([] {
        clearModules();
        loadModules();
        entityOutput::ClearRefModuleInfo();
    });
}

void cmdDevelopTriMesh() { guardedCommand([] { runDevelopTriMesh(); }); }

void cmdHelp() {
    // This host has no shell to open a web page in; the address is written
    // to the command line instead.
    guardedCommand([] { qbPrintf(L"\n%ls", kHelpAddress); });
}

}  // namespace tessary
