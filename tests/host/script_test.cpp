// The host program's script format.
#include <gtest/gtest.h>

#include "HostScript.h"
#include "os/codepage.h"

namespace {

std::string gbk(const wchar_t* s) { return os::to_gbk(s); }

TEST(HostScript, CommandLinesCarryTheLinesThatFollowThem) {
  // The byte order mark and the ';' comment line are skipped. The '>' line before qbDemo still
  // joins qbDemo's block. Blank lines are dropped, and the spaces and "\r" around "qbOther 3,4"
  // are trimmed.
  const qbhost::Script s = qbhost::parseScript(
      "\xEF\xBB\xBF; a comment\n"
      "> point 1,2\n"
      "qbDemo\n"
      "> string 门式钢架 GJ-1\n"
      "msgbox yes\n"
      "\n"
      "  qbOther 3,4  \r\n"
      "msgbox default\n"
      "dialog click 1\n");
  EXPECT_TRUE(s.errors.empty());
  ASSERT_EQ(s.blocks.size(), 2u);
  EXPECT_EQ(s.blocks[0].command, "qbDemo");
  // Lines count from 1, and the skipped first line still counts, so qbDemo on the third line gives
  // 3.
  EXPECT_EQ(s.blocks[0].line, 3);
  EXPECT_EQ(s.blocks[0].answers,
            (std::vector<std::string>{"point 1,2", gbk(L"string 门式钢架 GJ-1")}));
  EXPECT_EQ(s.blocks[0].messageBoxes, std::vector<int>{6});
  EXPECT_EQ(s.blocks[1].command, "qbOther 3,4");
  EXPECT_TRUE(s.blocks[1].answers.empty());
  EXPECT_EQ(s.blocks[1].messageBoxes, std::vector<int>{0});
  EXPECT_EQ(s.blocks[1].dialogs, std::vector<std::string>{"click 1"});
}

TEST(HostScript, UnreadableLinesAreReportedWithTheirNumber) {
  // "colour" is no known answer kind and "maybe" no known message-box word. Each bad line becomes
  // one error and is left out of its block, while the valid "> int 3" is still kept.
  const qbhost::Script s = qbhost::parseScript("cmd\n> colour red\nmsgbox maybe\n> int 3\n");
  ASSERT_EQ(s.errors.size(), 2u);
  // rfind(prefix, 0) == 0 is a starts-with test on the error text.
  EXPECT_EQ(s.errors[0].rfind("line 2:", 0), 0u);
  EXPECT_EQ(s.errors[1].rfind("line 3:", 0), 0u);
  ASSERT_EQ(s.blocks.size(), 1u);
  EXPECT_EQ(s.blocks[0].answers, std::vector<std::string>{"int 3"});
}

TEST(HostScript, MenuLinesStartABlockAndDialogLinesAreChecked) {
  const qbhost::Script s = qbhost::parseScript(
      "qbDemo\n"
      "menu 绘图/梁\n"
      "dialog ok\n"
      "dialog press 1\n"
      "menu\n");
  ASSERT_EQ(s.errors.size(), 2u);
  EXPECT_EQ(s.errors[0].rfind("line 4: not a dialog action", 0), 0u);
  EXPECT_EQ(s.errors[1].rfind("line 5:", 0), 0u);
  ASSERT_EQ(s.blocks.size(), 2u);
  // Unlike answers, menu text is compared as the UTF-8 literal, not converted to code page 936.
  EXPECT_EQ(s.blocks[1].menu, "绘图/梁");
  EXPECT_TRUE(s.blocks[1].command.empty());
  EXPECT_EQ(s.blocks[1].line, 2);
  EXPECT_EQ(s.blocks[1].dialogs, std::vector<std::string>{"ok"});
}

TEST(HostScript, MessageBoxWords) {
  // Upper-case "OK" is accepted, "default" maps to 0 and any unknown word to -1.
  EXPECT_EQ(qbhost::messageBoxAnswer("OK"), 1);
  EXPECT_EQ(qbhost::messageBoxAnswer("cancel"), 2);
  EXPECT_EQ(qbhost::messageBoxAnswer("yes"), 6);
  EXPECT_EQ(qbhost::messageBoxAnswer("no"), 7);
  EXPECT_EQ(qbhost::messageBoxAnswer("default"), 0);
  EXPECT_EQ(qbhost::messageBoxAnswer("later"), -1);
}

}  // namespace
