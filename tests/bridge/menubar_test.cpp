// The menu bar: built from a provider's menu at start-up, shown by QBMenu,
// and a chosen item runs its command with its arguments. Menus that do not
// load give no bar.
#include <filesystem>

#include "BridgeTestSupport.h"
#include "DunvaleApp.h"
#include "DunvaleEditor.h"
#include "DunvaleMenuBar.h"
#include "MenuCommand.h"
#include "cad/cad.h"
#include "os/codepage.h"
#include "ui/ui.h"

namespace fs = std::filesystem;
using bridge_test::HostTest;
using bridge_test::TempFolder;

namespace {

void menuTarget() { qbPrintf(L"\nqbMenuTarget [%ls]", GetLastMenuBarCommand()); }

class MenuBarTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ui::resetDialogLayer();
    dunvale::clearLastMenuCommand();
    qbAddCommand(L"MenuBarTest", L"qbMenuTarget", L"qbMenuTarget", 0, menuTarget);
  }
  void TearDown() override {
    for (const std::wstring& e : ui::scriptedUser().errors()) ADD_FAILURE() << os::to_utf8(e);
    ui::resetDialogLayer();
    qbRemoveGroup(L"MenuBarTest");
    HostTest::TearDown();
  }
  // A plug-in folder holding the provider and the menu file (when given);
  // the bridge file below it.
  static fs::path layout(const fs::path& folder, const char* menuFile) {
    fs::create_directories(folder / "R16.x");
    fs::copy_file(QB_MENU_PROVIDER, folder / "QbMenuProvider.so");
    if (menuFile) fs::copy_file(fs::path(QB_TEST_DATA) / "menus" / menuFile, folder / "QbMenuProvider.xml");
    return folder / "R16.x" / "Dunvale.so";
  }
  fs::path layout(const char* menuFile) { return layout(temp_.path(), menuFile); }
  // Runs QBMenu as typed, with the scripted user's actions for the bar.
  void qbMenu(std::initializer_list<const wchar_t*> actions) {
    for (const wchar_t* a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
    cad::host().transcript().clear();
    cad::host().execute("QBMenu");
  }

  TempFolder temp_;
};

TEST_F(MenuBarTest, ProviderMenuBecomesTheBar) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(app.hasMenuBar());
  EXPECT_EQ(app.menuBar()->itemCount(), 3);
  EXPECT_EQ(app.menuBar()->text(), L"QBMenu");
  EXPECT_EQ(app.menuBar()->id(), 59492);
  app.unload();
  EXPECT_FALSE(app.hasMenuBar());
}

TEST_F(MenuBarTest, ChosenItemRunsItsCommandWithItsArguments) {
  struct Case {
    const wchar_t* action;
    std::wstring printed;
  } cases[] = {
      {L"menu 截面/基本截面", L"\nqbMenuTarget [qbMenuTarget 工字钢 I20a]"},
      {L"menu 截面/更多/无参数", L"\nqbMenuTarget [qbMenuTarget]"},
      {L"menu 帮助", L"\nqbMenuTarget [qbMenuTarget 帮助]"},
  };
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(app.hasMenuBar());
  for (const Case& c : cases) {
    SCOPED_TRACE(os::to_utf8(c.action));
    qbMenu({c.action});
    const auto p = prints();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), c.printed);
  }
  app.unload();
}

TEST_F(MenuBarTest, ItemWithoutCommandTextSendsNothing) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  qbMenu({L"menu 帮助"});
  qbMenu({L"menu 空命令"});
  for (const std::wstring& p : prints()) EXPECT_EQ(p.find(L"qbMenuTarget"), std::wstring::npos) << os::to_utf8(p);
  EXPECT_STREQ(GetLastMenuBarCommand(), L"qbMenuTarget 帮助");
  app.unload();
}

struct BadMenu {
  const char* label;
  const char* file;  // null: no menu file at all
};

class BadMenuTest : public MenuBarTest, public ::testing::WithParamInterface<BadMenu> {};

TEST_P(BadMenuTest, GivesNoBarAndQBMenuDoesNothing) {
  for (int release : {16, 15}) {
    SCOPED_TRACE(release);
    cad::host().reset();
    qbAddCommand(L"MenuBarTest", L"qbMenuTarget", L"qbMenuTarget", 0, menuTarget);
    TempFolder folder;
    dunvale::App app(release);
    app.start(layout(folder.path(), GetParam().file));
    EXPECT_FALSE(app.hasMenuBar());
    // Release 16 registers QBMenu all the same; release 15 does not.
    EXPECT_EQ(cad::host().commands().find("QBMenu") != nullptr, release == 16);
    if (release == 16) {
      qbMenu({});
      EXPECT_TRUE(ui::dialogRuns().empty());
    }
    app.unload();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadMenuTest,
                         ::testing::Values(BadMenu{"Missing", nullptr}, BadMenu{"Malformed", "malformed.xml"},
                                           BadMenu{"ItemWithoutText", "nameless.xml"},
                                           BadMenu{"NoItems", "empty.xml"}, BadMenu{"Binary", "binary.xml"}),
                         [](const ::testing::TestParamInfo<BadMenu>& info) { return std::string(info.param.label); });

TEST_F(MenuBarTest, QBMenuShowsTheBarInItsFrame) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  const fs::path pictures = fs::path(QB_TEST_ENV_DIR) / "pictures";
  fs::remove_all(pictures);
  fs::create_directories(pictures);
  ui::setPictureFolder(pictures.string());
  qbMenu({});
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].caption, L"QBMenu");
  EXPECT_EQ(runs[0].endCode, 2);
  EXPECT_TRUE(fs::exists(runs[0].picture));
  app.unload();
}

}  // namespace
