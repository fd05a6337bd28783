// qbScriptQuickDraw: the module named by the last menu-bar command, its text
// and point inputs asked on the command line, drawn once.
#include <map>

#include "DrawCommands.h"
#include "DrawModule.h"
#include "Dunvale.h"
#include "EntityContainer.h"
#include "GuardedCommand.h"
#include "ModuleLibrary.h"
#include "ModuleRun.h"
#include "Pliskow.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

// The last text entered for a text input, by category + module + variable.
std::map<std::wstring, std::wstring>& remembered() {
    // A function-local static, so answers last for the whole process and are shared by every quick
    // draw. Keys are the plain concatenation of category, module and variable name.
    static std::map<std::wstring, std::wstring> texts;
    return texts;
}

}  // namespace

// The first word of the menu text is the command itself and is skipped. For example, "cmd 钢结构 梁"
// gives category 钢结构 and module 梁. Words after the second non-blank one are ignored.
void runQuickDraw(const std::wstring& menuText) {
    std::vector<std::wstring> words;
    split_vector(words, menuText, L' ', false);
    if (words.size() < 3) {
        qbPrintf(L"\n参数太少");
        return;
    }
    std::vector<std::wstring> arguments;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::wstring word = words[i];
        if (!trim(word).empty()) arguments.push_back(word);
    }
    if (arguments.size() < 2) {
        qbPrintf(L"\n参数太少");
        return;
    }
    const std::wstring& category = arguments[0];
    const std::wstring& moduleName = arguments[1];
    XmlNode* module = findModule(category, moduleName);
    if (!module) {
        qbPrintf(L"\n未找到:%ls-%ls", category.c_str(), moduleName.c_str());
        return;
    }
    XmlNode settings;
    std::wstring scaleText;
    // A failure here ends the command without a message of its own.
    if (!readDrawingSettings(settings, scaleText)) return;
    const double drawingScale = drawingScaleOf(scaleText);
    // Without a block scale of its own the module is drawn at the drawing's.
    const std::wstring& blockScale = module->GetProperty(L"blockScale");
    XmlNode* output = childNamed(*module, L"Output");
    XmlNode* input = childNamed(*module, L"Input");
    if (!output || !input) return;

    xExpression context;
    context.AddVariant(new xReal(L"M_PI", kScriptPi));
    context.AddVariant(new xReal(L"drawingScale", drawingScale));
    context.AddVariant(
        new xReal(L"blockScale", blockScale.empty() ? drawingScale : lexical_cast<double>(blockScale, 0.0)));

    // Each parsed input's value is cloned into the context, so expressions see the declared
    // defaults. Declarations that fail to parse are skipped.
    InputItems items;
    for (const XmlNode& declaration : input->children) {
        auto item = std::make_unique<InputItem>();
        item->section = moduleName;
        if (!parseInputItem(declaration, *item)) {
            item->storeOnRelease = false;
            continue;
        }
        context.AddVariant(item->value->Clone());
        items.push_back(std::move(item));
    }

    // Enabled string inputs are asked in declaration order, and cancel ends the command without
    // drawing. An empty reply with no remembered answer keeps the declared default already in the
    // context.
    for (const auto& item : items) {
        if (item->type != L"string" || item->disabled) continue;
        const std::wstring key = category + moduleName + item->name;
        auto memory = remembered().find(key);
        const std::wstring shown = memory != remembered().end() ? memory->second : item->value->toString();
        const std::wstring prompt =
            shown.empty() ? L"\n" + item->caption + L":" : L"\n" + item->caption + L"<" + shown + L">:";
        wchar_t reply[DUNVALE_REPLY_CHARS] = {};
        if (qbGetString(0, prompt.c_str(), reply) == DUNVALE_RTCAN) return;
        std::wstring answer = reply;
        if (!answer.empty()) {
            remembered()[key] = answer;
            context.AddVariant(new xString(item->name, answer));
        } else if (memory != remembered().end()) {
            // Enter takes the default the prompt showed.
            context.AddVariant(new xString(item->name, memory->second));
        }
    }

    // After the first point, each pick is dragged from the previous one. previous holds the picked
    // coordinates before ucsToWcs converts point in place to world coordinates.
    int asked = 0;
    double previous[3] = {0, 0, 0};
    for (const auto& item : items) {
        if (item->type != L"point" || item->disabled) continue;
        const std::wstring prompt = L"\n" + item->caption + L":";
        double point[3] = {0, 0, 0};
        if (qbGetPoint(asked > 0 ? previous : nullptr, prompt.c_str(), point) != DUNVALE_RTNORM) return;
        std::copy(point, point + 3, previous);
        if (!ucsToWcs(point)) return;
        context.AddVariant(new xPoint(item->name, point[0], point[1], point[2]));
        ++asked;
    }
    // A module with no enabled point input is never drawn.
    if (asked == 0) return;

    // The run evaluates the Output statements with the context and settings. Its report is printed
    // before the entities it collected are added to the current database.
    ModuleRun run(context, settings);
    run.run(*output);
    reportRun(moduleName, run);
    ensureModuleTextStyle(CurrentDataBase());
    AddEntitiesToCADDataBase(run.container, CurrentDataBase());
}

void cmdScriptQuickDraw() {
    guardedCommand([] { runQuickDraw(lastMenuCommandText()); });
}

}  // namespace tessary
