// Arithmetic, comparisons, logic and numeric functions over plain numbers take
// a shorter way in the evaluator than over other values. Random expressions
// are evaluated once with variables of the plain classes and numeric
// functions, and once with look-alike subclasses (same class names, so the
// value operations treat them alike) and functions with only the general
// entry, which force the general way: kind, value and errors must agree, and
// so must the number, integer and truth readings of each result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwctype>
#include <functional>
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

// Two functions with a numeric entry, and twins with the general entry only.
// root(x): the square root, but a text for a negative x (the numeric entry
// leaves those to the general one). hyp(x, y): the hypotenuse; both fail on
// a wrong number of arguments.
void rootCall(xStack& stack, int argCount) {
  if (argCount != 1 || stack.size() < 1) return;
  xVariantPointer x = stack.top();
  stack.pop(false);
  double v = x->toDouble();
  if (v < 0) stack.push(new xString(std::wstring(), L"negative"));
  else stack.push(new xReal(std::wstring(), std::sqrt(v)));
}
void hypCall(xStack& stack, int argCount) {
  if (argCount != 2 || stack.size() < 2) return;
  xVariantPointer y = stack.top();
  stack.pop(false);
  xVariantPointer x = stack.top();
  stack.pop(false);
  stack.push(new xReal(std::wstring(), std::hypot(x->toDouble(), y->toDouble())));
}

class NumericRoot : public xNumericFunction {
 public:
  NumericRoot() : xNumericFunction(L"numeric_test_root") {}
  void Call(xStack& stack, int argCount) override { rootCall(stack, argCount); }
  bool CallNumbers(const double* args, int argCount, double& result) const override {
    if (argCount != 1 || args[0] < 0) return false;
    result = std::sqrt(args[0]);
    return true;
  }
};
class NumericHyp : public xNumericFunction {
 public:
  NumericHyp() : xNumericFunction(L"numeric_test_hyp") {}
  void Call(xStack& stack, int argCount) override { hypCall(stack, argCount); }
  bool CallNumbers(const double* args, int argCount, double& result) const override {
    if (argCount != 2) return false;
    result = std::hypot(args[0], args[1]);
    return true;
  }
};
class GeneralRoot : public xFunction {
 public:
  GeneralRoot() : xFunction(L"general_test_root") {}
  void Call(xStack& stack, int argCount) override { rootCall(stack, argCount); }
};
class GeneralHyp : public xFunction {
 public:
  GeneralHyp() : xFunction(L"general_test_hyp") {}
  void Call(xStack& stack, int argCount) override { hypCall(stack, argCount); }
};
FunctionAdd addNumericRoot(new NumericRoot);
FunctionAdd addNumericHyp(new NumericHyp);
FunctionAdd addGeneralRoot(new GeneralRoot);
FunctionAdd addGeneralHyp(new GeneralHyp);

// Texts are made with "@" where a function name prefix goes.
std::wstring withFunctions(const std::wstring& text, const wchar_t* prefix) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'@') out += prefix;
    else out += c;
  }
  return out;
}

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
      case 5: {
        // A call, now and then with a wrong number of arguments.
        int wrong = std::uniform_int_distribution<int>(0, 12)(rng_);
        if (std::uniform_int_distribution<int>(0, 1)(rng_) == 0)
          return wrong == 0 ? L"@root()" : L"@root(" + make(depth - 1) + L")";
        return wrong == 0 ? L"@hyp(" + make(depth - 1) + L")"
                          : L"@hyp(" + make(depth - 1) + L", " + make(depth - 1) + L")";
      }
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

std::string bitsOf(double d) {
  if (std::isnan(d)) return "nan";
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return std::to_string(bits);
}

// What reading does (a text when it raises xExpressionError).
std::string attempt(const std::function<std::string()>& reading) {
  try {
    return reading();
  } catch (const xExpressionError& error) {
    return std::string("error ") + error.what() + " @" + std::to_string(error.position());
  }
}

// Class name, value (exact bits for reals), or the error text and position;
// then the number, integer and truth readings the value gives, and those
// that EvalDouble, EvalInt and EvalBool give.
std::string outcome(xExpression& e, const std::wstring& text) {
  std::string value = attempt([&] {
    xVariantPointer v = e.Eval(text);
    std::string kind = v->_ClassName();
    if (kind == "xReal") return kind + " " + bitsOf(v->toDouble());
    std::wstring s = v->toString();
    return kind + " " + std::string(s.begin(), s.end()) + " / " + bitsOf(v->toDouble()) + " " +
           std::to_string(v->toInt()) + " " + std::to_string(v->toBool());
  });
  std::string readings = attempt([&] {
    xVariantPointer v = e.Eval(text);
    return bitsOf(v->toDouble()) + " " + std::to_string(v->toInt()) + " " +
           std::to_string(v->toBool());
  });
  std::string direct = attempt([&] { return bitsOf(e.EvalDouble(text)); }) + " " +
                       attempt([&] { return std::to_string(e.EvalInt(text)); }) + " " +
                       attempt([&] { return std::to_string(e.EvalBool(text)); });
  if (readings.compare(0, 6, "error ") == 0)
    readings = readings + " " + readings + " " + readings;  // each reading raises it
  return value + " | " + readings + " | " + direct;
}

class NumericPath : public ::testing::TestWithParam<int> {};

TEST_P(NumericPath, SameAsTheGeneralWay) {
  xExpression plain, lookAlike;
  fill(plain, false);
  fill(lookAlike, true);
  RandomExpression make(static_cast<unsigned>(GetParam()));
  for (int i = 0; i < 400; ++i) {
    const std::wstring made = make.make(GetParam());
    const std::wstring text = withFunctions(made, L"numeric_test_");
    const std::wstring general = withFunctions(made, L"general_test_");
    // Error messages quote the text: name the functions alike (same length).
    std::string expected = outcome(lookAlike, general);
    for (std::size_t at; (at = expected.find("general_test_")) != std::string::npos;)
      expected.replace(at, 13, "numeric_test_");
    ASSERT_EQ(outcome(plain, text), expected) << std::string(text.begin(), text.end());
    ASSERT_EQ(outcome(plain, text), expected) << "again: " << std::string(text.begin(), text.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, NumericPath, ::testing::Values(1, 2, 3, 4, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Depth" + std::to_string(info.param);
                         });

}  // namespace

// The readings agree with the value's own conversions for values that are not
// plain numbers too (texts, points, arrays, the empty value) and for errors.
class Readings : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(Readings, AreThoseOfTheValue) {
  xExpression e;
  fill(e, false);
  e.AddVariant(new xPoint(L"p", 3, 4, 0));
  e.AddVariant(new xString(L"s", L"12.75"));
  auto* items = new xArray(L"list");
  items->items.emplace_back(new xReal(std::wstring(), 2.5));
  e.AddVariant(items);
  const std::wstring text = GetParam();
  std::string readings = attempt([&] {
    xVariantPointer v = e.Eval(text);
    return bitsOf(v->toDouble()) + " " + std::to_string(v->toInt()) + " " +
           std::to_string(v->toBool());
  });
  std::string direct = attempt([&] { return bitsOf(e.EvalDouble(text)); }) + " " +
                       attempt([&] { return std::to_string(e.EvalInt(text)); }) + " " +
                       attempt([&] { return std::to_string(e.EvalBool(text)); });
  if (readings.compare(0, 6, "error ") == 0) readings = readings + " " + readings + " " + readings;
  EXPECT_EQ(direct, readings);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Readings,
    ::testing::Values(L"", L"  ", L"p", L"s", L"s + 1", L"list", L"list.get(0)", L"p.x * r1",
                      L"rbig", L"-rbig", L"0/0.0", L"r1 > 2", L"i1", L"bt", L"x = r2",
                      L"missing", L"1 +", L"sqrt_unknown(2)", L"numeric_test_root(-4)",
                      L"numeric_test_root(i1)", L"numeric_test_hyp(1)", L"'3.5'", L"true",
                      L"2.75", L"r1"),
    [](const ::testing::TestParamInfo<const wchar_t*>& info) {
      // The text with letters and digits kept, the rest as '_'.
      std::string name = "T" + std::to_string(info.index) + "_";
      for (const wchar_t* c = info.param; *c != L'\0'; ++c)
        name += std::iswalnum(static_cast<wint_t>(*c)) != 0 && *c < 0x80 ? static_cast<char>(*c) : '_';
      return name;
    });

// A text too long to keep is parsed for its evaluation alone: a literal it
// gives is read before that parse goes.
TEST(LongTextReadings, AreTakenBeforeItsParseGoes) {
  xExpression e;
  for (const wchar_t* literal : {L"'7.25'", L"7.25", L"true"}) {
    const std::wstring text = std::wstring(20000, L' ') + literal;
    xVariantPointer v = e.Eval(text);
    EXPECT_EQ(e.EvalDouble(text), v->toDouble());
    EXPECT_EQ(e.EvalInt(text), v->toInt());
    EXPECT_EQ(e.EvalBool(text), v->toBool());
  }
}
