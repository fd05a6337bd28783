// Bounds on script values: one text, one list, all texts and lists together.
// An operation past one raises xValueLimitError (with the expression and the
// place, as any evaluation error) before it takes the memory; the bytes of a
// value are counted while it lives.
#include <gtest/gtest.h>

#include <string>

#include "Morvask.h"

namespace {

class ValueLimits : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = value_limits::maxValueBytes(); }
  void TearDown() override { value_limits::setMaxValueBytes(saved_); }
  std::size_t saved_ = 0;
};

TEST_F(ValueLimits, ATextPastItsLengthIsRefusedWithThePlace) {
  xExpression e;
  e.AddVariant(new xString(L"s", std::wstring(value_limits::kMaxTextLength / 2, L'a')));
  xVariantPointer whole(e.Eval(L"s + s"));
  EXPECT_EQ(whole->toString().size(), value_limits::kMaxTextLength) << "up to the bound is allowed";
  e.AddVariant(new xString(L"t", whole->toString()));
  try {
    xVariantPointer past(e.Eval(L"'' + t + 'b'"));
    FAIL() << "no error";
  } catch (const xValueLimitError& error) {
    EXPECT_EQ(error.message(), L"text longer than 1048576 characters");
    EXPECT_EQ(error.expression(), L"'' + t + 'b'");
    EXPECT_EQ(error.position(), 7u) << "the second +";
  }
  EXPECT_THROW(xString(L"x", std::wstring(value_limits::kMaxTextLength + 1, L'c')), xValueLimitError);
}

TEST_F(ValueLimits, AListPastItsLengthIsRefused) {
  xExpression e;
  e.AddVariant(new xArray(L"a"));
  auto* a = static_cast<xArray*>(e.Find(L"a"));
  for (std::size_t i = 0; i < value_limits::kMaxListLength; ++i) a->items.emplace_back(new xInt(L"", 1));
  EXPECT_THROW(xVariantPointer(e.Eval(L"a.add(2)")), xValueLimitError);
  EXPECT_EQ(a->items.size(), value_limits::kMaxListLength);
  // Its text is bounded like any text.
  a->items.clear();
  for (int i = 0; i < 3; ++i)
    a->items.emplace_back(new xString(L"", std::wstring(value_limits::kMaxTextLength / 2, L'x')));
  EXPECT_THROW(xVariantPointer(e.Eval(L"a + ''")), xValueLimitError);
}

// Texts and lists count their bytes while they live (copies included) and
// give them back when they go; past the bound on all of them a new one is
// refused, and one that goes makes room again.
TEST_F(ValueLimits, AllValuesTogetherAreBounded) {
  const std::size_t base = value_limits::valueBytes();
  const std::size_t text = 1000 * sizeof(wchar_t);
  {
    xString one(L"one", std::wstring(1000, L'a'));
    EXPECT_EQ(value_limits::valueBytes(), base + text);
    xString copy(one);
    EXPECT_EQ(value_limits::valueBytes(), base + 2 * text);
    copy = xString(L"", std::wstring(10, L'b'));
    EXPECT_EQ(value_limits::valueBytes(), base + text + 10 * sizeof(wchar_t));
    xExpression e;
    e.AddVariant(new xArray(L"a"));
    xVariantPointer added(e.Eval(L"a.add(1)"));
    EXPECT_EQ(value_limits::valueBytes(), base + text + 10 * sizeof(wchar_t) + value_limits::kListElementBytes);
    value_limits::setMaxValueBytes(value_limits::valueBytes() + text);
    xVariantPointer fits(new xString(L"", std::wstring(1000, L'c')));
    EXPECT_THROW(xString(L"", L"d"), xValueLimitError);
    try {
      xVariantPointer refused(e.Eval(L"a.add(2)"));
      FAIL() << "no error";
    } catch (const xValueLimitError& error) {
      EXPECT_EQ(error.expression(), L"a.add(2)");
    }
    fits = nullptr;
    EXPECT_NO_THROW(xString(L"", L"d")) << "room again";
  }
  EXPECT_EQ(value_limits::valueBytes(), base);
}

}  // namespace
