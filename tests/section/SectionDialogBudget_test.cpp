// The basic section dialog tells the user when the template of the chosen
// type runs past the statement budget: the preview shows the message, OK
// shows it in a message box and leaves the dialog open.
#include <gtest/gtest.h>

#include <filesystem>

#include "CBaseSectionDlg.h"
#include "CSectionCanvas.h"
#include "SectionDialogs.h"
#include "SectionInternal.h"
#include "SectionManager.h"
#include "SectionScript.h"
#include "SectionTestSupport.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

const std::wstring kBudgetText = L"截面脚本运行的语句数超过上限，已停止运行";

class SectionDialogBudgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        section_library::reset();
        section_library::loadFrom(shippedDataDir());
        ui::resetDialogLayer();
        os::clear_message_box_record();
        setSectionStatementBudget(20000);
        // The first type offered gets a loop that never ends on its own at the
        // end of its composition.
        type_ = section_manager::baseSectionTypes.front();
        XmlNode* composition = section_manager::sectionTemplates.at(type_).GetNode(L"section/composition");
        ASSERT_NE(composition, nullptr);
        XmlNode inner(L"while");
        inner.SetProperty(L"condition", L"1");
        XmlNode assignment(L"real");
        assignment.SetProperty(L"name", L"zz");
        assignment.SetProperty(L"value", L"1");
        inner.children.push_back(assignment);
        XmlNode outer(L"while");
        outer.SetProperty(L"condition", L"1");
        outer.children.push_back(inner);
        composition->children.push_back(outer);
    }
    void TearDown() override
    {
        for (const std::wstring& error : ui::scriptedUser().errors()) ADD_FAILURE() << os::to_utf8(error);
        setSectionStatementBudget(kSectionStatementBudget);
        ui::resetDialogLayer();
        os::clear_message_box_record();
        section_library::reset();
    }
    std::wstring type_;
};

TEST_F(SectionDialogBudgetTest, PreviewShowsTheStopAndOkSaysItAndStaysOpen)
{
    const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "budget_pictures";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ui::setPictureFolder(folder.string());
    ASSERT_TRUE(ui::scriptedUser().add(L"ok"));
    CBaseSectionDlg dialog;
    // OK does not end the dialog; the script runs out and cancels it.
    EXPECT_EQ(dialog.runModal(), ui::kIdCancel);
    // The inner loop was cut at its 1000 passes before the budget ran out.
    const std::vector<std::wstring> told{kSectionLoopCutMessage, kBudgetText};
    EXPECT_EQ(dialog.preview()->messages(), told);
    const auto boxes = os::message_box_record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, told[0] + L"\n" + told[1]);
    const auto runs = ui::dialogRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].picture.empty());
}

TEST_F(SectionDialogBudgetTest, ASoundTypeHasNoMessageAndOkEnds)
{
    // Another type than the hostile one runs as before.
    const std::wstring other = section_manager::baseSectionTypes.back();
    ASSERT_NE(other, type_);
    ASSERT_TRUE(ui::scriptedUser().add((L"choose 5002 " + other).c_str()));
    ASSERT_TRUE(ui::scriptedUser().add(L"ok"));
    CBaseSectionDlg dialog;
    EXPECT_EQ(dialog.runModal(), ui::kIdOk);
    EXPECT_TRUE(dialog.preview()->messages().empty());
    EXPECT_TRUE(os::message_box_record().empty());
}

}  // namespace
