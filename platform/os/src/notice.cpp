#include "os/notice.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace os {

namespace {

struct State {
  std::mutex mutex;
  std::set<std::string, std::less<>> said;
  std::vector<std::string> record;
};

State& state() {
  static State* s = new State;  // lives to the very end: stores say things at exit
  return *s;
}

}  // namespace

bool notice(std::string_view text) {
  try {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.said.emplace(text).second) return false;
    s.record.emplace_back(text);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    return true;
  } catch (...) {
    // out of memory: the notice is lost, the store's work is not
    return false;
  }
}

std::vector<std::string> notice_record() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.record;
}

void clear_notice_record() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.record.clear();
}

}  // namespace os
