/*
 * Tests the message box function when no window is shown. A responder function decides the answer,
 * and without one the box's default button answers. Every call is appended to a shared record. The
 * fixture therefore clears that record before and after each test and resets the responder to
 * empty, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include "os/message_box.h"

namespace {

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override { os::clear_message_box_record(); }
  void TearDown() override {
    os::set_message_box_responder({});
    os::clear_message_box_record();
  }
};

TEST_F(MessageBox, DefaultResponderAnswersWithTheDefaultButton) {
  struct Case {
    unsigned style;
    int answer;
  };
  // The first button is the default unless box_default_button2 or box_default_button3 picks the
  // second or third of the style's buttons. For example, yes_no_cancel with button3 answers
  // cancel.
  const Case cases[] = {
      {os::box_ok | os::box_icon_error, os::answer_ok},
      {os::box_ok_cancel, os::answer_ok},
      {os::box_ok_cancel | os::box_default_button2, os::answer_cancel},
      {os::box_yes_no | os::box_icon_question, os::answer_yes},
      {os::box_yes_no | os::box_default_button2, os::answer_no},
      {os::box_yes_no_cancel | os::box_default_button2, os::answer_no},
      {os::box_yes_no_cancel | os::box_default_button3, os::answer_cancel},
  };
  for (const Case& c : cases) EXPECT_EQ(os::message_box(nullptr, L"t", L"c", c.style), c.answer);
  // The answer codes must keep these exact integer values.
  EXPECT_EQ(os::answer_ok, 1);
  EXPECT_EQ(os::answer_cancel, 2);
  EXPECT_EQ(os::answer_yes, 6);
  EXPECT_EQ(os::answer_no, 7);
}

TEST_F(MessageBox, ResponderAnswersAndEveryBoxIsRecorded) {
  std::vector<std::wstring> seen;
  os::set_message_box_responder([&](const os::MessageBoxCall& call) {
    seen.push_back(call.text);
    return call.caption == L"提示" ? os::answer_no : os::answer_cancel;
  });
  // Only the address of owner is recorded and compared, so any object serves as the owner.
  int owner = 0;
  EXPECT_EQ(os::message_box(&owner, L"删除吗?", L"提示", os::box_yes_no), os::answer_no);
  EXPECT_EQ(os::message_box(nullptr, L"信息错误", L"信息错误", os::box_ok_cancel),
            os::answer_cancel);
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"删除吗?", L"信息错误"}));

  auto record = os::message_box_record();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].owner, &owner);
  EXPECT_EQ(record[0].caption, L"提示");
  EXPECT_EQ(record[0].style, static_cast<unsigned>(os::box_yes_no));
  EXPECT_EQ(record[0].answer, os::answer_no);
  EXPECT_EQ(record[1].text, L"信息错误");

  // A responder that throws gets the default answer; the box is still recorded.
  os::set_message_box_responder([](const os::MessageBoxCall&) -> int { throw 1; });
  EXPECT_EQ(os::message_box(nullptr, L"x", L"y", os::box_yes_no), os::answer_yes);
  EXPECT_EQ(os::message_box_record().size(), 3u);

  os::clear_message_box_record();
  EXPECT_TRUE(os::message_box_record().empty());
}

}  // namespace
