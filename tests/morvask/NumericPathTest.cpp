// Arithmetic, comparisons and logic over plain numbers take a shorter way in
// the evaluator than over other values. Random expressions are evaluated once
// with variables of the plain classes and once with look-alike subclasses
// (same class names, so the value operations treat them alike) that force the
// general way: kind, value and errors must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "Morvask.h"

namespace {

// Subclasses keep the base's class name: only the exact-type check differs.
class LookAlikeInt : public xInt {
 public:
  using xInt::xInt;
  xVariant* Clone() const override { return new LookAlikeInt(*this); }
};
class LookAlikeReal : public xReal {
 public:
  using xReal::xReal;
  xVariant* Clone() const override { return new LookAlikeReal(*this); }
};
class LookAlikeBool : public xBool {
 public:
  using xBool::xBool;
  xVariant* Clone() const override { return new LookAlikeBool(*this); }
};

struct Variable {
  const wchar_t* name;
  char kind;  // 'i', 'r', 'b'
  double value;
};

const Variable kVariables[] = {
    {L"i0", 'i', 0},          {L"i1", 'i', 7},        {L"i2", 'i', -3},
    {L"imax", 'i', 2147483647}, {L"imin", 'i', -2147483648.0}, {L"r0", 'r', 0},
    {L"r1", 'r', 2.5},        {L"r2", 'r', -0.75},    {L"rbig", 'r', 3e9},
    {L"rneg0", 'r', -0.0},    {L"bt", 'b', 1},        {L"bf", 'b', 0}};

void fill(xExpression& e, bool lookAlike) {
  for (const Variable& v : kVariables) {
    xVariant* value = nullptr;
    if (v.kind == 'i')
      value = lookAlike ? new LookAlikeInt(v.name, static_cast<int>(v.value))
                        : new xInt(v.name, static_cast<int>(v.value));
    else if (v.kind == 'r')
      value = lookAlike ? new LookAlikeReal(v.name, v.value) : new xReal(v.name, v.value);
    else
      value = lookAlike ? new LookAlikeBool(v.name, v.value != 0) : new xBool(v.name, v.value != 0);
    e.AddVariant(value);
  }
}

class RandomExpression {
 public:
  explicit RandomExpression(unsigned seed) : rng_(seed) {}

  std::wstring make(int depth) {
    int pick = std::uniform_int_distribution<int>(0, depth <= 0 ? 2 : 9)(rng_);
    switch (pick) {
      case 0: return literal();
      case 1:
      case 2: return name();
      case 3: return L"-" + make(depth - 1);
      case 4: return L"not " + make(depth - 1);
      default: {
        static const wchar_t* ops[] = {L"+",  L"-",  L"*", L"/",  L"%",   L"<",  L"<=",
                                       L">",  L">=", L"==", L"!=", L"and", L"or", L"<>"};
        const wchar_t* op = ops[std::uniform_int_distribution<int>(0, 13)(rng_)];
        return L"(" + make(depth - 1) + L" " + op + L" " + make(depth - 1) + L")";
      }
    }
  }

 private:
  std::wstring literal() {
    static const wchar_t* literals[] = {L"0",    L"1",          L"2",    L"-5",        L"3.0",
                                        L"0.5",  L"2147483647", L"1e300", L"2147483648", L"true",
                                        L"false", L"0.0",       L"7",    L"1000000"};
    return literals[std::uniform_int_distribution<int>(0, 13)(rng_)];
  }
  std::wstring name() {
    if (std::uniform_int_distribution<int>(0, 30)(rng_) == 0) return L"missing";
    return kVariables[std::uniform_int_distribution<int>(0, 11)(rng_)].name;
  }
  std::mt19937 rng_;
};

// Class name, value (exact bits for reals), or the error text and position.
std::string outcome(xExpression& e, const std::wstring& text) {
  try {
    xVariantPointer v = e.Eval(text);
    std::string kind = v->_ClassName();
    if (kind == "xReal") {
      double d = v->toDouble();
      if (std::isnan(d)) return kind + " nan";
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return kind + " " + std::to_string(bits);
    }
    std::wstring s = v->toString();
    return kind + " " + std::string(s.begin(), s.end());
  } catch (const xExpressionError& error) {
    return std::string("error ") + error.what() + " @" + std::to_string(error.position());
  }
}

class NumericPath : public ::testing::TestWithParam<int> {};

TEST_P(NumericPath, SameAsTheGeneralWay) {
  xExpression plain, lookAlike;
  fill(plain, false);
  fill(lookAlike, true);
  RandomExpression make(static_cast<unsigned>(GetParam()));
  for (int i = 0; i < 400; ++i) {
    std::wstring text = make.make(GetParam());
    std::string expected = outcome(lookAlike, text);
    ASSERT_EQ(outcome(plain, text), expected) << std::string(text.begin(), text.end());
    ASSERT_EQ(outcome(plain, text), expected) << "again: " << std::string(text.begin(), text.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, NumericPath, ::testing::Values(1, 2, 3, 4, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Depth" + std::to_string(info.param);
                         });

}  // namespace
