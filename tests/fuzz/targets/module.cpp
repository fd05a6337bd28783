// Module files: the Output of every module run by the interpreter against
// the shipped drawing settings, with a small statement budget.
#include "EntityContainer.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "InterpreterState.h"
#include "Morvask.h"
#include "entityOutput.h"

QB_FUZZ_TARGET(module) {
    // The settings, the statement budget and the library folder are set up once per process and
    // stay in force for every later input.
    static XmlNode settings = [] {
        XmlNode node;
        node.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml");
        interpreter::setStatementBudget(20000);
        interpreter::setLibraryFolder(QB_SOURCE_DIR "/data");
        return node;
    }();
    const std::filesystem::path file = fuzz::writeInput(fuzz::scratchFolder() / "module.xml", data, size);
    XmlNode document;
    if (!document.ReadFile(fuzz::widePath(file))) return 0;
    // Each top-level child with a Module/Output node gets a fresh expression, with drawingScale
    // and blockScale both 1, and its own interpreter. Its statements run in order until one
    // returns prTerminate.
    for (XmlNode& module : document.children) {
        XmlNode* output = module.GetNode(L"Module/Output");
        if (!output) continue;
        xExpression expression;
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xReal(L"blockScale", 1));
        entityOutput interpreter(expression, settings, nullptr);
        for (XmlNode& statement : output->children)
            if (interpreter.Parse(statement) == prTerminate) break;
    }
    return 0;
}
