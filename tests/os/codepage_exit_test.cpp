// Text conversion stays sound while a thread or the process ends: libraries
// convert texts in their static and thread-local destructors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "os/codepage.h"

namespace {

const std::wstring kText = L"\u94a2\u7ed3\u6784 45\u00b0 \u03a620";  // 钢结构 45° Φ20

struct Direction {
  const char* name;
  bool (*roundTrips)();
};

const Direction kDirections[] = {
    {"Gbk", [] { return os::from_gbk(os::to_gbk(kText)) == kText; }},
    {"Utf8", [] { return os::from_utf8(os::to_utf8(kText)) == kText; }},
    {"Utf16", [] { return os::from_utf16(os::to_utf16(kText)) == kText; }},
};

bool allRoundTrip() {
  for (const Direction& d : kDirections)
    if (!d.roundTrips()) return false;
  return true;
}

class CodepageAtExitTest : public ::testing::TestWithParam<Direction> {};

// A handler run by exit(), after the main thread's thread-local objects are
// gone, converts as a library's static destructor would.
void convertAtExit() { std::_Exit(allRoundTrip() ? 0 : 3); }

TEST_P(CodepageAtExitTest, ConvertsAfterThreadLocalsAreGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Warm the converters up first, as a running host would have.
        for (int i = 0; i < 3; ++i) (void)GetParam().roundTrips();
        std::atexit(convertAtExit);
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A thread-local object made before the first conversion of its thread is
// destroyed after the converters; its destructor still converts.
struct LateConverter {
  bool (*roundTrips)() = nullptr;
  bool* result = nullptr;
  ~LateConverter() {
    if (roundTrips && result) *result = roundTrips() && roundTrips();
  }
};

TEST_P(CodepageAtExitTest, ConvertsInThreadLocalDestructors) {
  bool result = false;
  std::thread t([&] {
    thread_local LateConverter late;
    late.roundTrips = GetParam().roundTrips;
    late.result = &result;
    (void)GetParam().roundTrips();
  });
  t.join();
  EXPECT_TRUE(result);
}

INSTANTIATE_TEST_SUITE_P(Directions, CodepageAtExitTest, ::testing::ValuesIn(kDirections),
                         [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
