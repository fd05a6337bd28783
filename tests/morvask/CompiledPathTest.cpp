// A text evaluated again with the same values runs compiled for them, its
// results come from per-thread kept blocks, and names are found through a
// hash index: each must give what a fresh evaluation gives, also after the
// values change in place, change kind, or a function leaves the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Morvask.h"

namespace {

// "<class> <toString>" (a real: its exact text) of the value of text, or "error".
std::string show(xExpression& e, const std::wstring& text) {
  try {
    xVariantPointer v = e.Eval(text);
    // A real exactly (inf and nan too), as it is held, not as a text shows it.
    const std::wstring s = v->IsKindOf("xReal") ? lexical_cast<std::wstring>(v->toDouble()) : v->toString();
    return std::string(v->_ClassName()) + " " + std::string(s.begin(), s.end());
  } catch (const xExpressionError&) {
    return "error";
  }
}

// Evaluates text enough times to reach its compiled form (the first time
// walks the tree, the second compiles, later ones run compiled); every
// reading must agree with the first.
std::string showRepeated(xExpression& e, const std::wstring& text) {
  const std::string first = show(e, text);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(show(e, text), first) << "evaluation " << i + 2;
    try {
      xVariantPointer v = e.Eval(text);
      const double number = e.EvalDouble(text);
      EXPECT_TRUE(number == v->toDouble() || (std::isnan(number) && std::isnan(v->toDouble())));
      EXPECT_EQ(e.EvalInt(text), v->toInt());
      EXPECT_EQ(e.EvalBool(text), v->toBool());
    } catch (const xExpressionError&) {
      EXPECT_THROW(e.EvalDouble(text), xExpressionError);
    }
  }
  return first;
}

// A numeric function (registered for the whole program, and under another
// name by a test that unregisters it).
class TwiceFunction : public xNumericFunction {
 public:
  explicit TwiceFunction(const wchar_t* name) : xNumericFunction(name) {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1 || stack.size() < 1) return;
    xVariantPointer x = stack.top();
    stack.pop(false);
    stack.push(new xReal(std::wstring(), 2 * x->toDouble()));
  }
  bool CallNumbers(const double* args, int argCount, double& result) const override {
    if (argCount != 1) return false;
    result = 2 * args[0];
    return true;
  }
};

FunctionAdd addTwice(new TwiceFunction(L"compiled_test_twice"));

// A two-argument numeric function that declines a negative first argument
// (its general entry then gives an xInt), as a toolbox function may leave
// inputs to Call.
class DifferenceFunction : public xNumericFunction {
 public:
  DifferenceFunction() : xNumericFunction(L"compiled_test_difference") {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 2 || stack.size() < 2) return;
    xVariantPointer b = stack.top();
    stack.pop(false);
    xVariantPointer a = stack.top();
    stack.pop(false);
    if (a->toDouble() < 0) stack.push(new xInt(std::wstring(), -1));
    else stack.push(new xReal(std::wstring(), a->toDouble() - b->toDouble()));
  }
  bool CallNumbers(const double* args, int argCount, double& result) const override {
    if (argCount != 2 || args[0] < 0) return false;
    result = args[0] - args[1];
    return true;
  }
};

FunctionAdd addDifference(new DifferenceFunction);

struct Case {
  const char* name;
  const wchar_t* text;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompiledCases : public ::testing::TestWithParam<Case> {};

// Results an integer operation leaves to reals (beyond int, inexact
// quotients, % 0), mixed kinds, short-circuit logic, constants on either side.
TEST_P(CompiledCases, AgreeWithTheFirstEvaluation) {
  xExpression e;
  e.AddVariant(new xInt(L"imax", 2147483647));
  e.AddVariant(new xInt(L"imin", -2147483647 - 1));
  e.AddVariant(new xInt(L"seven", 7));
  e.AddVariant(new xInt(L"two", 2));
  e.AddVariant(new xInt(L"zero", 0));
  e.AddVariant(new xReal(L"half", 0.5));
  e.AddVariant(new xReal(L"three", 3));
  e.AddVariant(new xBool(L"yes", true));
  e.AddVariant(new xBool(L"no", false));
  EXPECT_EQ(showRepeated(e, GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CompiledCases,
    ::testing::Values(Case{"SumBeyondInt", L"imax + seven", "xReal 2147483654"},
                      Case{"ProductBeyondInt", L"imax * two", "xReal 4294967294"},
                      Case{"NegatedIntMin", L"-imin", "xReal 2147483648"},
                      Case{"ExactQuotient", L"seven * two / two", "xInt 7"},
                      Case{"InexactQuotient", L"seven / two", "xReal 3.5"},
                      Case{"QuotientByZero", L"seven / zero", "xReal inf"},
                      // Real quotients by constants: powers of two are
                      // multiplied by their reciprocal, to the same double.
                      Case{"RealByPowerOfTwo", L"half / 4", "xReal 0.125"},
                      Case{"RealByNegativePowerOfTwo", L"(seven + half) / -0.25", "xReal -30"},
                      Case{"RealByThree", L"half / 3", "xReal 0.16666666666666666"},
                      Case{"RealByHugePowerOfTwo", L"half / 8.98846567431158e307",
                           "xReal 5.562684646268003e-309"},
                      Case{"RealByTinyPowerOfTwo", L"half / 4.9406564584124654e-324",
                           "xReal inf"},
                      Case{"IntegerByPowerOfTwo", L"seven / 2", "xReal 3.5"},
                      Case{"RemainderByZero", L"seven % zero", "xReal nan"},
                      Case{"NegativeRemainder", L"-seven % 3", "xInt -1"},
                      Case{"ConstantOnTheLeft", L"10 - seven", "xInt 3"},
                      Case{"RealConstantOnTheLeft", L"1.5 * seven + half", "xReal 11"},
                      Case{"BoolArithmetic", L"yes + yes", "xInt 2"},
                      Case{"BoolCompared", L"yes == 1", "xBool true"},
                      Case{"MixedCompare", L"seven > half * 14", "xBool false"},
                      Case{"ShortCircuitAnd", L"no and seven / zero > 1", "xBool false"},
                      Case{"ShortCircuitOr", L"half or imax + 1 > 0", "xBool true"},
                      Case{"NotOfReal", L"not half", "xBool false"},
                      Case{"NestedCalls",
                           L"compiled_test_twice(compiled_test_twice(seven) + 1) - two",
                           "xReal 28"},
                      Case{"CallOfTruth", L"compiled_test_twice(seven > two)", "xReal 2"},
                      // Arguments read where they lie (names, constants) or
                      // from operations; a declining call goes to Call.
                      Case{"CallOfNames", L"compiled_test_difference(seven, half)", "xReal 6.5"},
                      Case{"CallOfConstants", L"compiled_test_difference(2.5, 4)", "xReal -1.5"},
                      Case{"CallOfMixedArguments",
                           L"compiled_test_difference(seven * two, yes) / two", "xReal 6.5"},
                      Case{"DeclinedCall", L"compiled_test_difference(-seven, 1)", "xInt -1"},
                      Case{"DeclinedCallInSum", L"compiled_test_difference(-2.5, half) + 1",
                           "xInt 0"},
                      Case{"CallWithTooFewArguments", L"compiled_test_difference(seven)",
                           "error"},
                      Case{"CallWithTooManyArguments", L"compiled_test_difference(1, 2, 3)",
                           "error"},
                      // Operations on two real names, worked out by the
                      // operation that uses them.
                      Case{"PairsOfNames", L"half * three + three / half", "xReal 7.5"},
                      Case{"PairsSubtracted", L"(three - half) - (half - three)", "xReal 5"},
                      Case{"PairByAPairOfZero", L"three / (half - half)", "xReal inf"},
                      Case{"PairsCompared", L"half * half < three - three", "xBool false"},
                      Case{"PairBesideAnInteger", L"seven * half - half * three", "xReal 2"},
                      Case{"PairsAsArguments",
                           L"compiled_test_difference(half * three, three / half)", "xReal -4.5"},
                      Case{"UnknownName", L"seven + missing", "error"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CompiledPath, ValuesChangedInPlaceAreReadAtEachEvaluation) {
  xExpression e;
  e.AddVariant(new xReal(L"h", 10));
  e.AddVariant(new xInt(L"mode", 1));
  const std::wstring text = L"mode == 1 and h > 2 * 4";
  EXPECT_EQ(showRepeated(e, text), "xBool true");
  static_cast<xReal*>(e.Find(L"h"))->value = 3;
  EXPECT_EQ(show(e, text), "xBool false");
  static_cast<xReal*>(e.Find(L"h"))->value = 30;
  static_cast<xInt*>(e.Find(L"mode"))->value = 2;
  EXPECT_EQ(show(e, text), "xBool false");
  // A member call changes a value the compiled text reads.
  e.AddVariant(new xPoint(L"p", 1, 2, 0));
  e.AddVariant(new xReal(L"h", 0.25));
  EXPECT_EQ(showRepeated(e, L"h * 4"), "xReal 1");
  EXPECT_EQ(show(e, L"h = 8"), "xInt 8");
  EXPECT_EQ(show(e, L"h * 4"), "xInt 32");
  // Operations on two names' values under another operation.
  e.AddVariant(new xReal(L"b", 3));
  e.AddVariant(new xReal(L"h", 4));
  const std::wstring diagonal = L"b*b + h*h - b/h";
  EXPECT_EQ(showRepeated(e, diagonal), "xReal 24.25");
  static_cast<xReal*>(e.Find(L"b"))->value = 6;
  static_cast<xReal*>(e.Find(L"h"))->value = 8;
  EXPECT_EQ(show(e, diagonal), "xReal 99.25");
}

TEST(CompiledPath, AValueOfAnotherKindUnderTheSameNameIsSeen) {
  xExpression e;
  e.AddVariant(new xInt(L"n", 3));
  const std::wstring text = L"n * 2 + 1";
  EXPECT_EQ(showRepeated(e, text), "xInt 7");
  e.AddVariant(new xReal(L"n", 0.5));
  EXPECT_EQ(showRepeated(e, text), "xReal 2");
  e.AddVariant(new xString(L"n", L"ab"));
  EXPECT_EQ(showRepeated(e, text), "error");  // a text times a number
  e.AddVariant(new xString(L"n", L"4"));
  EXPECT_EQ(showRepeated(e, L"n + 1"), "xString 41");
  e.AddVariant(new xBool(L"n", true));
  EXPECT_EQ(showRepeated(e, text), "xInt 3");
  e.Clear();
  EXPECT_EQ(show(e, text), "error");
  e.AddVariant(new xInt(L"n", 5));
  EXPECT_EQ(show(e, text), "xInt 11");
}

TEST(CompiledPath, TheSameTextAlternatingBetweenExpressions) {
  xExpression a, b;
  a.AddVariant(new xInt(L"n", 2));
  b.AddVariant(new xReal(L"n", 0.5));
  b.AddVariant(new xReal(L"unused", 1));
  const std::wstring text = L"compiled_test_twice(n) + n";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(show(a, text), "xReal 6");
    EXPECT_EQ(show(b, text), "xReal 1.5");
  }
  xExpression copy = a;
  static_cast<xInt*>(a.Find(L"n"))->value = 10;
  EXPECT_EQ(show(copy, text), "xReal 6");
  EXPECT_EQ(show(a, text), "xReal 30");
}

TEST(CompiledPath, AFunctionThatLeftTheRegistryIsNotCalled) {
  // The call under an operation, as the whole text, on a name and on a constant.
  const struct {
    const wchar_t* text;
    const char* expected;
  } cases[] = {{L"compiled_test_gone(x) + 1", "xReal 4"},
               {L"compiled_test_gone(x)", "xReal 3"},
               {L"compiled_test_gone(2.5)", "xReal 5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expected));
    auto gone = std::make_unique<FunctionAdd>(new TwiceFunction(L"compiled_test_gone"));
    xExpression e;
    e.AddVariant(new xReal(L"x", 1.5));
    const std::wstring text = c.text;
    EXPECT_EQ(showRepeated(e, text), c.expected);
    gone.reset();  // unregisters and deletes the function
    EXPECT_THROW(xVariantPointer(e.Eval(text)), xExpressionError);
    EXPECT_THROW(e.EvalDouble(text), xExpressionError);
    gone = std::make_unique<FunctionAdd>(new TwiceFunction(L"compiled_test_gone"));
    EXPECT_EQ(showRepeated(e, text), c.expected);
  }
}

TEST(CompiledPath, ResultsAreNewValuesOfTheCaller) {
  xExpression e;
  e.AddVariant(new xReal(L"x", 2));
  e.AddVariant(new xInt(L"k", 4));
  const std::wstring text = L"x * 3";
  for (int i = 0; i < 3; ++i) delete e.Eval(text);
  xVariantPointer first = e.Eval(text);
  xVariantPointer second = e.Eval(text);
  ASSERT_NE(first.get(), second.get());
  ASSERT_TRUE(first->IsKindOf("xReal"));
  static_cast<xReal*>(first.get())->value = -1;
  first->SetName(L"changed");
  EXPECT_EQ(second->toDouble(), 6);
  EXPECT_EQ(second->GetName(), L"");
  EXPECT_EQ(e.Find(L"x")->toDouble(), 2);
  EXPECT_EQ(show(e, text), "xReal 6");
  // A result freed and a new one made: whatever block it takes, it is whole.
  first.reset();
  xVariantPointer third = e.Eval(L"k * 2");
  EXPECT_EQ(std::string(third->_ClassName()), "xInt");
  EXPECT_EQ(third->toInt(), 8);
  EXPECT_EQ(third->GetName(), L"");
  xVariantPointer named(new xReal(L"a name long enough to be kept on the heap", 1));
  EXPECT_EQ(named->GetName(), L"a name long enough to be kept on the heap");
}

TEST(CompiledPath, ValuesMadeOnOneThreadAreFreedOnAnother) {
  std::vector<xVariant*> made;
  double expected = 1;  // the last value below
  for (int i = 0; i < 1000; ++i) expected += 1 + i % 7;
  std::thread maker([&made] {
    xExpression e;
    e.AddVariant(new xReal(L"x", 1));
    for (int i = 0; i < 1000; ++i) made.push_back(e.Eval(L"x + " + std::to_wstring(i % 7)));
  });
  maker.join();  // the maker's kept blocks went back to the heap with it
  double sum = 0;
  std::thread freer([&made, &sum] {
    for (xVariant* v : made) {
      sum += v->toDouble();
      delete v;
    }
    xVariantPointer again(new xBool(std::wstring(), true));  // from a kept block
    sum += again->toDouble();
  });
  freer.join();
  EXPECT_EQ(sum, expected);
}

TEST(NameIndex, EveryNameIsFoundAmongMany) {
  xExpression e;
  const int count = 20000;
  for (int i = 0; i < count; ++i) e.AddVariant(new xInt(L"v" + std::to_wstring(i), i));
  // Names of every length, one differing only in its last character, the
  // empty name, characters beyond ASCII.
  e.AddVariant(new xInt(L"", -1));
  e.AddVariant(new xInt(L"截面高度", -2));
  e.AddVariant(new xInt(std::wstring(300, L'a'), -3));
  e.AddVariant(new xInt(std::wstring(299, L'a') + L"b", -4));
  for (int i = 0; i < count; i += 97) {
    xVariant* v = e.Find(L"v" + std::to_wstring(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->toInt(), i);
  }
  EXPECT_EQ(e.Find(L"v" + std::to_wstring(count)), nullptr);
  EXPECT_EQ(e.Find(L"v"), nullptr);
  EXPECT_EQ(e.Find(L"")->toInt(), -1);
  EXPECT_EQ(e.Find(L"截面高度")->toInt(), -2);
  EXPECT_EQ(e.Find(std::wstring(300, L'a'))->toInt(), -3);
  EXPECT_EQ(e.Find(std::wstring(299, L'a') + L"b")->toInt(), -4);
  EXPECT_EQ(e.Find(std::wstring(299, L'a')), nullptr);
  EXPECT_EQ(show(e, L"v19999 - v0 + 截面高度"), "xInt 19997");

  // Replacing keeps one value per name, the newest last in the order.
  e.AddVariant(new xReal(L"v5", 0.5));
  EXPECT_EQ(e.Variants().size(), static_cast<std::size_t>(count + 4));
  EXPECT_EQ(e.Variants().back()->GetName(), L"v5");
  EXPECT_EQ(e.Find(L"v5")->toDouble(), 0.5);

  // A copy indexes its own copies; an assignment replaces the whole index.
  xExpression copy = e;
  EXPECT_NE(copy.Find(L"v123"), e.Find(L"v123"));
  EXPECT_EQ(copy.Find(L"v123")->toInt(), 123);
  EXPECT_EQ(copy.Variants().size(), e.Variants().size());
  xExpression small;
  small.AddVariant(new xInt(L"only", 1));
  small = copy;
  EXPECT_EQ(small.Find(L"only"), nullptr);
  EXPECT_EQ(small.Find(L"截面高度")->toInt(), -2);
  copy = xExpression();
  EXPECT_EQ(copy.Find(L"v1"), nullptr);
  copy.AddVariant(new xInt(L"v1", 11));
  EXPECT_EQ(show(copy, L"v1"), "xInt 11");
}

}  // namespace
