#pragma once
// Message boxes. Nothing is shown: each call is recorded with its text, caption
// and style, and the answer comes from a responder (tests install one; by
// default the box answers with its default button).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "QbosApi.h"

namespace os {

// Style bits: one button set, optionally an icon and a default button.
enum MessageBoxStyle : unsigned {
  box_ok = 0x0,
  box_ok_cancel = 0x1,
  box_yes_no_cancel = 0x3,
  box_yes_no = 0x4,
  box_buttons_mask = 0xF,

  box_icon_error = 0x10,
  box_icon_question = 0x20,
  box_icon_warning = 0x30,
  box_icon_information = 0x40,
  box_icon_mask = 0xF0,

  box_default_button1 = 0x000,
  box_default_button2 = 0x100,
  box_default_button3 = 0x200,
  box_default_mask = 0xF00,
};

// Answer codes (the numbers callers compare against).
enum MessageBoxAnswer : int {
  answer_ok = 1,
  answer_cancel = 2,
  answer_yes = 6,
  answer_no = 7,
};

struct MessageBoxCall {
  const void* owner = nullptr;  // owner window, null for none
  std::wstring text;
  std::wstring caption;
  unsigned style = box_ok;
  int answer = 0;  // filled in once the responder answered
};

using MessageBoxResponder = std::function<int(const MessageBoxCall&)>;

// Shows (records) a message box and returns the responder's answer.
QBOS_API int message_box(const void* owner, std::wstring_view text, std::wstring_view caption,
                         unsigned style = box_ok);

// The answer of the default button of `style`.
QBOS_API int default_answer(unsigned style);

// Installs `responder`; an empty one restores the default-button answer.
QBOS_API void set_message_box_responder(MessageBoxResponder responder);

// Every box shown in this process since the last clear, oldest first.
QBOS_API std::vector<MessageBoxCall> message_box_record();
QBOS_API void clear_message_box_record();

}  // namespace os
