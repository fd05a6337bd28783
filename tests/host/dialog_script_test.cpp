// qbhost with dialog actions: a host application runs a small dialog; the
// script's dialog lines drive it, message boxes keep their own answers, the
// transcript shows every run, bad actions make the exit status 1, and
// --dialog-png writes one picture per run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "TestFolders.h"

namespace fs = std::filesystem;

namespace {

using Outcome = qb_test::CommandResult;
const auto quote = qb_test::shellQuote;
const auto run = qb_test::runCommand;

// Each test gets its own running folder, removed in TearDown along with the script and any
// pictures.
class DialogScript : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = qb_test::runningTestFolder("qbhost_dialog");
  }
  void TearDown() override { fs::remove_all(root_); }
  // The script is written in binary mode so its UTF-8 text reaches qbhost byte for byte; 2>&1
  // merges stderr, so script errors appear in r.out too, and extra adds options such as
  // --dialog-png.
  Outcome host(const std::string& scriptText, const std::string& extra = {}) {
    const fs::path file = root_ / "test.scr";
    std::ofstream(file, std::ios::binary) << scriptText;
    return run(quote(QBHOST_FILE) + " --bridge " + quote(QB_DIALOG_APP) + " --script " + quote(file.string()) +
               " " + extra + " 2>&1");
  }
  fs::path root_;
};

// status is the expected exit code; the expected parts must appear in the output in the order
// listed.
struct Case {
  const char* name;
  const char* script;
  int status;
  std::vector<std::string> expected;  // parts of the output, in order
};

// Prints only the name, so gtest failure messages name the case rather than dumping its fields.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class DialogScriptCase : public DialogScript, public ::testing::WithParamInterface<Case> {};

TEST_P(DialogScriptCase, RunsAsScripted) {
  const Case& c = GetParam();
  const Outcome r = host(c.script);
  EXPECT_EQ(r.status, c.status) << r.out;
  std::size_t at = 0;
  for (const std::string& part : c.expected) {
    // The search starts after the previous match, so each part must come after the one before it;
    // a missing part leaves at where it was, and the next part is searched from there.
    const std::size_t found = r.out.find(part, at);
    EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ": " << part << "\n" << r.out;
    if (found != std::string::npos) at = found + part.size();
  }
}

// In the first case the result line reads code 1 (ok), name, kind, 高度 250, 子项 H200, check 1 and
// the message box answer 7.
const Case kCases[] = {
    {"EveryControlAndANestedDialog",
     "qbDialogTest\n"
     "dialog type 7101 钢梁 GL-1\n"
     "dialog choose 7102 槽钢\n"
     "dialog prop 7103 高度 = 250\n"
     "dialog button 7103 子项\n"
     "dialog type 7201 H200\n"
     "dialog [子对话框] ok\n"
     "dialog check 固定宽度\n"
     "dialog click 提问\n"
     "msgbox no\n"
     "dialog [测试对话框] ok\n",
     0,
     {"dialog: [测试对话框#7100] open", "dialog: [测试对话框#7100] type 7101 钢梁 GL-1",
      "dialog: [子对话框#7200] open", "dialog: [子对话框#7200] end 1", "messagebox: [提问] 保存吗？ -> 7",
      "dialog: [测试对话框#7100] end 1", "结果 1: 钢梁 GL-1 槽钢 250 H200 1 7"}},
    {"NoActionsCancel", "qbDialogTest\n", 0,
     {"dialog: [测试对话框#7100] no action left: cancelled", "dialog: [测试对话框#7100] end 2", "结果 2:"}},
    {"BadActionIsReportedAndMakesStatusOne",
     "qbDialogTest\n"
     "dialog click 9999\n"
     "dialog type 7106 x\n"
     "dialog ok\n",
     1,
     {"script error: no control 9999 (click 9999)", "script error: the edit is read-only", "结果 1:"}},
    {"MalformedActionIsALineError", "qbDialogTest\ndialog press 1\ndialog ok\n", 1,
     {"line 2: not a dialog action: press 1", "结果 1:"}},
    {"UnusedActionsAreReported", "qbDialogTest\ndialog ok\ndialog ok\n", 0,
     {"1 dialog action(s) left unused"}},
    {"MenuItemRunsItsCommandWithTheFollowingActions", "menu 测试/对话框\ndialog type 7101 菜单\ndialog ok\n", 0,
     {"dialog: menu 测试/对话框", "command: qbDialogTest", "结果 1: 菜单 "}},
    {"MissingMenuItemIsAnError", "menu 测试/绘图\n", 1, {"line 1: no menu item 测试/绘图"}},
    {"EachCommandHasItsOwnActions", "qbDialogTest\ndialog cancel\nqbDialogTest\ndialog ok\n", 0,
     {"结果 2:", "结果 1:"}},
};

// The case name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Host, DialogScriptCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The nested dialog is opened and cancelled, then the main one is confirmed; pictures are numbered
// in the order the runs end, so the sub dialog is 001 and the main one 002, each named
// number_templateId_title.
TEST_F(DialogScript, DialogPngWritesOnePicturePerRun) {
  const fs::path folder = root_ / "对话框";
  const Outcome r = host(
      "qbDialogTest\n"
      "dialog button 7103 子项\n"
      "dialog cancel\n"
      "dialog ok\n",
      "--dialog-png " + quote(folder.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Sorting makes the comparison follow the numeric prefix rather than the directory order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"001_7200_子对话框.png", "002_7100_测试对话框.png"}));
  for (const auto& n : names) {
    std::ifstream picture(folder / n, std::ios::binary);
    char signature[8] = {};
    picture.read(signature, 8);
    // Byte 0 of the PNG signature is skipped; bytes 1 to 3 must read "PNG".
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << n;
  }
}

}  // namespace
