// Referenced modules: loose module files and module archives in the Modules
// folder, presets, results handed back, scales, nesting and the caches.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "EntityContainer.h"
#include "ModuleArchive.h"
#include "Morvask.h"
#include "entityOutput.h"
#include "qbEntities.h"
#include "os/message_box.h"
#include "ArchiveFixtures.h"
#include "DamagedFile.h"

namespace fs = std::filesystem;

using namespace archive_fixtures;

namespace {

// A module archive: a ZIP archive of the entries, scrambled.
std::string moduleArchive(const fs::path& scratch,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<ZipEntry> zipEntries;
    for (const auto& [name, content] : entries) zipEntries.push_back({name, content});
    return scramble(zipOf(scratch, zipEntries));
}

std::string whichModule(const std::string& from) {
    return "<Modules><Module Name=\"Which\"><Input/><Output><string name=\"from\" value=\"&quot;" +
           from + "&quot;\"/></Output></Module></Modules>";
}

class RefModules : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("entinterp_refmodules_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(QB_TEST_DATA "/refmodules/Modules", folder / "Modules", fs::copy_options::recursive);
        interpreter::setLibraryFolder(folder);
        entityOutput::ClearRefModuleInfo();
        ASSERT_TRUE(settings.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml"));
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xReal(L"blockScale", 3));
        expression.AddVariant(new xReal(L"x", 10));
    }
    void TearDown() override {
        output.reset();
        entityOutput::ClearRefModuleInfo();
        interpreter::setLibraryFolder(fs::path());
        fs::remove_all(folder);
    }
    entityOutput& interpreter() {
        if (!output) output = std::make_unique<entityOutput>(expression, settings, nullptr);
        return *output;
    }
    int run(const std::wstring& markup) {
        XmlNode statement;
        EXPECT_TRUE(statement.ReadMemory(markup)) << "bad markup";
        return interpreter().Parse(statement);
    }
    std::vector<const qbEntityBase*> entities() {
        std::vector<const qbEntityBase*> all;
        for (const qbEntityBase& e : *interpreter().container) all.push_back(&e);
        return all;
    }
    std::wstring text(const wchar_t* name) {
        const xVariant* value = expression.Find(name);
        return value ? value->toString() : L"<none>";
    }

    fs::path folder;
    XmlNode settings;
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

TEST_F(RefModules, PresetsAndResults) {
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Box">
        <real name="w" value="x*2"/>
        <property name="构件轮廓" layer="改层"/>
        <outParam from=" area " to=" got "/>
        <outParam from="afterBreak" to="after"/>
        <outParam from="nosuch" to="none"/>
      </refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"got"), L"100");
    EXPECT_EQ(text(L"after"), L"1");  // a top-level break does not stop a module
    EXPECT_EQ(text(L"none"), L"<none>");
    EXPECT_EQ(expression.Find(L"w"), nullptr);  // nothing else comes back
    auto all = entities();
    ASSERT_EQ(all.size(), 4u);
    const auto& top = static_cast<const qbLine&>(*all[0]);
    EXPECT_DOUBLE_EQ(top.startPoint.x, -10);
    EXPECT_DOUBLE_EQ(top.startPoint.y, 2.5);
    EXPECT_EQ(top.layer, L"改层");
    EXPECT_EQ(interpreter().settings.children[0].GetProperty(L"layer"), L"钢构件");

    // The preset was for that run only; the cached default stays.
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Box"><outParam from="area" to="got"/></refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"got"), L"50");
    EXPECT_EQ(static_cast<const qbLine&>(*entities()[4]).layer, L"钢构件");
}

TEST_F(RefModules, ScalesReachNestedModules) {
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Probe"><outParam from="pi" to="pi"/></refNode>)X"),
              prDone);
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Outer" drawingScale="2"/>)X"), prDone);
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Probe" drawingScale="x" blockScale="x/2"/>)X"),
              prDone);
    auto all = entities();
    ASSERT_EQ(all.size(), 3u);
    const double expected[3][2] = {{100, 3}, {2, 3}, {10, 5}};
    for (int i = 0; i < 3; ++i) {
        const auto& point = static_cast<const qbPoint&>(*all[i]);
        EXPECT_DOUBLE_EQ(point.x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(point.y, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(point.drawingScale, expected[i][0]) << i;
    }
    EXPECT_DOUBLE_EQ(expression.Find(L"pi")->toDouble(), 3.14159265358979323846);
}

TEST_F(RefModules, CallerVariablesAreNotVisible) {
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Hidden">
        <outParam from="seen" to="seen"/><outParam from="fallback" to="fallback"/>
      </refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"seen"), L"<none>");
    EXPECT_EQ(text(L"fallback"), L"2");
}

// A module that refers to itself stops at the nesting limit instead of
// overflowing the stack, and says so: the refNode past the limit fails (named
// with the module it stands in), the container notes once that its drawing is
// cut short, and the levels above draw on.
TEST_F(RefModules, SelfReferenceIsBounded) {
    entityOutput::TakeStatementFailures();
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Self"/>)X"), prDone);
    EntityContainer& container = *interpreter().container;
    EXPECT_EQ(container.size(), 16);
    EXPECT_TRUE(container.cutShort);
    EXPECT_EQ(container.messages, std::vector<std::wstring>{interpreter::kDepthMessage});
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Self"/>)X"), prDone);
    EXPECT_EQ(container.size(), 32);  // the limit counts the running nesting only
    EXPECT_EQ(container.messages.size(), 1u) << "said once for the run";
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].referencedModule, L"Self");
    EXPECT_EQ(failures[0].statement, L"<refNode fileName=\"parts.xml\" moduleName=\"Self\">");
    EXPECT_EQ(failures[0].message, L"referenced modules nested deeper than: 16");
    EXPECT_EQ(failures[0].count, 2);
    container.clear();
    EXPECT_FALSE(container.cutShort) << "a cleared container is a new run";
}

// Hostile modules whose work would take minutes or hours: the run stops at
// the statement budget, which counts every nested loop and referenced module
// of the container's run, says so in the container's messages and does not
// start afresh at the next outermost statement. The budget is lowered here;
// the shipped one is the same mechanism with a larger number.
struct HostileCase {
    const char* name;
    const wchar_t* markup;
};

class HostileModules : public RefModules, public ::testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        RefModules::SetUp();
        interpreter::setStatementBudget(20000);
    }
    void TearDown() override {
        interpreter::setStatementBudget(interpreter::kStatementBudget);
        RefModules::TearDown();
    }
};

TEST_P(HostileModules, StopAtTheBudget) {
    EXPECT_EQ(run(GetParam().markup), prTerminate);
    EntityContainer& container = *interpreter().container;
    // A module fanning out into itself reaches the nesting limit first and
    // says that too; the stop is said once, last.
    ASSERT_FALSE(container.messages.empty());
    EXPECT_EQ(container.messages.back(), interpreter::kBudgetMessage);
    EXPECT_EQ(std::count(container.messages.begin(), container.messages.end(), interpreter::kBudgetMessage), 1);
    const std::size_t messages = container.messages.size();
    EXPECT_GT(container.statementsRun, 20000);
    EXPECT_LT(container.statementsRun, 20000 + 1000);
    // The next statement of the same run does nothing and adds no message.
    const int before = container.size();
    EXPECT_EQ(run(LR"X(<line startPoint="Point(0,0)" endPoint="Point(1,0)"/>)X"), prTerminate);
    EXPECT_EQ(container.size(), before);
    EXPECT_EQ(container.messages.size(), messages);
    // A cleared container is a new run.
    container.clear();
    EXPECT_EQ(run(LR"X(<line startPoint="Point(0,0)" endPoint="Point(1,0)"/>)X"), prDone);
    EXPECT_EQ(container.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    RefModules, HostileModules,
    ::testing::Values(
        HostileCase{"NestedLoops", LR"X(<while condition="1"><while condition="1"><while condition="1">
              <line startPoint="Point(0,0)" endPoint="Point(1,0)"/></while></while></while>)X"},
        HostileCase{"NestedEmptyLoops", LR"X(<while condition="1"><while condition="1"><while condition="1"/></while></while>)X"},
        HostileCase{"LoopOverSelfReference", LR"X(<while condition="1">
              <refNode fileName="parts.xml" moduleName="Self"/></while>)X"},
        HostileCase{"SelfReferenceFanningOut", LR"X(<refNode fileName="parts.xml" moduleName="Fan"/>)X"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A statement that fails is skipped, the run goes on, and the failure is
// handed out once with how often it failed: the innermost statement, where it
// stands (a referenced module by file and name) and what the evaluator said.
TEST_F(RefModules, FailingStatementsAreSkippedAndHandedOutOnce) {
    writeBytes(folder / "Modules" / "faulty.xml",
               "<Modules><Module Name=\"Faulty\"><Input/><Output>"
               "<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\"/>"
               "<if condition=\"drawingMode == 1\"><line startPoint=\"Point(0,0)\" endPoint=\"Point(0,1)\"/></if>"
               "<line startPoint=\"Point(0,0)\" endPoint=\"Point(1,1)\"/></Output></Module></Modules>");
    entityOutput::TakeStatementFailures();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run(LR"X(<refNode fileName="faulty.xml" moduleName="Faulty"/>)X"), prDone);
    EXPECT_EQ(run(LR"X(<if condition="1"><line startPoint="Point(0,0)" endPoint="Point(0, nope)"/></if>)X"),
              prDone);
    EXPECT_EQ(interpreter().container->size(), 6) << "the good lines of every run";
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].referencedFile, L"faulty.xml");
    EXPECT_EQ(failures[0].referencedModule, L"Faulty");
    EXPECT_EQ(failures[0].statement, L"<if condition=\"drawingMode == 1\">");
    EXPECT_EQ(failures[0].message, L"unknown name 'drawingMode'");
    EXPECT_EQ(failures[0].count, 3);
    EXPECT_TRUE(failures[1].referencedFile.empty());
    EXPECT_EQ(failures[1].statement, L"<line endPoint=\"Point(0, nope)\" startPoint=\"Point(0,0)\">")
        << "the innermost statement";
    EXPECT_EQ(failures[1].expression, L"Point(0, nope)");
    EXPECT_EQ(failures[1].position, 9u);
    EXPECT_EQ(failures[1].count, 1);
    EXPECT_TRUE(entityOutput::TakeStatementFailures().empty()) << "taking them empties the list";
}

// Every statement may make an entity: past the entity ceiling a run stops
// like a spent budget, with a message of its own, once.
TEST_F(RefModules, EntityCeilingStopsTheRun) {
    interpreter::setEntityCeiling(100);
    EXPECT_EQ(run(LR"X(<while condition="1"><while condition="1">
                      <rect center="Point(0,0)" width="1" height="1"/></while></while>)X"),
              prTerminate);
    interpreter::setEntityCeiling(interpreter::kEntityCeiling);
    EntityContainer& container = *interpreter().container;
    EXPECT_GE(container.size(), 100);
    EXPECT_LE(container.size(), 103) << "the statement that reaches the ceiling may finish";
    ASSERT_EQ(container.messages.size(), 1u);
    EXPECT_EQ(container.messages.front(), interpreter::kEntityCeilingMessage);
    EXPECT_EQ(run(LR"X(<line startPoint="Point(0,0)" endPoint="Point(1,0)"/>)X"), prTerminate);
    EXPECT_EQ(container.messages.size(), 1u);
}

TEST_F(RefModules, TerminateEndsEveryLevel) {
    EXPECT_EQ(run(LR"X(<refNode fileName="parts.xml" moduleName="Stop"><outParam from="n" to="n"/></refNode>)X"),
              prTerminate);
    EXPECT_EQ(text(L"n"), L"<none>");
    EXPECT_EQ(run(LR"X(<while condition="1"><refNode fileName="parts.xml" moduleName="Stop"/><real name="later" value="1"/></while>)X"),
              prTerminate);
    EXPECT_EQ(text(L"later"), L"<none>");
}

// A referenced module that cannot be run is a failure of its refNode
// statement: not handled, handed out with why, and the run goes on.
TEST_F(RefModules, ModulesThatAreNotRun) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"X(<refNode moduleName="Box"/>)X", L"refNode needs fileName and moduleName"},
        {LR"X(<refNode fileName="parts.xml"/>)X", L"refNode needs fileName and moduleName"},
        {LR"X(<refNode fileName="missing.xml" moduleName="Box"/>)X", L"referenced module file not found: missing.xml"},
        {LR"X(<refNode fileName="parts.xml" moduleName="box"/>)X", L"referenced module not in its file: box\nparts.xml"},
        {LR"X(<refNode fileName="parts.xml" moduleName="NoInput"/>)X",
         L"referenced module without Input or Output: NoInput\nparts.xml"},
        {LR"X(<refNode fileName="broken.xml" moduleName="Broken"/>)X",
         L"referenced module file cannot be read: broken.xml"},
        {LR"X(<refNode fileName="../parts.xml" moduleName="Box"/>)X", L"referenced module file not found: ../parts.xml"},
    };
    for (const auto& [markup, message] : cases) {
        entityOutput::TakeStatementFailures();
        EXPECT_EQ(run(markup), prNotHandled) << markup;
        const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
        ASSERT_EQ(failures.size(), 1u) << markup;
        EXPECT_EQ(failures[0].message, message) << markup;
        EXPECT_TRUE(failures[0].referencedFile.empty()) << "the failure is the caller's statement";
    }
    EXPECT_EQ(interpreter().container->size(), 0);
    EXPECT_TRUE(interpreter().container->messages.empty());
    EXPECT_EQ(run(LR"X(<line startPoint="Point(0,0)" endPoint="Point(1,0)"/>)X"), prDone) << "the run goes on";
}

TEST_F(RefModules, ArchivesWinOverLooseFiles) {
    writeBytes(folder / "Modules" / "a.qbb",
               moduleArchive(folder, {{"shared.xml", whichModule("archive a")},
                                      {"dir/", ""},
                                      {"empty.xml", ""},
                                      {"bad.xml", "<Modules><Module"},
                                      {"\xC4\xBF\xC2\xBC/\xD6\xD0\xCE\xC4.xml", whichModule("\xE4\xB8\xAD\xE6\x96\x87")}}));
    writeBytes(folder / "Modules" / "b.qbb", moduleArchive(folder, {{"shared.xml", whichModule("archive b")}}));
    writeBytes(folder / "Modules" / "c.qbb", std::string(9, 'x'));   // too short: skipped
    writeBytes(folder / "Modules" / "d.qbb", std::string(10, 'x'));  // no ZIP archive
    os::clear_message_box_record();
    interpreter();
    const auto boxes = os::message_box_record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"获取文件信息出错");
    EXPECT_EQ(boxes[0].caption, L"提示");

    EXPECT_EQ(run(LR"X(<refNode fileName="shared.xml" moduleName="Which"><outParam from="from" to="got"/></refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"got"), L"archive b");
    EXPECT_EQ(run(LR"X(<refNode fileName="目录/中文.xml" moduleName="Which"><outParam from="from" to="cn"/></refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"cn"), L"中文");
    EXPECT_EQ(run(LR"X(<refNode fileName="bad.xml" moduleName="Which"/>)X"), prNotHandled);
    EXPECT_EQ(run(LR"X(<refNode fileName="empty.xml" moduleName="Which"/>)X"), prNotHandled);
}

// Entry names stored in UTF-8 (flag bit 11, as archivers write names beyond
// ASCII) are found by their text; names without the flag stay GBK. The module
// library's reader of archives names them the same way.
TEST_F(RefModules, ArchiveEntriesNamedInUtf8AreFound) {
    std::vector<ZipEntry> entries;
    entries.push_back({"\xE8\x8A\x82\xE7\x82\xB9/\xE8\x9E\xBA\xE6\xA0\x93.xml", whichModule("utf-8"), Z_DEFLATED, true});
    entries.push_back({"\xC2\xDD\xCB\xA8.xml", whichModule("gbk"), Z_DEFLATED, false});
    writeBytes(folder / "Modules" / "u.qbb", scramble(zipOf(folder, entries)));
    EXPECT_EQ(run(LR"X(<refNode fileName="节点/螺栓.xml" moduleName="Which"><outParam from="from" to="u"/></refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"u"), L"utf-8");
    EXPECT_EQ(run(LR"X(<refNode fileName="螺栓.xml" moduleName="Which"><outParam from="from" to="g"/></refNode>)X"),
              prDone);
    EXPECT_EQ(text(L"g"), L"gbk");

    std::vector<ModuleArchiveEntry> read;
    ASSERT_TRUE(ReadModuleArchive(folder / "Modules" / "u.qbb", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, L"节点/螺栓.xml");
    EXPECT_EQ(read[1].name, L"螺栓.xml");
}

// An archive name where a FIFO nobody writes, a link to /dev/zero or a
// folder stands is no archive: reading it neither waits nor reads without
// end, and a referenced module in it is not found.
class UnreadableArchive : public RefModules, public ::testing::WithParamInterface<qb_test::Damage> {};

TEST_P(UnreadableArchive, IsNeitherWaitedOnNorRead) {
    const fs::path archive = folder / "Modules" / "u.qbb";
    qb_test::makeDamaged(archive, GetParam(), "", "");
    qb_test::FifoWatchdog watchdog(archive);
    std::vector<ModuleArchiveEntry> read;
    EXPECT_FALSE(ReadModuleArchive(archive, read));
    EXPECT_TRUE(read.empty());
    EXPECT_NE(run(LR"X(<refNode fileName="a.xml" moduleName="Which"><outParam from="from" to="u"/></refNode>)X"),
              prDone);
    EXPECT_FALSE(watchdog.fired());
}

INSTANTIATE_TEST_SUITE_P(Forms, UnreadableArchive,
                         ::testing::Values(qb_test::Damage::fifo, qb_test::Damage::dev_zero_link,
                                           qb_test::Damage::folder),
                         [](const auto& info) { return qb_test::damageName(info.param); });

TEST_F(RefModules, CachesLastUntilCleared) {
    // A loose file with a name outside ASCII (UTF-8 on disk).
    const fs::path changing = folder / "Modules" / "\xE5\x8F\x98\xE5\x8C\x96.xml";
    writeBytes(changing, whichModule("one"));
    const wchar_t* markup =
        LR"X(<refNode fileName="变化.xml" moduleName="Which"><outParam from="from" to="got"/></refNode>)X";
    EXPECT_EQ(run(markup), prDone);
    EXPECT_EQ(text(L"got"), L"one");
    writeBytes(changing, whichModule("two"));
    EXPECT_EQ(run(markup), prDone);
    EXPECT_EQ(text(L"got"), L"one");
    entityOutput::ClearRefModuleInfo();
    EXPECT_EQ(run(markup), prDone);
    EXPECT_EQ(text(L"got"), L"two");
}

}  // namespace
