// qbhost end to end with the dialogs: a copy of the install tree with the
// dialog test plug-in and a menu provider beside the libraries; the scripted
// user's `dialog` lines drive the section dialogs, the settings dialog and
// the menu bar, and every dialog leaves its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"
#include "InstallTreeCopy.h"
#include "TestFolders.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

using Outcome = qb_test::CommandResult;
const auto quote = qb_test::shellQuote;
const auto run = qb_test::runCommand;

// Menu provider file: a 测试 drop-down with two items and a nested 更多 cascade, plus the top-level
// item 全局设置; each command attribute carries its arguments.
const char kMenu[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<menu>\n"
    "  <popup text=\"测试\">\n"
    "    <item text=\"参数\" command=\"qbTestMenuArgs 钢梁 12.5\"/>\n"
    "    <item text=\"定义截面\" command=\"qbTestSectionEditDlg\"/>\n"
    "    <popup text=\"更多\">\n"
    "      <item text=\"嵌套\" command=\"qbTestMenuArgs 嵌套 7\"/>\n"
    "    </popup>\n"
    "  </popup>\n"
    "  <item text=\"全局设置\" command=\"qbTestOptions\"/>\n"
    "</menu>\n";

class DialogsEndToEnd : public ::testing::Test {
 protected:
  // The registry folder is pointed into the test folder through the environment, with overwrite
  // on; the install tree is copied under a non-ASCII folder name, the two plug-ins are placed
  // beside it, and the default menu file is written.
  void SetUp() override {
    root_ = qb_test::runningTestFolder("qbhost_dialogs");
    setenv("QB_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    install_ = root_ / "安装";
    qb_test::copyInstallTree(install_);
    fs::copy_file(QB_DIALOG_TEST_PLUGIN, install_ / "QbDialogTest.so");
    fs::copy_file(QB_MENU_PROVIDER, install_ / "QbMenuProvider.so");
    menu(kMenu);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Overwrites the provider's XML; the malformed-menu test calls it to replace the file written in
  // SetUp.
  void menu(const std::string& text) { std::ofstream(install_ / "QbMenuProvider.xml", std::ios::binary) << text; }
  // Every run passes --dialog-png, so each test can count the pictures its dialogs and menus left.
  Outcome host(const std::string& scriptText) {
    const fs::path file = root_ / "test.scr";
    std::ofstream(file, std::ios::binary) << scriptText;
    return run(quote(QBHOST_FILE) + " --release 16 --install " + quote(install_.string()) + " --script " +
               quote(file.string()) + " --dialog-png " + quote(pictures().string()) + " 2>&1");
  }
  fs::path pictures() const { return root_ / "pictures"; }
  // The picture files written, by name.
  std::vector<std::string> pictureNames() const {
    std::vector<std::string> names;
    // No folder means no picture was written, which is reported as an empty list rather than an
    // error.
    if (!fs::exists(pictures())) return names;
    for (const auto& e : fs::directory_iterator(pictures())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, install_;
};

// The "> string" lines answer the command's prompts; the second run answers "> none" and then
// cancels.
TEST_F(DialogsEndToEnd, BasicSectionDialogReturnsTheEditedLibrarySection) {
  const Outcome r = host(
      "qbTestSectionDlg\n"
      "> string 工字钢,槽钢\n"
      "> string 工字钢:200x100x7x11.4x9x4.5\n"
      "dialog choose 5003 140x80x5.5x9.1x7.5x3.8\n"
      "dialog prop 6005 tw = 6\n"
      "dialog ok\n"
      "qbTestSectionDlg\n"
      "> string 槽钢\n"
      "> none\n"
      "dialog prop 6005 h = 160\n"
      "dialog cancel\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("基本截面对话框: 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("结果: name=140x80x5.5x9.1x7.5x3.8 type=工字钢 b=80 h=140 r=7.5 r1=3.8 t=9.1 tw=6 | Area="),
            std::string::npos)
      << r.out;
  // Cancel leaves the caller's section as it was.
  EXPECT_NE(r.out.find("基本截面对话框: 2"), std::string::npos) << r.out;
  // After cancel the name reads 未改变 and the type is empty.
  EXPECT_NE(r.out.find("结果: name=未改变 type= |"), std::string::npos) << r.out;
  EXPECT_EQ(pictureNames().size(), 2u);
}

TEST_F(DialogsEndToEnd, SectionDefinitionDialogRuns) {
  const Outcome r = host(
      "qbTestSectionEditDlg\n"
      "dialog choose 5002 槽钢\n"
      "dialog choose 5003 #3\n"
      "dialog ok\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("定义截面对话框: 1"), std::string::npos) << r.out;
  ASSERT_EQ(pictureNames().size(), 1u);
  EXPECT_NE(pictureNames()[0].find("定义截面"), std::string::npos);
}

TEST_F(DialogsEndToEnd, SettingsDialogWritesTheFileBackWithoutLosingWhatItDoesNotOwn) {
  // The shipped file is read first so its child count and contents can be compared after the
  // dialog saves.
  XmlNode shipped;
  ASSERT_TRUE(shipped.ReadFile(os::from_utf8((install_ / "Vantrel.xml").string())));
  XmlNode withPoints = shipped;
  // A category attribute the dialog does not own.
  withPoints.children[1].SetProperty(L"pointSize", L"2.5");
  ASSERT_TRUE(withPoints.Save(os::from_utf8((install_ / "Vantrel.xml").string())));

  const Outcome r = host(
      "qbTestOptions\n"
      "dialog type 1001 200\n"
      "dialog cell 1995 0 1 = A-1.2 (x)\n"
      "dialog cell 1995 1 3 = 双点划线\n"
      "dialog ok\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("全局设置对话框: 1"), std::string::npos) << r.out;

  XmlNode saved;
  ASSERT_TRUE(saved.ReadFile(os::from_utf8((install_ / "Vantrel.xml").string())));
  EXPECT_EQ(saved.GetProperty(L"drawingScale"), L"200");
  ASSERT_EQ(saved.children.size(), shipped.children.size());
  // The cell text "A-1.2 (x)" is expected back as the layer A12x.
  EXPECT_EQ(saved.children[0].GetProperty(L"layer"), L"A12x");
  EXPECT_EQ(saved.children[1].GetProperty(L"lineStyle"), L"双点划线");
  EXPECT_EQ(saved.children[1].GetProperty(L"pointSize"), L"2.5");
  // Every child from index 2 on must keep the content it had before the run.
  for (std::size_t i = 2; i < saved.children.size(); ++i)
    EXPECT_EQ(saved.children[i].GetContent(), withPoints.children[i].GetContent()) << i;
  EXPECT_EQ(pictureNames().size(), 1u);
}

// Clicking an item two levels deep runs its command with both arguments and leaves one main-window
// picture with the drop-down and cascade open.
TEST_F(DialogsEndToEnd, SubMenuItemOfTheDockedBarRunsFromItsCascade) {
  const Outcome r = host("menu 测试/更多/嵌套\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("菜单命令: [qbTestMenuArgs 嵌套 7]"), std::string::npos) << r.out;
  // The main window as the user saw it before the click: the drop-down and
  // the sub-menu cascaded beside it.
  const auto names = pictureNames();
  ASSERT_EQ(names.size(), 1u) << r.out;
  EXPECT_EQ(names[0], "001_0_主窗口.png");
  // A size above 3000 bytes rules out an empty or near-empty picture.
  EXPECT_GT(fs::file_size(pictures() / names[0]), 3000u);
}

// The script mixes a drop-down item, a top-level item that opens the settings dialog, and a direct
// command; two pictures result, since the top-level item itself leaves none.
TEST_F(DialogsEndToEnd, DockedMenuBarItemRunsItsCommandWithItsArguments) {
  const Outcome r = host(
      "menu 测试/参数\n"
      "menu 全局设置\n"
      "dialog [全局设置] cancel\n"
      "QBMenu\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("菜单命令: [qbTestMenuArgs 钢梁 12.5]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("全局设置对话框: 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("command: QBMenu"), std::string::npos) << r.out;
  // The item in a drop-down leaves the picture of the main window with the
  // drop-down open; the button without one does not; the dialog its own.
  const auto names = pictureNames();
  ASSERT_EQ(names.size(), 2u) << r.out;
  EXPECT_EQ(names[0], "001_0_主窗口.png");
  EXPECT_NE(names[1].find("全局设置"), std::string::npos);
}

TEST_F(DialogsEndToEnd, MalformedMenuFileGivesNoMenuBar) {
  // A truncated file, an empty file and an unknown element must each give no menu bar.
  for (const char* text : {"<menu><popup text=\"测试\"><item text=\"参数\"", "", "<menu><bogus/></menu>"}) {
    SCOPED_TRACE(text);
    menu(text);
    // The pictures folder is shared by the iterations, so it is emptied before each run.
    fs::remove_all(pictures());
    const Outcome r = host("menu 测试/参数\nQBMenu\nqbTestMenuArgs\n");
    EXPECT_EQ(r.status, 1) << r.out;
    // There was no bar to click.
    EXPECT_NE(r.out.find("line 1: no menu item 测试/参数"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("菜单命令: [qbTestMenuArgs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("菜单命令: []"), std::string::npos) << r.out;
    EXPECT_TRUE(pictureNames().empty());
  }
}

}  // namespace
