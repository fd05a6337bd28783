// The hostile modules of the reproducers (nested endless loops, referenced
// modules run in loops) once more at the interpreter's real limits rather
// than the fuzz targets' lowered budget: each run stops by itself at the
// statement budget or the entity ceiling, says so once, and holds no more
// entities than the ceiling allows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EntityContainer.h"
#include "InterpreterState.h"
#include "Morvask.h"
#include "entityOutput.h"

namespace fs = std::filesystem;

namespace {

// Sets the real limits while it lives; the fuzz targets' lowered ones after.
class RealLimits {
public:
    RealLimits() : budget_(interpreter::statementBudget()), ceiling_(interpreter::entityCeiling()) {
        interpreter::setStatementBudget(interpreter::kStatementBudget);
        interpreter::setEntityCeiling(interpreter::kEntityCeiling);
    }
    ~RealLimits() {
        interpreter::setStatementBudget(budget_);
        interpreter::setEntityCeiling(ceiling_);
    }

private:
    long long budget_;
    long long ceiling_;
};

TEST(HostileModules, StopByThemselvesAtTheRealLimits) {
    XmlNode settings;
    ASSERT_TRUE(settings.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml"));
    const fs::path savedFolder = interpreter::libraryFolder();
    interpreter::setLibraryFolder(QB_SOURCE_DIR "/data");
    entityOutput::ClearRefModuleInfo();
    RealLimits limits;
    for (const char* name : {"nested_loops.xml", "refnode_fanout.xml"}) {
        SCOPED_TRACE(name);
        XmlNode document;
        ASSERT_TRUE(document.ReadFile(L"" QB_FUZZ_REGRESSIONS "/module/" + std::wstring(name, name + std::strlen(name))));
        ASSERT_FALSE(document.children.empty());
        XmlNode* output = document.children.front().GetNode(L"Module/Output");
        ASSERT_NE(output, nullptr);
        xExpression expression;
        expression.AddVariant(new xReal(L"drawingScale", 100));
        expression.AddVariant(new xReal(L"blockScale", 10));
        entityOutput run(expression, settings, nullptr);
        for (XmlNode& statement : output->children)
            if (run.Parse(statement) == prTerminate) break;
        // A statement is drawn whole within the ceiling or not at all.
        EXPECT_LE(run.container->size(), interpreter::kEntityCeiling);
        // The stop is said once, last; loops cut at their passes before it
        // are told once too.
        std::vector<std::wstring> messages = run.container->messages;
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back() == interpreter::kBudgetMessage ||
                    messages.back() == interpreter::kEntityCeilingMessage);
        messages.pop_back();
        EXPECT_TRUE(messages.empty() || messages == std::vector<std::wstring>{interpreter::kLoopCutMessage})
            << "a stopped run says so once";
    }
    entityOutput::TakeStatementFailures();
    interpreter::setLibraryFolder(savedFolder);
    entityOutput::ClearRefModuleInfo();
}

}  // namespace
