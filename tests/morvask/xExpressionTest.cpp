// The expression evaluator: every expression form with its result kind,
// member access, values of other libraries, function registration, errors.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <cwchar>
#include <random>
#include <stdexcept>
#include <string>

#include "Morvask.h"
#include "os/codepage.h"

namespace {

// ---- functions registered by this program ------------------------------------

// Takes one argument with the protocol of the toolbox's functions.
xVariantPointer takeArgument(xStack& stack) {
  // Takes ownership before popping: pop(false) only drops the stack's hold, so the returned
  // pointer owns the value; the plain pop() would delete it and leave this pointer dangling.
  xVariantPointer value = stack.top();
  stack.pop(false);
  return value;
}

class SinFunction : public xFunction {
 public:
  SinFunction() : xFunction(L"sin") {}
  void Call(xStack& stack, int argCount) override {
    // Returning without a push is how a function reports misuse: the evaluator then raises "gave
    // no result", as "sin()" and "sin(1,2)" expect.
    if (stack.size() < argCount || argCount != 1) return;  // no result
    xVariantPointer x = takeArgument(stack);
    stack.push(new xReal(std::wstring(), std::sin(x->toDouble())));
  }
};

class PointFunction : public xFunction {
 public:
  PointFunction() : xFunction(L"Point") {}
  void Call(xStack& stack, int argCount) override {
    if (stack.size() < argCount || argCount != 2) return;
    // Arguments lie on the stack in call order, so the last one is on top: for Point(3,4), 4 is
    // popped first as y and 3 second as x.
    xVariantPointer y = takeArgument(stack);
    xVariantPointer x = takeArgument(stack);
    stack.push(new xPoint(std::wstring(), x->toDouble(), y->toDouble(), 0));
  }
};

class MaxFunction : public xFunction {
 public:
  MaxFunction() : xFunction(L"max") {}
  void Call(xStack& stack, int) override {
    // The argument count is ignored; only the two topmost values are used. For max(b, max(t, 30))
    // the inner call leaves 30, then 10 and 30 are compared and 30 is pushed.
    if (stack.size() < 2) return;
    xVariantPointer b = takeArgument(stack);
    xVariantPointer a = takeArgument(stack);
    // On equal values b is not below a, so b's value is pushed; both give the same number either
    // way.
    stack.push(new xReal(std::wstring(), b->toDouble() < a->toDouble() ? a->toDouble() : b->toDouble()));
  }
};

// Uses only the topmost value: more arguments leave the others on the stack.
class LastArgumentFunction : public xFunction {
 public:
  LastArgumentFunction() : xFunction(L"Modul") {}
  void Call(xStack& stack, int) override {
    // For Modul(1, 2, 3) only 3 is taken and pushed back as a real; 1 and 2 stay below it, and the
    // evaluator still yields xReal 3.
    if (stack.size() < 1) return;
    xVariantPointer v = takeArgument(stack);
    stack.push(new xReal(std::wstring(), v->toDouble()));
  }
};

class ConstantFunction : public xFunction {
 public:
  ConstantFunction(const std::wstring& name, const std::wstring& text)
      : xFunction(name), m_text(text) {}
  void Call(xStack& stack, int argCount) override {
    // Each argument is popped with the deleting pop, since none is used; dup() has none and just
    // pushes its text.
    for (int i = 0; i < argCount; ++i) stack.pop();
    stack.push(new xString(std::wstring(), m_text));
  }

 private:
  std::wstring m_text;
};

class NoResultFunction : public xFunction {
 public:
  NoResultFunction() : xFunction(L"noresult") {}
  // Pushes nothing at all, so every call raises "gave no result".
  void Call(xStack&, int) override {}
};

class ThrowingFunction : public xFunction {
 public:
  ThrowingFunction() : xFunction(L"thrower") {}
  // The evaluator hands this on as an xExpressionError whose message contains "broken function",
  // as the error table expects.
  void Call(xStack&, int) override { throw std::runtime_error("broken function"); }
};

// These namespace-scope objects register their functions during static initialisation, so every
// name is known before the first test runs.
FunctionAdd addSin(new SinFunction);
FunctionAdd addPoint(new PointFunction);
FunctionAdd addMax(new MaxFunction);
FunctionAdd addModul(new LastArgumentFunction);
FunctionAdd addNoResult(new NoResultFunction);
FunctionAdd addThrower(new ThrowingFunction);
// One name registered twice: the first registration stays.
FunctionAdd addDupFirst(new ConstantFunction(L"dup", L"first"));
// Never reached by name: dup() always answers "first".
FunctionAdd addDupSecond(new ConstantFunction(L"dup", L"second"));
// The test library registers this name again when it is loaded.
FunctionAdd addShared(new ConstantFunction(L"shared_name", L"program"));

// ---- a value class of the toolbox's kind ---------------------------------------

// Shaped like the section script value: answers members and two member
// functions, hands zero-argument calls to the base class.
class TestSection : public xVariant {
 public:
  // area feeds both the Area member and the Sx member function.
  explicit TestSection(const std::wstring& name, double area = 0) : xVariant(name), area(area) {}
  const char* _ClassName() const override { return "TestSection"; }
  // Matches only its own name, so IsKindOf("xVariant") is false for this value.
  bool IsKindOf(const char* name) const override {
    return std::string(name) == "TestSection";
  }
  xVariant* Clone() const override { return new TestSection(*this); }
  std::wstring toString() const override { return L"section"; }
  // Members other than Area and name give a real 0 rather than an error.
  xVariant* MemberData(const wchar_t* begin, const wchar_t* end) override {
    std::wstring member(begin, end);
    if (member == L"Area") return new xReal(std::wstring(), area);
    if (member == L"name") return new xString(std::wstring(), L"H200");
    return new xReal(std::wstring(), 0);
  }
  void MemberFunc(const wchar_t* begin, const wchar_t* end, xStack& stack, int argCount) override {
    std::wstring member(begin, end);
    // A call with no arguments goes to the base class, which raises; "sec.area()" reports "unknown
    // member function 'area'" this way.
    if (argCount == 0) {
      xVariant::MemberFunc(begin, end, stack, argCount);
      return;
    }
    // Sx(2) with area 25 gives 25 * 2 = 50.
    if (member == L"Sx" && argCount == 1) {
      xVariantPointer v = takeArgument(stack);
      stack.push(new xReal(std::wstring(), area * v->toDouble()));
      return;
    }
    // Any other call with arguments, such as Sx(1,2), yields the empty value, printed as "xVariant
    // ".
    stack.push(new xVariant());  // arguments stay on the stack
  }

  double area;
};

// ---- fixture -----------------------------------------------------------------

class Expression : public ::testing::Test {
 protected:
  // Each test starts from a fresh fixture, so values assigned or changed in one test never reach
  // another.
  void SetUp() override {
    e.AddVariant(new xReal(L"b", 10));
    e.AddVariant(new xReal(L"t", 2));
    e.AddVariant(new xReal(L"r", 1.5));
    // With this value sin(M_PI/2) is 1, so 2*(b-t)*sin(M_PI/2)+r is 2*8*1+1.5 = 17.5.
    e.AddVariant(new xReal(L"M_PI", 3.141592653589793));
    // An int, so -n and n*2 stay xInt while n+0.5 becomes xReal 7.5.
    e.AddVariant(new xInt(L"n", 7));
    e.AddVariant(new xBool(L"flag", true));
    e.AddVariant(new xString(L"s", L"abc"));
    e.AddVariant(new xPoint(L"p", 1, 2, 0));
    e.AddVariant(new xReal(L"x_1", 4));
    e.AddVariant(new xReal(L"_y", 0.5));
    // A non-ASCII identifier: names are not limited to ASCII letters, and 100/4 gives xReal 25.
    e.AddVariant(new xReal(L"宽度", 100));
    e.AddVariant(new TestSection(L"sec", 25));
    // Two points then an int: arr.get(n-5) is get(2), the int 5, and get(3) lies past the end and
    // yields the empty value.
    auto* arr = new xArray(L"arr");
    arr->items.emplace_back(new xPoint(std::wstring(), 0, 0, 0));
    arr->items.emplace_back(new xPoint(std::wstring(), 1, 0, 0));
    arr->items.emplace_back(new xInt(std::wstring(), 5));
    e.AddVariant(arr);
  }

  // Evaluates and returns "<class> <toString>" (a real: its exact text).
  std::string eval(const std::wstring& text) {
    // Eval returns an owning pointer to a new value, freed when v goes.
    xVariantPointer v = e.Eval(text);
    EXPECT_NE(v.get(), nullptr);
    // A real exactly (inf and nan too), as it is held, not as a text shows it.
    const std::wstring s = v->IsKindOf("xReal") ? lexical_cast<std::wstring>(v->toDouble()) : v->toString();
    // Each wide character is narrowed to one char, so expected results in the tables are written
    // in ASCII.
    return std::string(v->_ClassName()) + " " + std::string(s.begin(), s.end());
  }

  xExpression e;
};

TEST_F(Expression, EveryFormGivesItsKindAndValue) {
  struct Case {
    const wchar_t* text;
    const char* result;
  } cases[] = {
      // literals: int and real kept apart
      {L"1", "xInt 1"},
      {L"1.0", "xReal 1"},
      {L"2.5", "xReal 2.5"},
      {L".5", "xReal 0.5"},
      {L"1e3", "xReal 1000"},
      {L"3000000000", "xReal 3000000000"},
      {L"\"text\"", "xString text"},
      {L"'single'", "xString single"},
      {L"\"a\\\"b\"", "xString a\"b"},
      {L"true", "xBool true"},
      {L"FALSE", "xBool false"},
      // arithmetic
      {L"2+3*4", "xInt 14"},
      {L"(2+3)*4", "xInt 20"},
      {L"2-3-4", "xInt -5"},
      {L"12/2/3", "xInt 2"},
      {L"7/2", "xReal 3.5"},
      {L"6/3", "xInt 2"},
      {L"7%3", "xInt 1"},
      {L"-7%3", "xInt -1"},
      {L"7.5%2", "xReal 1.5"},
      {L"2*-3", "xInt -6"},
      {L"--3", "xInt 3"},
      {L"+3", "xInt 3"},
      {L"-n", "xInt -7"},
      {L"n+0.5", "xReal 7.5"},
      {L"n*2", "xInt 14"},
      {L"2147483647+1", "xReal 2147483648"},
      {L"flag+1", "xInt 2"},
      {L"1/0", "xReal inf"},
      {L"b-t", "xReal 8"},
      {L"2*(b-t)*sin(M_PI/2)+r", "xReal 17.5"},
      {L"x_1+_y", "xReal 4.5"},
      {L"宽度/4", "xReal 25"},
      // texts
      {L"\"ab\"+\"cd\"", "xString abcd"},
      {L"s+n", "xString abc7"},
      {L"1+s", "xString 1abc"},
      // comparisons
      {L"1<2", "xBool true"},
      {L"2<=2", "xBool true"},
      {L"3>4", "xBool false"},
      {L"3>=3", "xBool true"},
      {L"1==1.0", "xBool true"},
      {L"1!=2", "xBool true"},
      {L"1<>1", "xBool false"},
      {L"\"a\"<\"b\"", "xBool true"},
      {L"s==\"abc\"", "xBool true"},
      {L"b>t+5", "xBool true"},
      {L"p==Point(1,2)", "xBool true"},
      // logic
      {L"1<2 and 2<3", "xBool true"},
      {L"1>2 or 0", "xBool false"},
      {L"1 && 0", "xBool false"},
      {L"0 || 2", "xBool true"},
      {L"not 0", "xBool true"},
      {L"!1", "xBool false"},
      {L"!(1==2)", "xBool true"},
      {L"NOT flag OR n>5 AND b<t", "xBool false"},
      {L"0 and unknown_name", "xBool false"},  // the right side is not evaluated
      {L"1 or unknown_name", "xBool true"},
      // points
      {L"p", "xPoint (1,2,0)"},
      {L"p+p", "xPoint (2,4,0)"},
      {L"p-Point(1,1)", "xPoint (0,1,0)"},
      {L"p*2", "xPoint (2,4,0)"},
      {L"0.5*p", "xPoint (0.5,1,0)"},
      {L"p/2", "xPoint (0.5,1,0)"},
      {L"-p", "xPoint (-1,-2,0)"},
      {L"p.x+p.y", "xReal 3"},
      {L"Point(3,4).y", "xReal 4"},
      // members of values and of call results
      {L"sec.Area", "xReal 25"},
      {L"sec.Area*2", "xReal 50"},
      {L"sec.name", "xString H200"},
      {L"sec.Sx(2)", "xReal 50"},
      {L"sec.Sx(1,2)", "xVariant "},
      {L"arr.length", "xInt 3"},
      {L"arr.size", "xInt 3"},
      {L"arr.get(1)", "xPoint (1,0,0)"},
      {L"arr.get(1).x", "xReal 1"},
      {L"arr.get(n-5)", "xInt 5"},
      {L"arr.get(3)", "xVariant "},
      {L"arr.get(-1)", "xVariant "},
      // nested calls, any number of arguments
      {L"max(b, max(t, 30))", "xReal 30"},
      {L"max(1,2)+max(3,max(4,5))", "xReal 7"},
      {L"Modul(1, 2, 3)", "xReal 3"},
      {L"sin(0)", "xReal 0"},
      // the first of two registrations stays
      {L"dup()", "xString first"},
      {L"shared_name(1)", "xString program"},
      // white space anywhere
      {L"  ( 1 +\t2 )\n* 3 ", "xInt 9"},
  };
  // The expression text is printed with any failure so the failing row can be found.
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.result) << std::wstring(c.text);
}

// A number joined to a text is written as a drawing shows it (twelve
// significant digits); one that is not finite has no text and the joining is
// an error. Comparing with a text writes nothing: inf and nan compare as
// their exact texts.
TEST_F(Expression, NumbersJoinedToTextsReadAsTheirFigures) {
  // 1.1 + 2.2 is not exactly 3.3 as a double; joined to a text it shows as 3.3, as the first row
  // expects.
  e.AddVariant(new xReal(L"sum", 1.1 + 2.2));
  // 0.1 + 0.2 and 1/3 give the coordinates 0.3 and 0.333333333333 once written with twelve digits.
  e.AddVariant(new xPoint(L"q", 0.1 + 0.2, 1.0 / 3, 0));
  // A variable rather than a literal 0, so 1/zero and zero/zero make inf and nan while the
  // expression runs.
  e.AddVariant(new xReal(L"zero", 0));
  struct Case {
    const wchar_t* text;
    const char* result;  // "error <message>" when it raises
  } cases[] = {
      {L"\"L=\" + sum", "xString L=3.3"},
      {L"\"L=\" + (0.1 + 0.2)", "xString L=0.3"},
      {L"\"\" + 2/3", "xString 0.666666666667"},
      {L"\"\" + 1e308 * 10", "error value is not finite"},
      {L"\"宽度=\" + 1/zero", "error value is not finite"},
      {L"\"\" + (zero/zero)", "error value is not finite"},
      {L"1/zero + \"\"", "error value is not finite"},
      {L"\"\" + q", "xString (0.3,0.333333333333,0)"},
      {L"\"\" + q * (1/zero)", "error value is not finite"},
      {L"\"3.3\" == sum", "xBool true"},
      {L"\"inf\" == 1/zero", "xBool true"},
      {L"\"a\" < 1/zero", "xBool true"},
      {L"sum", "xReal 3.3000000000000003"},  // the value itself keeps every digit
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      // A row either returns a value or raises; both outcomes end as one text compared with the
      // row's result.
      got = eval(c.text);
    } catch (const xExpressionError& error) {
      got = "error " + os::to_utf8(error.message());
      // Even for a failure the error carries the whole expression text it came from.
      EXPECT_EQ(error.expression(), c.text) << "the error names the expression";
    }
    EXPECT_EQ(got, c.result) << os::to_utf8(c.text);
  }
}

// An int taken from a number beyond the int range, or from one that is not
// finite, is refused instead of clamped; toInt itself still clamps.
TEST(Values, CheckedIntRefusesWhatNoIntHolds) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    xVariant* value;
    int result;
    const wchar_t* error;  // null: no error
  } cases[] = {
      {new xReal(L"r", 5e9), 0, xExpressionError::kBeyondInt},
      {new xReal(L"r", -3e9), 0, xExpressionError::kBeyondInt},
      {new xReal(L"r", 2147483647.9), 2147483647, nullptr},
      {new xReal(L"r", -2147483648.9), -2147483647 - 1, nullptr},
      {new xReal(L"r", 2147483648.0), 0, xExpressionError::kBeyondInt},
      {new xReal(L"r", -2.7), -2, nullptr},
      {new xReal(L"r", inf), 0, xExpressionError::kNotFinite},
      {new xReal(L"r", std::nan("")), 0, xExpressionError::kNotFinite},
      {new xString(L"s", L"5000000000"), 0, xExpressionError::kBeyondInt},
      {new xString(L"s", L"42"), 42, nullptr},
      {new xInt(L"i", -2147483647 - 1), -2147483647 - 1, nullptr},
      {new xBool(L"b", true), 1, nullptr},
      {new xVariant(L"v"), 0, nullptr},
  };
  for (const Case& c : cases) {
    // Owns the case's value, so every value created in the table is freed by the end of its
    // iteration.
    xVariantPointer v = c.value;
    SCOPED_TRACE(v->toDouble());
    // Truncation is toward zero: 2147483647.9 still fits as 2147483647 and -2.7 gives -2, while
    // 2147483648.0 is beyond the range.
    if (c.error) {
      try {
        // The result is unused; getting past this call means nothing was thrown.
        xCheckedInt(*v);
        ADD_FAILURE() << "no error";
      } catch (const xExpressionError& error) {
        EXPECT_EQ(error.message(), c.error);
      }
    } else {
      EXPECT_EQ(xCheckedInt(*v), c.result);
    }
  }
  // The unchecked conversion clamps 5e9 to 2147483647 instead of refusing it.
  EXPECT_EQ(xReal(L"r", 5e9).toInt(), 2147483647);
}

TEST_F(Expression, EmptyTextGivesTheEmptyValue) {
  for (const wchar_t* text : {L"", L"   ", L"\t\n"}) {
    // Blank or whitespace-only text is no error: it yields a plain xVariant, and the checks below
    // expect every conversion of it to be false, zero or empty.
    xVariantPointer v = e.Eval(text);
    ASSERT_NE(v.get(), nullptr);
    EXPECT_TRUE(v->IsKindOf("xVariant"));
    EXPECT_FALSE(v->toBool());
    EXPECT_EQ(v->toDouble(), 0);
    EXPECT_EQ(v->toInt(), 0);
    EXPECT_EQ(v->toString(), L"");
    EXPECT_EQ(v->toPoint().x, 0);
  }
}

TEST_F(Expression, ErrorsRaiseTheDocumentedException) {
  struct Case {
    const wchar_t* text;
    const char* fragment;  // part of the message
  } cases[] = {
      {L"1+", "unexpected end"},
      {L"(1", "expected ')'"},
      {L"1)", "unexpected text"},
      {L"1 2", "unexpected text"},
      {L"foo", "unknown name 'foo'"},
      {L"b+foo*2", "unknown name 'foo'"},
      {L"foo(1)", "unknown function 'foo'"},
      {L"\"abc", "unterminated string"},
      {L"1 = 2", "'=' assigns only"},
      {L"b + t = 3", "'=' assigns only"},
      {L"p.w", "unknown member 'w'"},
      {L"n.value", "unknown member 'value'"},
      {L"sec.area()", "unknown member function 'area'"},
      {L"\"a\"-1", "cannot combine"},
      {L"p+1", "cannot combine"},
      {L"p*p", "cannot combine"},
      {L"-s", "cannot negate"},
      {L"p<p", "cannot compare"},
      {L"#", "unexpected character"},
      {L"2x", "malformed number"},
      {L"1..2", "unexpected text"},
      {L"-", "unexpected end"},
      {L"p.", "member name"},
      {L"max(1,)", "expected a value"},
      {L",", "expected a value"},
      {L"sin(1,2)", "gave no result"},
      {L"sin()", "gave no result"},
      {L"noresult()", "gave no result"},
      {L"thrower()", "broken function"},
      {L"arr.set(9, 1)", "out of range"},
      {L"a & b", "unexpected character"},
  };
  for (const Case& c : cases) {
    try {
      xVariantPointer v = e.Eval(c.text);
      // Reaching this line means the text evaluated; the wide text is narrowed for the message.
      ADD_FAILURE() << "no error for " << std::string(c.text, c.text + wcslen(c.text));
    } catch (const xExpressionError& error) {
      // Only part of the message is fixed, so the fragment is searched for in what().
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos)
          << error.what() << " / expected: " << c.fragment;
      EXPECT_EQ(error.expression(), c.text);
      // The position may equal the text's length, pointing just past the end, as for "1+".
      EXPECT_LE(error.position(), error.expression().size());
    }
  }
}

TEST_F(Expression, DeepOrHugeExpressionsFailWithoutCrashing) {
  // 100000 nested parentheses, a 100000-long run of minus signs and a flat 20001-term sum each
  // must raise an xExpressionError instead of crashing.
  std::wstring open(100000, L'(');
  EXPECT_THROW(e.Eval(open + L"1" + std::wstring(100000, L')')), xExpressionError);
  EXPECT_THROW(e.Eval(std::wstring(100000, L'-') + L"1"), xExpressionError);
  std::wstring chain = L"1";
  for (int i = 0; i < 20000; ++i) chain += L"+1";
  EXPECT_THROW(e.Eval(chain), xExpressionError);
  // Opening parentheses with nothing after them fail the same way.
  EXPECT_THROW(e.Eval(open), xExpressionError);
  // Moderate nesting is fine.
  EXPECT_EQ(eval(std::wstring(50, L'(') + L"1" + std::wstring(50, L')')), "xInt 1");
}

TEST_F(Expression, VariablesAreCopiedWithTheirNames) {
  // Evaluating a bare variable returns a copy that keeps the variable's name.
  xVariantPointer v = e.Eval(L"arr");
  ASSERT_TRUE(v->IsKindOf("xArray"));
  EXPECT_EQ(v->GetName(), L"arr");  // callers build "arr.length" from it
  EXPECT_NE(v.get(), e.Find(L"arr"));
  // Emptying the copy leaves the stored array untouched, so arr.length is still 3.
  static_cast<xArray*>(v.get())->items.clear();
  EXPECT_EQ(eval(L"arr.length"), "xInt 3");

  xVariantPointer sum = e.Eval(L"b+t");
  // A computed value has no name.
  EXPECT_EQ(sum->GetName(), L"");
}

TEST_F(Expression, AddVariantHidesAnEarlierValueOfTheSameName) {
  // The new b is an int, so b now evaluates to xInt 3 instead of the real 10.
  e.AddVariant(new xInt(L"b", 3));
  EXPECT_EQ(eval(L"b"), "xInt 3");
  ASSERT_NE(e.Find(L"b"), nullptr);
  EXPECT_TRUE(e.Find(L"b")->IsKindOf("xInt"));
  EXPECT_EQ(e.Find(L"nothing"), nullptr);
  // A null value is not added and raises nothing.
  e.AddVariant(nullptr);  // ignored

  // Copies copy every value.
  xExpression copy = e;
  copy.AddVariant(new xReal(L"only_in_copy", 1));
  // The cast holds because b was replaced by an int above; the change stays in the copy, as e
  // still gives 3.
  static_cast<xInt*>(copy.Find(L"b"))->value = 99;
  EXPECT_EQ(eval(L"b"), "xInt 3");
  EXPECT_EQ(e.Find(L"only_in_copy"), nullptr);
  xExpression assigned;
  // Assignment copies every value too, including the derived TestSection, which keeps its own
  // class.
  assigned = copy;
  EXPECT_EQ(static_cast<xInt*>(assigned.Find(L"b"))->value, 99);
  EXPECT_TRUE(assigned.Find(L"sec")->IsKindOf("TestSection"));
}

TEST_F(Expression, AssignmentAndMemberCallsChangeVariables) {
  // Assigning to an unknown name creates the variable, and the assignment yields the assigned
  // value.
  EXPECT_EQ(eval(L"i = 3"), "xInt 3");
  EXPECT_EQ(eval(L"i = i + 1"), "xInt 4");
  EXPECT_EQ(eval(L"i"), "xInt 4");
  EXPECT_EQ(e.Find(L"i")->GetName(), L"i");

  // add and set both yield the array's new length, 4 here.
  EXPECT_EQ(eval(L"arr.add(Point(7,8))"), "xInt 4");
  EXPECT_EQ(eval(L"arr.get(3)"), "xPoint (7,8,0)");
  EXPECT_EQ(eval(L"arr.set(0, 'first')"), "xInt 4");
  EXPECT_EQ(eval(L"arr.get(0)"), "xString first");
  EXPECT_EQ(eval(L"arr.clear()"), "xVariant ");  // pushes nothing: the empty value
  EXPECT_EQ(eval(L"arr.length"), "xInt 0");
}

TEST_F(Expression, ValuesOfAnotherLibraryAndItsFunctions) {
  // Loading the library runs its static initialisers, which register into the same registry this
  // program uses even though RTLD_LOCAL keeps its symbols apart.
  void* plugin = dlopen(MORVASK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  // Functions registered by the library's static initialisers.
  EXPECT_EQ(eval(L"plugin_twice(21)"), "xReal 42");
  // The library registers plugin_dup twice; the first, with factor 10, stays.
  EXPECT_EQ(eval(L"plugin_dup(1)"), "xReal 10");
  // This program registered shared_name first, so the library's registration of that name does not
  // replace it.
  EXPECT_EQ(eval(L"shared_name(1)"), "xString program");
  EXPECT_NE(FunctionFind(L"plugin_twice"), nullptr);
  EXPECT_EQ(FunctionFind(L"never_registered"), nullptr);

  using Make = xVariant* (*)(const wchar_t*, const wchar_t*);
  auto make = reinterpret_cast<Make>(dlsym(plugin, "morvask_test_make_list"));
  ASSERT_NE(make, nullptr);
  // The spaces around the items are gone in the list's text, as the next line expects.
  e.AddVariant(make(L"list", L"a, b ,c"));
  EXPECT_EQ(eval(L"list"), "PluginList a,b,c");
  EXPECT_EQ(eval(L"list.count"), "xInt 3");
  EXPECT_EQ(eval(L"list.item(1)"), "xString b");
  EXPECT_EQ(eval(L"list.item(1) + list.item(2)"), "xString bc");
  // Joining to a text uses the list's toString, the items separated by commas.
  EXPECT_EQ(eval(L"list + \"!\""), "xString a,b,c!");
  EXPECT_EQ(eval(L"list == \"a,b,c\""), "xBool true");
  // PluginList passes unknown member functions to the base class, which raises.
  EXPECT_THROW(e.Eval(L"list.other()"), xExpressionError);
  EXPECT_TRUE(e.Find(L"list")->IsKindOf("PluginList"));
  // IsKindOf matches only the class's own name, as the conversions test checks for each built-in
  // kind.
  EXPECT_FALSE(e.Find(L"list")->IsKindOf("xVariant"));
  // Must run before dlclose: deleting the value runs its destructor, whose code lives in the
  // library.
  e.Clear();  // deletes the library's value while its code is loaded
  // Unloading the library takes its functions away (and frees them); loading
  // it again brings them back.
  ASSERT_EQ(dlclose(plugin), 0);
  // Both of the library's own names are gone once it is unloaded.
  EXPECT_EQ(FunctionFind(L"plugin_twice"), nullptr);
  EXPECT_EQ(FunctionFind(L"plugin_dup"), nullptr);
  // The program's own registration outlives the library's.
  EXPECT_EQ(eval(L"shared_name(1)"), "xString program");
  EXPECT_THROW(e.Eval(L"plugin_twice(21)"), xExpressionError);
  // Loading again runs the static initialisers again, so both names come back with the same
  // first-stays rule.
  plugin = dlopen(MORVASK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  EXPECT_EQ(eval(L"plugin_twice(21)"), "xReal 42");
  EXPECT_EQ(eval(L"plugin_dup(1)"), "xReal 10");
  ASSERT_EQ(dlclose(plugin), 0);
}

TEST(Values, ConversionsOfEachKind) {
  struct Case {
    xVariant* value;
    bool b;
    int i;
    double d;
    const wchar_t* s;
  } cases[] = {
      {new xReal(L"r", 2.7), true, 2, 2.7, L"2.7"},
      {new xReal(L"r", -2.7), true, -2, -2.7, L"-2.7"},
      {new xReal(L"r", 0), false, 0, 0, L"0"},
      {new xReal(L"r", 1e300), true, 2147483647, 1e300, L"1e+300"},
      {new xInt(L"i", -4), true, -4, -4, L"-4"},
      {new xBool(L"b", true), true, 1, 1, L"true"},
      {new xBool(L"b", false), false, 0, 0, L"false"},
      {new xString(L"s", L"12.5"), true, 12, 12.5, L"12.5"},
      {new xString(L"s", L"42"), true, 42, 42, L"42"},
      {new xString(L"s", L"false"), false, 0, 0, L"false"},
      {new xString(L"s", L""), false, 0, 0, L""},
      {new xString(L"s", L"abc"), true, 0, 0, L"abc"},
      {new xPoint(L"p", 3, 4, 0), true, 5, 5, L"(3,4,0)"},
      {new xPoint(L"p", 0, 0, 0), false, 0, 0, L"(0,0,0)"},
      {new xVariant(L"v"), false, 0, 0, L""},
  };
  for (const Case& c : cases) {
    // Owns the case's value so it is freed after its checks.
    xVariantPointer v = c.value;
    SCOPED_TRACE(v->_ClassName());
    EXPECT_EQ(v->toBool(), c.b);
    // The explicit bool conversion must agree with toBool.
    EXPECT_EQ(static_cast<bool>(*v), c.b);
    EXPECT_EQ(v->toInt(), c.i);
    EXPECT_DOUBLE_EQ(v->toDouble(), c.d);
    EXPECT_EQ(v->toString(), c.s);
    // A clone keeps the name and the class and prints the same text.
    xVariantPointer copy = v->Clone();
    EXPECT_EQ(copy->GetName(), v->GetName());
    EXPECT_STREQ(copy->_ClassName(), v->_ClassName());
    EXPECT_EQ(copy->toString(), v->toString());
    EXPECT_TRUE(v->IsKindOf(v->_ClassName()));
    // Only a plain xVariant answers IsKindOf("xVariant"); every derived kind answers only its own
    // name.
    EXPECT_EQ(v->IsKindOf("xVariant"), std::string(v->_ClassName()) == "xVariant");
  }
  // A text of the form "(x, y)" converts to a point even with spaces inside.
  xString text(L"t", L" (1.5, -2) ");
  EXPECT_EQ(text.toPoint().x, 1.5);
  EXPECT_EQ(text.toPoint().y, -2);
  // A real has no point form: its point is at the origin.
  EXPECT_EQ(xReal(L"r", 5).toPoint().x, 0);
  EXPECT_EQ(xPoint(L"p", xPoint3D{1, 2, 3}).toPoint().z, 3);

  xVariant named(L"a");
  // GetName gives a reference that can be assigned to rename the value.
  named.GetName() = L"renamed";
  EXPECT_EQ(named.GetName(), L"renamed");
}

TEST(Values, ArrayCopiesItsElements) {
  xArray a(L"a");
  a.items.emplace_back(new xInt(std::wstring(), 1));
  a.items.emplace_back(new xPoint(std::wstring(), 1, 2, 3));
  // Cloning copies each element, so the clone's items are distinct objects.
  xVariantPointer copy = a.Clone();
  auto* c = static_cast<xArray*>(copy.get());
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_NE(c->items[0].get(), a.items[0].get());
  // Changing the clone's first element leaves the original's 1 unchanged.
  static_cast<xInt*>(c->items[0].get())->value = 9;
  EXPECT_EQ(a.items[0]->toInt(), 1);
  EXPECT_EQ(a.toString(), L"[1,(1,2,3)]");
  xArray assigned;
  // Assignment copies the name along with every item.
  assigned = a;
  EXPECT_EQ(assigned.GetName(), L"a");
  EXPECT_EQ(assigned.items.size(), 2u);
}

TEST(Values, StackOwnsWhatIsPushed) {
  xStack stack;
  // top on an empty stack gives null.
  EXPECT_EQ(stack.top(), nullptr);
  stack.pop();  // nothing happens on an empty stack
  stack.push(new xInt(L"a", 1));
  stack.push(new xInt(L"b", 2));
  // A null push is ignored: the size and the push count both stay 2.
  stack.push(nullptr);
  EXPECT_EQ(stack.size(), 2);
  EXPECT_EQ(stack.pushes(), 2u);
  xVariant* top = stack.top();
  // After pop(false) the value is the caller's to delete.
  stack.pop(false);  // the caller owns it now
  EXPECT_EQ(top->GetName(), L"b");
  delete top;
  stack.pop();  // deletes
  EXPECT_TRUE(stack.empty());
  // Whatever is still on the stack is deleted when the stack goes.
  stack.push(new xInt(L"c", 3));  // deleted with the stack
}

TEST_F(Expression, RandomTokenSequencesGiveAValueOrTheError) {
  const wchar_t* tokens[] = {L"1", L"2.5", L"b", L"p", L"s", L"arr", L"sec", L"+", L"-", L"*",
                             L"/", L"%", L"(", L")", L",", L".", L"x", L"get", L"length",
                             L"Area", L"max", L"sin", L"==", L"<", L"and", L"not", L"\"t\"",
                             L"=", L"!", L"0", L"Point", L"n", L"flag"};
  // A fixed seed makes every run draw the same 20000 texts.
  std::mt19937 random(11);
  int values = 0;
  for (int i = 0; i < 20000; ++i) {
    std::wstring text;
    // Each text has 1 to 8 tokens, each followed by a space half of the time.
    for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n) {
      text += tokens[random() % std::size(tokens)];
      if (random() % 2) text += L" ";
    }
    xExpression copy = e;  // assignments must not leak into the next case
    try {
      // Any exception other than xExpressionError escapes the try and fails the test.
      xVariantPointer v = copy.Eval(text);
      ASSERT_NE(v.get(), nullptr) << std::string(text.begin(), text.end());
      ++values;
    } catch (const xExpressionError&) {
    }
  }
  // Requires that more than 100 of the texts evaluate, so not every drawn text ends in an error.
  EXPECT_GT(values, 100);
}

}  // namespace
