// The menu bar: built from a provider's menu at start-up and docked in the
// host's main window, shown again by QBMenu; a chosen item runs its command
// with its arguments, and moving along the bar with a drop-down open
// switches drop-downs. Menus that do not load give no bar.
#include <algorithm>
#include <filesystem>

#include "BridgeTestSupport.h"
#include "DunvaleApp.h"
#include "DunvaleEditor.h"
#include "DunvaleMenuBar.h"
#include "MenuCommand.h"
#include "cad/cad.h"
#include "os/codepage.h"
#include "gfx/RecordingSurface.h"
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
  // Runs QBMenu as typed.
  void qbMenu() {
    cad::host().transcript().clear();
    cad::host().execute("QBMenu");
  }
  // Clicks an item of the docked bar by its texts; the commands it queued
  // run as the host runs them once the click is over.
  static bool click(dunvale::App& app, const std::wstring& path) {
    std::vector<std::wstring> texts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find(L'/', start)) != std::wstring::npos; start = slash + 1)
      texts.push_back(path.substr(start, slash - start));
    texts.push_back(path.substr(start));
    cad::host().transcript().clear();
    const bool chosen = app.menuBar()->userChoosePath(texts);
    cad::host().pump();
    return chosen;
  }
  static bool isDocked(const ui::Window* bar) {
    const auto& docked = ui::mainWindow().children();
    return std::find(docked.begin(), docked.end(), bar) != docked.end();
  }

  TempFolder temp_;
};

TEST_F(MenuBarTest, ProviderMenuBecomesTheBarDockedAtTheTopOfTheMainWindow) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(app.hasMenuBar());
  const dunvale::CMenuBar* bar = app.menuBar();
  EXPECT_EQ(bar->itemCount(), 3);
  EXPECT_EQ(bar->text(), L"QBMenu");
  EXPECT_EQ(bar->id(), 59492);
  ASSERT_EQ(bar->parent(), &ui::mainWindow());
  EXPECT_TRUE(bar->isShown());
  EXPECT_EQ(bar->rect(), (ui::Rect{0, 0, ui::mainWindow().width(), ui::MenuBar::kBarHeight}));
  app.unload();
  EXPECT_FALSE(app.hasMenuBar());
  // The bar left the main window with the provider.
  for (const ui::Window* w : ui::mainWindow().children()) EXPECT_NE(w->kind(), ui::Kind::MenuBar);
}

TEST_F(MenuBarTest, ChosenItemRunsItsCommandWithItsArguments) {
  struct Case {
    const wchar_t* action;
    std::wstring printed;
  } cases[] = {
      {L"截面/基本截面", L"\nqbMenuTarget [qbMenuTarget 工字钢 I20a]"},
      {L"截面/更多/无参数", L"\nqbMenuTarget [qbMenuTarget]"},
      {L"帮助", L"\nqbMenuTarget [qbMenuTarget 帮助]"},
  };
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(app.hasMenuBar());
  for (const Case& c : cases) {
    SCOPED_TRACE(os::to_utf8(c.action));
    ASSERT_TRUE(click(app, c.action));
    EXPECT_EQ(ui::DropDown::active(), nullptr) << "the drop-down closed";
    const auto p = prints();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), c.printed);
  }
  app.unload();
}

TEST_F(MenuBarTest, ItemWithoutCommandTextSendsNothing) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(click(app, L"帮助"));
  ASSERT_TRUE(click(app, L"空命令"));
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
      qbMenu();
      EXPECT_TRUE(ui::dialogRuns().empty());
    }
    for (const ui::Window* w : ui::mainWindow().children()) EXPECT_NE(w->kind(), ui::Kind::MenuBar);
    app.unload();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadMenuTest,
                         ::testing::Values(BadMenu{"Missing", nullptr}, BadMenu{"Malformed", "malformed.xml"},
                                           BadMenu{"ItemWithoutText", "nameless.xml"},
                                           BadMenu{"NoItems", "empty.xml"}, BadMenu{"Binary", "binary.xml"}),
                         [](const ::testing::TestParamInfo<BadMenu>& info) { return std::string(info.param.label); });

TEST_F(MenuBarTest, QBMenuShowsTheBarAgainAfterTheUserClosedIt) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  dunvale::CMenuBar* bar = app.menuBar();
  ASSERT_NE(bar, nullptr);
  struct Case {
    const char* label;
    bool undock;  // taken out of the main window as well
  } cases[] = {{"closed", false}, {"closed and undocked", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bar->show(false);
    if (c.undock) ui::mainWindow().removeChild(bar);
    qbMenu();
    EXPECT_TRUE(bar->isShown());
    EXPECT_TRUE(isDocked(bar));
    EXPECT_EQ(bar->rect().y, 0);
    EXPECT_TRUE(ui::dialogRuns().empty()) << "no frame of its own";
  }
  app.unload();
}

TEST_F(MenuBarTest, MovingAlongTheBarWithADropDownOpenSwitchesDropDowns) {
  ui::Menu first, second;
  first.append(11, L"甲一");
  second.append(21, L"乙一");
  second.append(22, L"乙二");
  ui::Menu menu;
  menu.appendPopup(L"甲", first);
  menu.append(30, L"按钮");
  menu.appendPopup(L"乙", second);
  ui::MenuBar bar;
  bar.setMenu(menu);
  ui::dockInMainWindow(bar);
  std::vector<int> ran;
  bar.setCommandHook([&](int id) {
    ran.push_back(id);
    return true;
  });
  auto centre = [&](int i) {
    const ui::Rect r = bar.buttonRect(i);
    return ui::Point{r.x + r.width / 2, r.y + r.height / 2};
  };
  auto mouse = [&](ui::MouseAction a, ui::Point p) { bar.userMouse(ui::MouseEvent{a, ui::MouseButton::Left, p, 0}); };

  // Moving without a drop-down open opens nothing.
  mouse(ui::MouseAction::Move, centre(2));
  EXPECT_EQ(ui::DropDown::active(), nullptr);

  mouse(ui::MouseAction::Down, centre(0));
  ASSERT_NE(ui::DropDown::active(), nullptr);
  EXPECT_EQ(ui::DropDown::active()->rows()[0].text, L"甲一");
  const ui::Rect under = ui::DropDown::active()->rect();
  EXPECT_EQ(under.y, bar.rect().bottom()) << "below the button";
  EXPECT_EQ(under.x, bar.buttonRect(0).x);

  // Onto the button without a drop-down: the drop-down closes, and the
  // bar's posted message runs the button's command.
  mouse(ui::MouseAction::Move, centre(1));
  EXPECT_EQ(bar.trackedItem(), 1);
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  EXPECT_TRUE(ran.empty());
  ui::pumpMessages();
  EXPECT_EQ(ran, std::vector<int>{30});
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  ran.clear();

  // Onto another drop-down: it opens once the message is delivered.
  mouse(ui::MouseAction::Down, centre(0));
  mouse(ui::MouseAction::Move, centre(2));
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  ui::pumpMessages();
  ASSERT_NE(ui::DropDown::active(), nullptr);
  EXPECT_EQ(bar.trackedItem(), 2);
  ASSERT_EQ(ui::DropDown::active()->rowCount(), 2);
  EXPECT_EQ(ui::DropDown::active()->rows()[1].text, L"乙二");
  EXPECT_EQ(ui::DropDown::active()->rect().x, bar.buttonRect(2).x);

  // A click on a row runs it and closes the drop-down.
  ui::DropDown* open = ui::DropDown::active();
  const ui::Point row{10, 1 + ui::DropDown::kRowHeight + ui::DropDown::kRowHeight / 2};
  open->userMouse(ui::MouseEvent{ui::MouseAction::Up, ui::MouseButton::Left, row, 0});
  EXPECT_EQ(ran, std::vector<int>{22});
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  // A click on the bar's empty part closes nothing more and tracks nothing.
  mouse(ui::MouseAction::Down, ui::Point{bar.width() - 5, 5});
  EXPECT_EQ(bar.trackedItem(), -1);
}

TEST_F(MenuBarTest, PictureOfTheMainWindowShowsTheBarAndItsOpenDropDown) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(app.menuBar()->userOpenPath({L"截面"}));
  const fs::path file = fs::path(QB_TEST_ENV_DIR) / "main_window_menu.png";
  fs::remove(file);
  ui::Window& main = ui::mainWindow();
  ASSERT_TRUE(ui::writePicture(main, file.string()));
  EXPECT_GT(fs::file_size(file), 3000u);
  // The drop-down is painted over the main window, under the bar's button.
  gfx::RecordingSurface surface(main.width(), main.height());
  ui::paintWindow(main, surface);
  std::vector<std::wstring> texts;
  for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String)) texts.push_back(r.text);
  for (const wchar_t* t : {L"截面(S)", L"帮助", L"基本截面", L"更多"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << os::to_utf8(t);
  app.unload();
  EXPECT_EQ(ui::DropDown::active(), nullptr) << "closed with its bar";
}

TEST_F(MenuBarTest, SubMenuOpensBesideItsParentInThePicture) {
  dunvale::App app(16);
  app.start(layout("good.xml"));
  ASSERT_TRUE(app.menuBar()->userOpenPath({L"截面", L"更多"}));
  const ui::DropDown* parent = ui::DropDown::outermost();
  const ui::DropDown* sub = ui::DropDown::active();
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(sub, parent) << "the parent stays open";
  EXPECT_EQ(sub->cascadedFrom(), parent);
  EXPECT_EQ(parent->rows()[sub->cascadeRow()].text, L"更多");
  EXPECT_EQ(sub->rect().x, parent->rect().right() - 2);
  EXPECT_EQ(sub->rect().y, parent->rect().y + sub->cascadeRow() * ui::DropDown::kRowHeight);
  const fs::path file = fs::path(QB_TEST_ENV_DIR) / "main_window_submenu.png";
  fs::remove(file);
  ASSERT_TRUE(ui::writePicture(ui::mainWindow(), file.string()));

  // Its item runs with both drop-downs closed.
  cad::host().transcript().clear();
  ASSERT_TRUE(ui::DropDown::active()->userChoose(0));
  cad::host().pump();
  EXPECT_EQ(ui::DropDown::active(), nullptr);
  ASSERT_FALSE(prints().empty());
  EXPECT_EQ(prints().back(), L"\nqbMenuTarget [qbMenuTarget]");
  app.unload();
}

}  // namespace
