// The plug-in loader and the bridge's application messages, against small
// plug-in libraries laid out in a temporary plug-in folder.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include "BridgeTestSupport.h"
#include "DunvaleApp.h"
#include "PluginLoader.h"
#include "cad/cad.h"
#include "os/folder.h"

namespace fs = std::filesystem;
using bridge_test::HostTest;
using bridge_test::TempFolder;

namespace {

// A plug-in folder (an install folder) with the bridge file's release folder
// below it. The broken library is a text file named like a library.
class LoaderTest : public HostTest {
 protected:
  // Builds a plug-in folder. It creates the R16.x release folder, which bridgeFile points into
  // whatever release the App is given, and copies each named plug-in from BRIDGE_TEST_PLUGIN_DIR.
  // d_broken is written as text instead, so it cannot be loaded. The bridge file itself is never
  // created; only its path is handed to the App.
  void layout(const fs::path& folder, std::initializer_list<const char*> plugins) {
    fs::create_directories(folder / "R16.x");
    for (const char* name : plugins) {
      if (std::string(name) == "d_broken") {
        std::ofstream(folder / "d_broken.so") << "not a library\n";
        continue;
      }
      fs::copy_file(fs::path(BRIDGE_TEST_PLUGIN_DIR) / (std::string(name) + ".so"),
                    folder / (std::string(name) + ".so"));
    }
  }
  // Five plug-ins whose names sort a, b, c, d, e, which is the order the scan must follow.
  void layoutAll() { layout(temp_.path(), {"a_first", "b_second", "c_noentry", "d_broken", "e_last"}); }
  fs::path bridgeFile() const { return temp_.path() / "R16.x" / "Dunvale.so"; }
  static bool isLoaded(const fs::path& file) {
    // RTLD_NOLOAD only finds a library already in the process and never loads one. A found handle
    // has its reference count raised, so it is closed again at once.
    void* h = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }
  // The loader reports of the plug-ins (lines without the leading break).
  static std::vector<std::wstring> reports() {
    std::vector<std::wstring> out;
    // One leading break is removed when present, and an empty print stays empty.
    for (const std::wstring& p : prints()) out.push_back(p.substr(p.empty() || p[0] != L'\n' ? 0 : 1));
    return out;
  }

  TempFolder temp_;
};

TEST(PluginFolder, IsTheFolderAboveTheReleaseFolder) {
  struct Case {
    const char* bridge;
    const char* folder;
  } cases[] = {
      {"/opt/qb/R16.x/Dunvale.so", "/opt/qb"},
      {"/opt/qb/R15.x/Dunvale.so", "/opt/qb"},
      // The GBK form of 運 and 誠 ends in the byte of a backslash.
      {"/home/u/運誠/R16.x/Dunvale.so", "/home/u/運誠"},
      {"/data/钢结构\\工具/R16.x/Dunvale.so", "/data/钢结构\\工具"},
  };
  // The plug-in folder is two levels above the bridge file, the parent of its release folder. A
  // backslash inside a folder name belongs to the name, so the last case keeps it.
  for (const Case& c : cases)
    EXPECT_EQ(dunvale::pluginFolderOf(fs::path(c.bridge)), fs::path(c.folder)) << c.bridge;
}

TEST_F(LoaderTest, LoadsInNameOrderAndTellsEachEntryBeforeTheNextLoads) {
  layoutAll();
  dunvale::App app(16);
  app.start(bridgeFile());

  // Each entry reports the libraries loaded when it receives message 1. a_first sees only itself,
  // so b_second is loaded only after a_first's entry has returned. d_broken never appears,
  // c_noentry has no entry and reports nothing, and CreateXmlMenu runs after the whole scan.
  EXPECT_EQ(reports(), (std::vector<std::wstring>{
                           L"a_first:1 cwd=self loaded=a_first",
                           L"b_second:1 cwd=self loaded=a_first,b_second",
                           L"e_last:1 cwd=self loaded=a_first,b_second,c_noentry,e_last",
                           L"b_second:CreateXmlMenu",
                       }));
  // The broken library is skipped silently; the library without an entry is listed.
  const auto& list = app.loader().plugins();
  // Four of the five files are listed: d_broken was dropped, so list[2] is c_noentry.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2].path.filename(), "c_noentry.so");
  EXPECT_EQ(list[2].entry, nullptr);
  EXPECT_NE(list[1].entry, nullptr);
  // Plug-ins register their commands at message 1.
  EXPECT_NE(cad::host().commands().find("a_firstcmd"), nullptr);
  EXPECT_NE(cad::host().commands().find("e_lastcmd"), nullptr);
  app.unload();
}

TEST_F(LoaderTest, CurrentDirectoryIsRestoredAfterTheScan) {
  layoutAll();
  const fs::path before = os::current_directory();
  dunvale::App app(16);
  app.start(bridgeFile());
  // Whatever directory the entries ran in during the scan, the App is back in the one the test
  // started from.
  EXPECT_EQ(os::current_directory(), before);
  app.unload();
}

TEST_F(LoaderTest, UnreadableFolderLoadsNothingAndKeepsTheCurrentDirectory) {
  const fs::path before = os::current_directory();
  dunvale::App app(16);
  // With a missing folder, no plug-ins are loaded and the directory is unchanged, but the bridge
  // still registers its own QBMenu.
  app.start(temp_.path() / "missing" / "R16.x" / "Dunvale.so");
  EXPECT_TRUE(app.loader().plugins().empty());
  EXPECT_EQ(os::current_directory(), before);
  EXPECT_NE(cad::host().commands().find("QBMenu"), nullptr);
  app.unload();
}

TEST_F(LoaderTest, FolderWhoseNameHoldsABackslashByteInGbkIsScanned) {
  const fs::path folder = temp_.path() / "運誠";
  layout(folder, {"a_first", "c_noentry"});
  dunvale::App app(16);
  app.start(folder / "R16.x" / "Dunvale.so");
  EXPECT_EQ(app.loader().plugins().size(), 2u);
  // Both libraries are listed, but only a_first has an entry and reports.
  EXPECT_EQ(reports(), std::vector<std::wstring>{L"a_first:1 cwd=self loaded=a_first"});
  app.unload();
}

TEST_F(LoaderTest, MenuProviderExportsComeFromTheFirstExporter) {
  layoutAll();
  dunvale::App app(16);
  app.start(bridgeFile());
  // CreateXmlMenu: b_second and e_last export it; GetCommandById: a_first and b_second.
  const auto& list = app.loader().plugins();
  // b_second and e_last both export CreateXmlMenu; the loader takes b_second's because it comes
  // first in name order. getCommandById comes from a_first, which writes its own name.
  EXPECT_EQ(reinterpret_cast<void*>(app.loader().createXmlMenu()),
            dlsym(list[1].module, "CreateXmlMenu"));
  ASSERT_NE(app.loader().getCommandById(), nullptr);
  wchar_t buffer[300] = {};
  // The buffer holds 300 characters but 299 is passed, leaving room for the terminator.
  EXPECT_TRUE(app.loader().getCommandById()(buffer, 299, 1));
  EXPECT_STREQ(buffer, L"a_first");
  app.unload();
}

// f_links_g exports nothing but links the plug-in g_linked, which the
// system loader brings in with it. Its exports are g_linked's own: the
// library without an entry stays without one, g_linked is told every message
// once (as itself, when the scan reaches it) and is the menu provider.
TEST_F(LoaderTest, ALibraryThatLinksAPlugInDoesNotTakeItsExports) {
  // Runs once for release 16 and once for release 15, with a fresh host and folder each time.
  for (int release : {16, 15}) {
    SCOPED_TRACE(testing::Message() << "release " << release);
    cad::host().reset();
    TempFolder folder;
    layout(folder.path(), {"c_noentry", "f_links_g", "g_linked"});
    dunvale::App app(release);
    app.start(folder.path() / "R16.x" / "Dunvale.so");
    const auto& list = app.loader().plugins();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].path.filename(), "f_links_g.so");
    EXPECT_EQ(list[1].entry, nullptr);
    ASSERT_NE(list[2].entry, nullptr);
    // dlsym on a handle also searches the libraries that handle pulled in, so a lookup through
    // f_links_g would find g_linked's functions. The provider must instead be taken from
    // g_linked's own entry, list[2].
    EXPECT_EQ(reinterpret_cast<void*>(app.loader().createXmlMenu()), dlsym(list[2].module, "CreateXmlMenu"));
    wchar_t buffer[300] = {};
    ASSERT_NE(app.loader().getCommandById(), nullptr);
    EXPECT_TRUE(app.loader().getCommandById()(buffer, 299, 1));
    EXPECT_STREQ(buffer, L"g_linked");
    EXPECT_EQ(reports(), (std::vector<std::wstring>{
                             L"g_linked:1 cwd=self loaded=c_noentry,f_links_g,g_linked",
                             L"g_linked:CreateXmlMenu",
                         }));
    // The transcript is cleared so that reports() holds only messages 3 and 2, each reaching
    // g_linked exactly once. After message 2, g_linked's command is gone.
    cad::host().transcript().clear();
    app.onMessage(3, folder.path() / "R16.x" / "Dunvale.so");
    app.onMessage(2, folder.path() / "R16.x" / "Dunvale.so");
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].substr(0, 11), L"g_linked:3 ");
    EXPECT_EQ(r[1].substr(0, 11), L"g_linked:2 ");
    EXPECT_EQ(cad::host().commands().find("g_linkedcmd"), nullptr);
  }
}

TEST_F(LoaderTest, DrawingMessagesGoToEveryEntryInLoadOrder) {
  layoutAll();
  dunvale::App app(16);
  app.start(bridgeFile());
  cad::host().transcript().clear();
  // Each message returns 0 and reaches a_first, b_second and e_last in that order, with all three
  // getting message 3 before message 4.
  EXPECT_EQ(app.onMessage(3, bridgeFile()), 0);
  EXPECT_EQ(app.onMessage(4, bridgeFile()), 0);
  const auto r = reports();
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].substr(0, 10), L"a_first:3 ");
  EXPECT_EQ(r[1].substr(0, 11), L"b_second:3 ");
  EXPECT_EQ(r[2].substr(0, 9), L"e_last:3 ");
  EXPECT_EQ(r[3].substr(0, 10), L"a_first:4 ");
  EXPECT_EQ(r[5].substr(0, 9), L"e_last:4 ");
  app.unload();
}

TEST_F(LoaderTest, Release16FreesEachLibraryRightAfterItsUnloadMessage) {
  layoutAll();
  dunvale::App app(16);
  app.start(bridgeFile());
  cad::host().transcript().clear();
  // With release 16 each library is freed right after its own unload message, so the loaded list
  // shrinks. b_second no longer sees a_first, and e_last sees only itself because c_noentry, which
  // gets no message, was freed before it.
  app.onMessage(2, bridgeFile());
  EXPECT_EQ(reports(), (std::vector<std::wstring>{
                           L"a_first:2 cwd=other loaded=a_first,b_second,c_noentry,e_last",
                           L"b_second:2 cwd=other loaded=b_second,c_noentry,e_last",
                           L"e_last:2 cwd=other loaded=e_last",
                       }));
  for (const char* name : {"a_first.so", "b_second.so", "c_noentry.so", "e_last.so"})
    EXPECT_FALSE(isLoaded(temp_.path() / name)) << name;
  // Every plug-in removed its group; the bridge removed its own.
  EXPECT_EQ(cad::host().commands().find("a_firstcmd"), nullptr);
  EXPECT_EQ(cad::host().commands().find("QBMenu"), nullptr);
}

TEST_F(LoaderTest, Release15KeepsTheLibrariesLoadedAtUnload) {
  layoutAll();
  dunvale::App app(15);
  app.start(bridgeFile());
  cad::host().transcript().clear();
  // With release 15 every entry sees all four libraries at its unload message, and all four stay
  // loaded afterwards. Their commands are still removed.
  app.onMessage(2, bridgeFile());
  EXPECT_EQ(reports(), (std::vector<std::wstring>{
                           L"a_first:2 cwd=other loaded=a_first,b_second,c_noentry,e_last",
                           L"b_second:2 cwd=other loaded=a_first,b_second,c_noentry,e_last",
                           L"e_last:2 cwd=other loaded=a_first,b_second,c_noentry,e_last",
                       }));
  for (const char* name : {"a_first.so", "b_second.so", "c_noentry.so", "e_last.so"})
    EXPECT_TRUE(isLoaded(temp_.path() / name)) << name;
  EXPECT_EQ(cad::host().commands().find("e_lastcmd"), nullptr);
}

TEST_F(LoaderTest, QBMenuIsRegisteredAndDoesNothingWithoutAMenuBar) {
  struct Case {
    int release;
    bool provider;
    bool registered;
  } cases[] = {{16, true, true}, {16, false, true}, {15, false, true}, {15, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "release " << c.release << " provider " << c.provider);
    cad::host().reset();
    TempFolder folder;
    layout(folder.path(), {c.provider ? "b_second" : "c_noentry"});
    dunvale::App app(c.release);
    app.start(folder.path() / "R16.x" / "Dunvale.so");
    EXPECT_FALSE(app.hasMenuBar());
    const cad::CommandEntry* cmd = cad::host().commands().find("QBMenu");
    ASSERT_EQ(cmd != nullptr, c.registered);
    if (cmd) {
      EXPECT_EQ(cmd->group, "Quorbel");
      EXPECT_EQ(cmd->flags, 0);
      const size_t before = prints().size();
      // The command runs under its lower-case name and, with no menu bar, prints nothing.
      EXPECT_TRUE(cad::host().runCommand("qbmenu"));
      EXPECT_EQ(prints().size(), before);
    }
    app.unload();
  }
}

}  // namespace
