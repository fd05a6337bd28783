// Reusing parsed expressions and looking variables up by name: results stay
// those of a fresh parse against the values of the moment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Morvask.h"

namespace {

// "<class> <toString>" (a real: its exact text) of the value of text.
std::string show(xExpression& e, const std::wstring& text) {
  xVariantPointer v = e.Eval(text);
  // A real exactly (inf and nan too), as it is held, not as a text shows it.
  const std::wstring s = v->IsKindOf("xReal") ? lexical_cast<std::wstring>(v->toDouble()) : v->toString();
  return std::string(v->_ClassName()) + " " + std::string(s.begin(), s.end());
}

// Evaluates, during its own call, as many distinct texts as it takes to push
// every earlier text out of the evaluator's store of parsed texts.
class FloodFunction : public xFunction {
 public:
  FloodFunction() : xFunction(L"reuse_test_flood") {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1) return;
    xVariantPointer x = stack.top();
    stack.pop(false);
    xExpression inner;
    double sum = 0;
    for (int i = 0; i < 3000; ++i) {
      xVariantPointer v = inner.Eval(std::to_wstring(i) + L" * 0 + 1");
      sum += v->toDouble();
    }
    stack.push(new xReal(std::wstring(), x->toDouble() + sum));
  }
};
FunctionAdd addFlood(new FloodFunction);

// Changes its argument in place and gives it back.
class BumpFunction : public xFunction {
 public:
  BumpFunction() : xFunction(L"reuse_test_bump") {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1) return;
    xVariant* x = stack.top();
    stack.pop(false);
    if (x->IsKindOf("xInt")) static_cast<xInt*>(x)->value += 1;
    stack.push(x);
  }
};
FunctionAdd addBump(new BumpFunction);

TEST(ExpressionReuse, TheSameTextSeesEachContextsValuesOfTheMoment) {
  xExpression a, b;
  a.AddVariant(new xInt(L"n", 2));
  b.AddVariant(new xReal(L"n", 0.5));
  const std::wstring text = L"n * 4 + 1";
  EXPECT_EQ(show(a, text), "xInt 9");
  a.AddVariant(new xInt(L"n", 3));  // replaces (deletes) the value just used
  EXPECT_EQ(show(a, text), "xInt 13");
  a.AddVariant(new xInt(L"n", 2));
  EXPECT_EQ(show(a, text), "xInt 9");
  EXPECT_EQ(show(b, text), "xReal 3");
  a.AddVariant(new xString(L"n", L"x"));
  EXPECT_THROW(a.Eval(text), xExpressionError);  // a text times a number
  EXPECT_EQ(show(b, text), "xReal 3");
  b.Clear();
  EXPECT_THROW(b.Eval(text), xExpressionError);  // unknown name
  xExpression c;
  c.AddVariant(new xInt(L"n", 1));
  EXPECT_EQ(show(c, text), "xInt 5");
  c = a;  // takes a's values: a text string n
  EXPECT_THROW(c.Eval(text), xExpressionError);
}

TEST(ExpressionReuse, LiteralsAreNotChangedByWhatIsDoneWithThem) {
  xExpression e;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(show(e, L"reuse_test_bump(5)"), "xInt 6");
    EXPECT_EQ(show(e, L"k = 5"), "xInt 5");
    EXPECT_EQ(show(e, L"reuse_test_bump(k) + k"), "xInt 11");
    static_cast<xInt*>(e.Find(L"k"))->value = 7;  // a variable changed in place is seen
    EXPECT_EQ(show(e, L"k + 0"), "xInt 7");
  }
}

TEST(ExpressionReuse, ANewExpressionWhereAnOldOneWasSeesItsOwnValues) {
  for (int i = 0; i < 50; ++i) {
    auto e = std::make_unique<xExpression>();
    e->AddVariant(new xInt(L"n", i));
    ASSERT_EQ(show(*e, L"n * 2"), "xInt " + std::to_string(2 * i));
  }
}

TEST(ExpressionReuse, AFaultyTextFailsAlikeEveryTime) {
  xExpression e;
  for (const wchar_t* text : {L"1 +", L"(2", L"a = = 3", L"'open"}) {
    std::string first, again;
    std::size_t position = 0;
    try {
      e.Eval(text);
      ADD_FAILURE() << "no error";
    } catch (const xExpressionError& error) {
      first = error.what();
      position = error.position();
    }
    try {
      e.Eval(text);
      ADD_FAILURE() << "no error";
    } catch (const xExpressionError& error) {
      again = error.what();
      EXPECT_EQ(error.position(), position);
    }
    EXPECT_EQ(first, again);
    EXPECT_FALSE(first.empty());
  }
}

TEST(ExpressionReuse, ATextChangedInPlaceIsReadAfresh) {
  xExpression e;
  e.AddVariant(new xInt(L"a", 3));
  e.AddVariant(new xInt(L"b", 5));
  // The same string object, buffer and length each time; only its characters
  // change.
  std::wstring text = L"a + 1";
  text.reserve(64);
  const wchar_t* buffer = text.data();
  const struct {
    const wchar_t* text;
    const char* shown;
  } cases[] = {{L"a + 1", "xInt 4"}, {L"b + 1", "xInt 6"}, {L"a * 1", "xInt 3"},
               {L"a + 1", "xInt 4"}, {L"a + 2", "xInt 5"}, {L"'x'+1", "xString x1"},
               // other lengths in the same buffer, and back
               {L"a + 10", "xInt 13"}, {L"b", "xInt 5"}, {L"a + 1", "xInt 4"}};
  for (const auto& c : cases) {
    text.replace(0, text.size(), c.text);
    ASSERT_EQ(text.data(), buffer);
    EXPECT_EQ(show(e, text), c.shown) << c.shown;
    EXPECT_EQ(e.EvalInt(text), std::atoi(c.shown + 5)) << c.shown;
  }
}

TEST(ExpressionReuse, ManyMoreTextsThanKeptStillEvaluateRight) {
  xExpression e;
  e.AddVariant(new xInt(L"k", 10));
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(show(e, L"k + " + std::to_wstring(i)), "xInt " + std::to_string(10 + i));
}

TEST(ExpressionReuse, ANestedEvaluationThatEvictsTheOuterTextLeavesItWhole) {
  xExpression e;
  e.AddVariant(new xInt(L"a", 1));
  // The outer text is parsed and kept before the call floods the store.
  EXPECT_EQ(show(e, L"a + reuse_test_flood(a) * 2 + a"), "xReal 6004");
  EXPECT_EQ(show(e, L"a + reuse_test_flood(a) * 2 + a"), "xReal 6004");
}

TEST(ExpressionReuse, ThreadsEvaluateTheSameTextsWithTheirOwnValues) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &wrong] {
      xExpression e;
      e.AddVariant(new xInt(L"t", t));
      for (int i = 0; i < 3000; ++i) {
        xVariantPointer v = e.Eval(L"t * 1000 + " + std::to_wstring(i % 700));
        if (v->toInt() != t * 1000 + i % 700) ++wrong[static_cast<size_t>(t)];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Evaluates in its destructor, when its thread ends.
struct EvaluatesAtThreadEnd {
  std::string* out = nullptr;
  ~EvaluatesAtThreadEnd() {
    if (out == nullptr) return;
    xExpression e;
    e.AddVariant(new xInt(L"n", 4));
    *out = show(e, L"n * 2 + 1");
  }
};

TEST(ExpressionReuse, AnEvaluationAfterTheThreadsStoreIsGoneStillWorks) {
  std::string result;
  std::thread([&result] {
    // Made before the thread's first evaluation, so ended after its store.
    thread_local EvaluatesAtThreadEnd late;
    late.out = &result;
    xExpression e;
    e.AddVariant(new xInt(L"n", 1));
    EXPECT_EQ(show(e, L"n * 2 + 1"), "xInt 3");
  }).join();
  EXPECT_EQ(result, "xInt 9");
}

TEST(VariableLookup, ReplacingKeepsOneValuePerNameInAddingOrder) {
  xExpression e;
  for (int i = 0; i < 500; ++i) e.AddVariant(new xInt(L"v" + std::to_wstring(i), i));
  xVariant* v7 = e.Find(L"v7");
  ASSERT_NE(v7, nullptr);
  e.AddVariant(v7);  // the same value again: nothing changes
  e.AddVariant(new xReal(L"v3", 0.5));
  EXPECT_EQ(show(e, L"v3 + v499"), "xReal 499.5");
  ASSERT_EQ(e.Variants().size(), 500u);
  EXPECT_EQ(e.Variants().back()->GetName(), L"v3");
  EXPECT_EQ(e.Variants()[3]->GetName(), L"v4");
  EXPECT_EQ(e.Find(L"v7"), v7);

  // Assignments add and replace alike.
  EXPECT_EQ(show(e, L"w = v7 * 2"), "xInt 14");
  EXPECT_EQ(show(e, L"w = w + 1"), "xInt 15");
  EXPECT_EQ(e.Variants().back()->GetName(), L"w");
  EXPECT_EQ(e.Variants().size(), 501u);

  // A copy finds its own values; clearing forgets every name.
  xExpression copy = e;
  ASSERT_NE(copy.Find(L"w"), nullptr);
  EXPECT_NE(copy.Find(L"w"), e.Find(L"w"));
  e.Clear();
  EXPECT_EQ(e.Find(L"w"), nullptr);
  EXPECT_EQ(show(copy, L"w"), "xInt 15");
  xExpression assigned;
  assigned.AddVariant(new xInt(L"old", 1));
  assigned = copy;
  EXPECT_EQ(assigned.Find(L"old"), nullptr);
  EXPECT_EQ(show(assigned, L"v3"), "xReal 0.5");
}

}  // namespace
