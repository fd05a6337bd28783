// A layer name holding a character XML cannot hold (a vertical tab pasted
// into the settings dialog): refused in the dialog's cell with a message;
// and should one reach the write-back all the same, Vantrel.xml is still a
// file the next run reads, with every other value.
#include <filesystem>

#include <gtest/gtest.h>
#include <os/codepage.h>
#include <os/message_box.h>
#include <os/notice.h>

#include "CVantrelDlg.h"
#include "TempFolder.h"
#include "UnstorableText.h"
#include "VantrelStore.h"
#include "ui/ui.h"

namespace fs = std::filesystem;
using qb_test::Unstorable;

namespace {

class UnstorableLayerName : public ::testing::TestWithParam<Unstorable> {
 protected:
  void SetUp() override {
    file = temp.path() / "Vantrel.xml";
    fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", file);
    ui::resetDialogLayer();
    os::clear_message_box_record();
    os::clear_notice_record();
  }
  void TearDown() override { ui::resetDialogLayer(); }
  // The file as the next run reads it: every category but the first as it
  // was, the first with the layer given.
  void expectReadableWithLayer(const std::wstring& layer) {
    XmlNode read, original;
    ASSERT_TRUE(read.ReadFile(os::from_utf8(file.string())));
    ASSERT_TRUE(original.ReadFile(os::from_utf8((fs::path(QB_TEST_DATA) / "settings.xml").string())));
    ASSERT_EQ(read.children.size(), original.children.size());
    EXPECT_EQ(read.children[0].GetProperty(L"layer"), layer);
    EXPECT_EQ(read.children[0].GetProperty(L"note"), L"主结构");
    for (std::size_t i = 1; i < read.children.size(); ++i)
      EXPECT_EQ(read.children[i].GetContent(), original.children[i].GetContent()) << i;
    XmlNode next;
    vantrel::LoadIfEmpty(next, os::from_utf8(file.string()));
    EXPECT_EQ(next.children.size(), original.children.size());
  }

  TempFolder temp;
  fs::path file;
};

TEST_P(UnstorableLayerName, IsRefusedInTheDialogWithAMessage) {
  const std::wstring typed = L"cell 1995 0 1 = " + qb_test::withUnstorable(L"钢构件2", GetParam());
  ASSERT_TRUE(ui::scriptedUser().add(typed));
  ASSERT_TRUE(ui::scriptedUser().add(L"ok"));
  XmlNode node;
  vantrel::CVantrelDlg dialog(node, os::from_utf8(file.string()));
  ASSERT_EQ(dialog.runModal(), ui::kIdOk);
  EXPECT_TRUE(ui::scriptedUser().errors().empty());
  const auto boxes = os::message_box_record();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"输入的文字中含有无法保存的字符（如控制字符），这些字符已被删除。");
  expectReadableWithLayer(L"钢构件2");
}

TEST_P(UnstorableLayerName, ReachingTheWriteBackLeavesTheFileReadable) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, os::from_utf8(file.string()));
  std::vector<vantrel::CategoryRow> rows = vantrel::ReadCategoryRows(node);
  rows[0].layer = qb_test::withUnstorable(L"钢构件2", GetParam());
  ASSERT_TRUE(vantrel::WriteBack(node, os::from_utf8(file.string()), 50, rows));
  expectReadableWithLayer(L"钢构件2");
  EXPECT_FALSE(fs::exists(temp.path() / "Vantrel.xml.damaged"));
  bool said = false;
  for (const std::string& line : os::notice_record()) said = said || line.find(file.string()) != std::string::npos;
  EXPECT_TRUE(said);
}

INSTANTIATE_TEST_SUITE_P(Vantrel, UnstorableLayerName, ::testing::ValuesIn(qb_test::allUnstorables()),
                         [](const auto& info) { return qb_test::unstorableName(info.param); });

}  // namespace
