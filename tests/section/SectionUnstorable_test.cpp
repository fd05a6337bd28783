// A section's name holding a character XML cannot hold: refused in the name
// row of the section dialogs with a message; and should one reach the user
// library all the same (or a parameter named so that XML cannot hold it, from
// a user's template), the library is still a file the next load reads, with
// every other section.
#include <gtest/gtest.h>

#include <filesystem>

#include "CBaseSectionDlg.h"
#include "FileBytes.h"
#include "SectionInternal.h"
#include "SectionManager.h"
#include "SectionTestSupport.h"
#include "TestFolders.h"
#include "UnstorableText.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/notice.h"
#include "ui/ui.h"

namespace fs = std::filesystem;
using qb_test::Unstorable;

namespace {

class UnstorableSectionName : public ::testing::TestWithParam<Unstorable> {
protected:
    void SetUp() override
    {
        section_library::reset();
        ui::resetDialogLayer();
        os::clear_message_box_record();
        os::clear_notice_record();
    }
    void TearDown() override
    {
        ui::resetDialogLayer();
        section_library::reset();
    }
};

TEST_P(UnstorableSectionName, IsRefusedInTheNameRowWithAMessage)
{
    section_library::loadFrom(shippedDataDir());
    ASSERT_TRUE(ui::scriptedUser().add(L"prop 6005 名称 = " + qb_test::withUnstorable(L"自定矩形", GetParam())));
    CBaseSectionDlg dialog;
    dialog.runModal();
    EXPECT_TRUE(ui::scriptedUser().errors().empty());
    EXPECT_EQ(dialog.result().name, L"自定矩形");
    const auto boxes = os::message_box_record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"输入的文字中含有无法保存的字符（如控制字符），这些字符已被删除。");
}

TEST_P(UnstorableSectionName, ReachingTheUserLibraryLeavesItReadable)
{
    qb_test::TempFolder folder;
    const fs::path file = folder.path() / "Sections" / "截面库_自定义.xml";
    qb_test::writeBytes(file, "<自定义><矩形截面><section name=\"mine\" type=\"矩形截面\"><w>1</w><h>2</h></section>"
                              "</矩形截面></自定义>\n");
    section_library::loadFrom(folder.path());
    section added;
    added.name = qb_test::withUnstorable(L"圆20", GetParam());
    added.type = L"圆钢";
    added.params[L"d"] = 20.0;
    // A parameter named by a user's template with a blank in it.
    added.params[L"t w"] = 3.0;
    section nested;
    nested.name = qb_test::withUnstorable(L"内", GetParam());
    nested.type = L"圆钢";
    nested.params[L"d"] = 10.0;
    added.params[L"inner"] = nested;
    section_manager::addSection(added, section_manager::userSections);
    section_library::saveUserSectionsTo(folder.path());

    XmlNode read;
    EXPECT_TRUE(read.ReadFile(os::from_utf8(file.string())));
    EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
    section_library::reset();
    section_library::loadFrom(folder.path());
    const auto& user = section_manager::userSections;
    ASSERT_EQ(user.count(L"矩形截面"), 1u);
    EXPECT_EQ(user.at(L"矩形截面")[0].name, L"mine");
    ASSERT_EQ(user.count(L"圆钢"), 1u);
    const section& back = user.at(L"圆钢")[0];
    EXPECT_EQ(back.name, L"圆20");
    EXPECT_EQ(std::get<double>(back.params.at(L"d")), 20.0);
    EXPECT_EQ(back.params.count(L"t w"), 0u);
    ASSERT_EQ(back.params.count(L"inner"), 1u);
    EXPECT_EQ(std::get<NestedSection>(back.params.at(L"inner"))->name, L"内");
    bool said = false;
    for (const std::string& line : os::notice_record()) said = said || line.find(file.string()) != std::string::npos;
    EXPECT_TRUE(said);
}

INSTANTIATE_TEST_SUITE_P(UserLibrary, UnstorableSectionName, ::testing::ValuesIn(qb_test::allUnstorables()),
                         [](const auto& info) { return qb_test::unstorableName(info.param); });

}  // namespace
