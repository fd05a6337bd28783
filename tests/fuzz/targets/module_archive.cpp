// Module archives: read into the module cache when an interpreter is made,
// then a module of an entry run.
#include "EntityContainer.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "InterpreterState.h"
#include "Morvask.h"
#include "entityOutput.h"

QB_FUZZ_TARGET(module_archive) {
    static const bool prepared = [] {
        interpreter::setStatementBudget(20000);
        interpreter::setLibraryFolder(fuzz::scratchFolder());
        return true;
    }();
    (void)prepared;
    fuzz::writeInput(fuzz::scratchFolder() / "Modules" / "input.qbb", data, size);
    entityOutput::ClearRefModuleInfo();
    XmlNode settings;
    xExpression expression;
    expression.AddVariant(new xReal(L"blockScale", 1));
    entityOutput interpreter(expression, settings, nullptr);
    XmlNode statement;
    for (const wchar_t* markup : {L"<refNode fileName='a.xml' moduleName='M'/>",
                                  L"<refNode fileName='常用图例.xml' moduleName='标高'/>"}) {
        statement.ReadMemory(markup);
        interpreter.Parse(statement);
    }
    return 0;
}
