#pragma once
// The command callbacks of the script-drawing plug-in (groups MyGroup2 and
// qbGroup2). Each is a function without arguments and result, as the host
// calls it; none lets an exception out.
#include <string>

namespace tessary {

void cmdDrawScript();
void cmdDrawMultiScript();
void cmdOptions();
void cmdScriptQuickDraw();
void cmdSectionDraw();
void cmdReloadModules();
void cmdDevelopTriMesh();
void cmdExprEval();
void cmdHelp();
void cmdAbout();

// Quick draw and the single-category road for a given menu-bar text (the
// commands pass the last menu-bar command).
void runQuickDraw(const std::wstring& menuText);
void runDrawMultiScript(const std::wstring& menuText);

// The address cmdHelp opens.
extern const wchar_t kHelpAddress[];

}  // namespace tessary
