// A plug-in for the end-to-end tests of the dialogs: its commands open the
// section dialogs and the settings dialog as the toolbox's plug-ins do and
// print what they return, and one prints the arguments of a menu command.
//
//   qbTestSectionDlg      asks a type filter and an initial section (compact
//                         text, or Enter for none), runs ShowBasicSectionDlg
//   qbTestSectionEditDlg  runs ShowSectionEditDlg
//   qbTestOptions         binds ShowVantrelDlg by name at run time and runs it
//   qbTestMenuArgs        prints the last menu command
#include <dlfcn.h>

#include <string>

#include "Dunvale.h"
#include "DunvaleMenuBar.h"
#include "SectionDialogs.h"
#include "morvask/TextFunctions.h"

namespace {

const wchar_t kGroup[] = L"QbDialogTest";

std::wstring numberText(double value) { return lexical_cast<std::wstring>(value); }

// "name=... type=... b=100 h=200 ... | Area=... G=..." of a section.
std::wstring describe(const section& s) {
  std::wstring text = L"name=" + s.name + L" type=" + s.type;
  for (const auto& [key, param] : s.params) {
    if (const double* number = std::get_if<double>(&param))
      text += L" " + key + L"=" + numberText(*number);
    else
      text += L" " + key + L"=[" + std::get<NestedSection>(param)->name + L"]";
  }
  text += L" |";
  for (const wchar_t* key : {L"Area", L"G"}) {
    auto it = s.props.find(key);
    if (it == s.props.end()) continue;
    if (const double* number = std::get_if<double>(&it->second.value))
      text += std::wstring(L" ") + key + L"=" + numberText(*number);
  }
  return text;
}

void sectionDialogCommand() {
  wchar_t filter[DUNVALE_REPLY_CHARS] = {};
  wchar_t initialText[DUNVALE_REPLY_CHARS] = {};
  if (qbGetString(1, L"\n类型过滤: ", filter) != DUNVALE_RTNORM) return;
  if (qbGetString(1, L"\n初始截面: ", initialText) != DUNVALE_RTNORM) return;
  section initial;
  if (*initialText) {
    XmlNode declaration(L"section");
    declaration.SetProperty(L"defaultValue", initialText);
    initial.fromDefaultValueXml(declaration);
  }
  section result;
  result.name = L"未改变";
  const int code = ShowBasicSectionDlg(result, initial, filter);
  qbPrintf(L"\n基本截面对话框: %d", code);
  qbPrintf(L"\n结果: %ls", describe(result).c_str());
}

void sectionEditCommand() { qbPrintf(L"\n定义截面对话框: %d", ShowSectionEditDlg()); }

void optionsCommand() {
  // As the script-drawing plug-in binds it: by the library's bare name.
  void* library = dlopen("Vantrel.so", RTLD_LAZY);
  if (!library) return;
  if (auto show = reinterpret_cast<int (*)()>(dlsym(library, "ShowVantrelDlg")))
    qbPrintf(L"\n全局设置对话框: %d", show());
  dlclose(library);
}

void menuArgsCommand() { qbPrintf(L"\n菜单命令: [%ls]", GetLastMenuBarCommand()); }

}  // namespace

DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int) {
  if (message == DUNVALE_MSG_LOAD) {
    qbAddCommand(kGroup, L"qbTestSectionDlg", L"qbTestSectionDlg", 0, sectionDialogCommand);
    qbAddCommand(kGroup, L"qbTestSectionEditDlg", L"qbTestSectionEditDlg", 0, sectionEditCommand);
    qbAddCommand(kGroup, L"qbTestOptions", L"qbTestOptions", 0, optionsCommand);
    qbAddCommand(kGroup, L"qbTestMenuArgs", L"qbTestMenuArgs", 0, menuArgsCommand);
  } else if (message == DUNVALE_MSG_UNLOAD) {
    qbRemoveGroup(kGroup);
  }
  return 1;
}
