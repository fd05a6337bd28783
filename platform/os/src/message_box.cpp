/*
 * Answers message boxes without showing one: each call is put to the responder set through
 * set_message_box_responder, or, when none is set or it throws, given the answer of the style's
 * default button. Every answered call is appended to a record, with its answer, which can be
 * copied or cleared. One mutex guards the responder and the record.
 */
#include "os/message_box.h"

#include <mutex>

namespace os {

namespace {

struct State {
  std::mutex mutex;
  MessageBoxResponder responder;
  std::vector<MessageBoxCall> record;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

// The default-button field picks among the style's buttons, e.g. yes/no/cancel with field 2 gives
// answer_cancel; any other button set gives answer_ok.
int default_answer(unsigned style) {
  unsigned button = (style & box_default_mask) >> 8;  // 0, 1 or 2
  switch (style & box_buttons_mask) {
    case box_ok_cancel:
      return button == 1 ? answer_cancel : answer_ok;
    case box_yes_no:
      return button == 1 ? answer_no : answer_yes;
    case box_yes_no_cancel:
      return button == 1 ? answer_no : button == 2 ? answer_cancel : answer_yes;
    default:
      return answer_ok;
  }
}

int message_box(const void* owner, std::wstring_view text, std::wstring_view caption,
                unsigned style) {
  try {
    MessageBoxCall call;
    call.owner = owner;
    call.text = text;
    call.caption = caption;
    call.style = style;
    MessageBoxResponder responder;
    {
      std::lock_guard lock(state().mutex);
      // Copied under the lock, so a responder set meanwhile does not change this call.
      responder = state().responder;
    }
    // The responder runs without the lock, so it may itself show a box or
    // read the record.
    int answer = default_answer(style);
    if (responder) {
      try {
        answer = responder(call);
      } catch (...) {
        answer = default_answer(style);
      }
    }
    call.answer = answer;
    std::lock_guard lock(state().mutex);
    state().record.push_back(std::move(call));
    return answer;
  } catch (...) {
    // A failure here, such as allocation while copying the texts, leaves the call unrecorded.
    return default_answer(style);
  }
}

void set_message_box_responder(MessageBoxResponder responder) {
  std::lock_guard lock(state().mutex);
  state().responder = std::move(responder);
}

std::vector<MessageBoxCall> message_box_record() {
  try {
    std::lock_guard lock(state().mutex);
    // A copy, so callers read it without holding the lock.
    return state().record;
  } catch (...) {
    return {};
  }
}

void clear_message_box_record() {
  std::lock_guard lock(state().mutex);
  state().record.clear();
}

}  // namespace os
