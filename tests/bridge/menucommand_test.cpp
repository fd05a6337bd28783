// Choosing a menu-bar item: the provider's text is kept whole, its first word
// runs as a command, and the command reads its arguments from the kept text.
#include <cwchar>
#include <string>

#include "BridgeTestSupport.h"
#include "DunvaleEditor.h"
#include "DunvaleMenuBar.h"
#include "MenuCommand.h"
#include "cad/cad.h"

using bridge_test::HostTest;

namespace {

// What the test provider answers for the next call.
std::wstring g_providerText;
bool g_providerAnswers = true;

bool provider(wchar_t* buffer, int maxChars, unsigned) {
  if (!g_providerAnswers) return false;
  // Fills up to maxChars characters; the terminator goes after them.
  std::wcsncpy(buffer, g_providerText.c_str(), static_cast<std::size_t>(maxChars));
  buffer[std::min<std::size_t>(g_providerText.size(), static_cast<std::size_t>(maxChars))] = L'\0';
  return true;
}

// The command the menu items start: prints what it finds as its arguments.
void menuTarget() { qbPrintf(L"\nran with [%ls]", GetLastMenuBarCommand()); }

class MenuCommandTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    dunvale::clearLastMenuCommand();
    g_providerAnswers = true;
    qbAddCommand(L"MenuTest", L"qbTarget", L"qbTarget", 0, menuTarget);
    cad::host().transcript().clear();
  }
  void TearDown() override {
    qbRemoveGroup(L"MenuTest");
    HostTest::TearDown();
  }
  // Chooses item 7 and lets the host run what was sent.
  int choose(const std::wstring& providerText) {
    g_providerText = providerText;
    int handled = dunvale::runMenuCommand(provider, 7);
    cad::host().pump();
    return handled;
  }
};

TEST_F(MenuCommandTest, SendsTheFirstWordThenABlankAndKeepsTheWholeText) {
  EXPECT_EQ(choose(L"qbTarget 钢梁 12.5"), 1);
  EXPECT_STREQ(GetLastMenuBarCommand(), L"qbTarget 钢梁 12.5");
  EXPECT_EQ(prints(), (std::vector<std::wstring>{L"qbTarget", L" ", L"\nran with [qbTarget 钢梁 12.5]"}));
}

TEST_F(MenuCommandTest, TextWithoutBlankIsSentWholeUpTo299Characters) {
  struct Case {
    const char* label;
    std::wstring text;
  } cases[] = {
      {"short", L"qbTarget"},
      {"299 characters", L"qbTarget" + std::wstring(291, L'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    cad::host().transcript().clear();
    ASSERT_EQ(choose(c.text), 1);
    EXPECT_EQ(std::wstring(GetLastMenuBarCommand()), c.text);
    ASSERT_FALSE(prints().empty());
    EXPECT_EQ(prints().front(), c.text);
    // The long name is no command: the host says so, naming it whole.
    if (c.text.size() > 8) {
      ASSERT_EQ(cad::host().errors().size(), 1u);
      EXPECT_EQ(cad::host().errors()[0], "unknown command " + std::string(c.text.begin(), c.text.end()));
      cad::host().clearErrors();
    }
  }
}

TEST_F(MenuCommandTest, NoTextFromTheProviderChangesNothing) {
  ASSERT_EQ(choose(L"qbTarget first"), 1);
  cad::host().transcript().clear();
  g_providerAnswers = false;
  EXPECT_EQ(choose(L"qbTarget second"), 0);
  EXPECT_EQ(dunvale::runMenuCommand(nullptr, 7), 0);
  EXPECT_STREQ(GetLastMenuBarCommand(), L"qbTarget first");
  EXPECT_TRUE(prints().empty());
}

TEST_F(MenuCommandTest, LastMenuCommandIsExportedByBothBuilds) {
  static const char* const names[] = {"GetLastMenuBarCommand"};
  bridge_test::expectBothBuildsExport(names);
}

}  // namespace
