// The value classes' conversions, operators and members, and kept blocks of the small values.
#include "morvask/xVariant.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "ValueBlocks.h"
#include "morvask/TextFunctions.h"
#include "morvask/ValueLimits.h"
#include "morvask/xExpression.h"
#include "os/number_text.h"

namespace {

// Bytes of the texts and lists alive now, and the bound on them.
std::atomic<std::size_t> g_valueBytes{0};
// The bound starts at value_limits::kMaxValueBytes and can be changed at run time with
// value_limits::setMaxValueBytes; lowering it below the bytes already counted frees nothing, it
// only makes the next count fail.
std::atomic<std::size_t> g_maxValueBytes{value_limits::kMaxValueBytes};

// Whole megabytes, rounded down by the shift: 1.5 MB of bytes reads "1 MB".
std::wstring megabytes(std::size_t bytes) { return std::to_wstring(bytes >> 20) + L" MB"; }

// Counts `bytes` more, or raises xValueLimitError when that would pass the bound.
std::size_t countBytes(std::size_t bytes) {
  // The load and the later add are two separate atomic steps, so the test and the count are not
  // one operation.
  const std::size_t now = g_valueBytes.load(std::memory_order_relaxed);
  const std::size_t bound = g_maxValueBytes.load(std::memory_order_relaxed);
  // Written as a subtraction so that now + bytes is never formed and cannot wrap: with a 64 MB
  // bound, 60 MB counted and 8 MB asked, 60 > 56 raises.
  if (bytes > bound || now > bound - bytes)
    throw xValueLimitError(L"values take more than " + megabytes(bound));
  // Counted only after the test passed, so a refused request leaves the total unchanged.
  g_valueBytes.fetch_add(bytes, std::memory_order_relaxed);
  return bytes;
}

// Callers pass back exactly what countBytes returned for the same value, which keeps the total
// from wrapping below zero.
void uncountBytes(std::size_t bytes) { g_valueBytes.fetch_sub(bytes, std::memory_order_relaxed); }

// Bytes of a text's characters only, e.g. 10 characters are 40 bytes where wchar_t has 4 bytes.
std::size_t textBytes(std::size_t length) { return length * sizeof(wchar_t); }

// How the base operations treat an operand.
enum class Kind { Other, Integral, Real, Text, Point };

// Every value that is not exactly xInt, xBool, xReal, xString or xPoint is Other and takes the
// real-number path of the operators.
Kind kindOf(const xVariant& v) {
  // By class name, so that values of the same class from another library
  // count alike; the second letter picks the one name to compare.
  const char* name = v._ClassName();
  // A name not starting with 'x' is never one of the five, so no string comparison is made.
  if (name[0] != 'x') return Kind::Other;
  switch (name[1]) {
    case 'I': return std::strcmp(name, "xInt") == 0 ? Kind::Integral : Kind::Other;
    case 'B': return std::strcmp(name, "xBool") == 0 ? Kind::Integral : Kind::Other;
    case 'R': return std::strcmp(name, "xReal") == 0 ? Kind::Real : Kind::Other;
    case 'S': return std::strcmp(name, "xString") == 0 ? Kind::Text : Kind::Other;
    case 'P': return std::strcmp(name, "xPoint") == 0 ? Kind::Point : Kind::Other;
    default: return Kind::Other;  // empty value, arrays and other libraries' values
  }
}

// Turns the one-character operator code into a text for error messages; an unknown code shows as
// "?".
const char* opName(char op) {
  switch (op) {
    case '+': return "+";
    case '-': return "-";
    case '*': return "*";
    case '/': return "/";
    case '%': return "%";
    default: return "?";
  }
}

// The message is built in bytes and widened one char to one wchar_t, which keeps ASCII class names
// readable.
[[noreturn]] void cannotCombine(const xVariant& a, const xVariant& b, char op) {
  std::string text = std::string("operator ") + opName(op) + " cannot combine " + a._ClassName() +
                     " and " + b._ClassName();
  throw xExpressionError(std::wstring(text.begin(), text.end()));
}

// A 64-bit integer result: an xInt when it fits, else an xReal.
xVariant* integralResult(long long value) {
  // Results in int range stay xInt; 2147483647 + 1 = 2147483648 becomes an xReal.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return new xReal(std::wstring(), static_cast<double>(value));
  return new xInt(std::wstring(), static_cast<int>(value));
}

// Converts a double to int toward zero, clamping to the int range: NaN gives 0, 3e9 gives
// 2147483647, -2147483648.5 gives the int minimum, and -2.7 gives -2.
int truncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The checks run in a fixed order (text, then point, then two integrals, then reals), so a text
// with a point joins as texts, and a bool with a real computes as reals.
xVariant* arithmetic(const xVariant& a, const xVariant& b, char op) {
  Kind ka = kindOf(a);
  Kind kb = kindOf(b);
  // Only + joins texts; xInt 3 + xString "a" gives "3a", and any other operator with a text
  // raises.
  if (ka == Kind::Text || kb == Kind::Text) {
    if (op == '+') {
      std::wstring left = a.toString();
      std::wstring right = b.toString();
      value_limits::checkText(left.size() + right.size());  // before the joined text is made
      return new xString(std::wstring(), left + right);
    }
    cannotCombine(a, b, op);
  }
  // Two points add and subtract coordinate by coordinate; a point with a number only multiplies
  // (either side) or divides (point on the left).
  if (ka == Kind::Point || kb == Kind::Point) {
    xPoint3D p = a.toPoint();
    xPoint3D q = b.toPoint();
    if (ka == Kind::Point && kb == Kind::Point) {
      if (op == '+') return new xPoint(std::wstring(), p.x + q.x, p.y + q.y, p.z + q.z);
      if (op == '-') return new xPoint(std::wstring(), p.x - q.x, p.y - q.y, p.z - q.z);
      cannotCombine(a, b, op);
    }
    if (op == '*') {
      // Picks whichever side is the point; the other side is read as a number, so point * "2"
      // scales by 2.
      const xPoint3D& v = ka == Kind::Point ? p : q;
      double f = ka == Kind::Point ? b.toDouble() : a.toDouble();
      return new xPoint(std::wstring(), v.x * f, v.y * f, v.z * f);
    }
    // A number divided by a point is refused, and division by zero is not checked, so the
    // coordinates become inf or NaN.
    if (op == '/' && ka == Kind::Point) {
      double f = b.toDouble();
      return new xPoint(std::wstring(), p.x / f, p.y / f, p.z / f);
    }
    cannotCombine(a, b, op);
  }
  // Bools count as integers here, so true + true gives xInt 2.
  if (ka == Kind::Integral && kb == Kind::Integral) {
    // Widened to 64 bits so that the sum, difference and product of two ints cannot overflow
    // before integralResult checks the range.
    long long x = a.toInt();
    long long y = b.toInt();
    switch (op) {
      case '+': return integralResult(x + y);
      case '-': return integralResult(x - y);
      case '*': return integralResult(x * y);
      case '/':
        // An exact quotient stays an integer; anything else is a real.
        if (y != 0 && x % y == 0) return integralResult(x / y);
        // 7 / 2 leaves a remainder and gives xReal 3.5, while 6 / 3 gives xInt 2; a zero divisor
        // also lands here, so 7 / 0 is an infinite real.
        return new xReal(std::wstring(), static_cast<double>(x) / static_cast<double>(y));
      case '%':
        // x % 0 gives a NaN real rather than an integer result.
        if (y == 0) return new xReal(std::wstring(), std::nan(""));
        return integralResult(x % y);
    }
  }
  // Reached by reals, values of kind Other and mixes of integral and real; % is std::fmod here, so
  // 7.5 % 2 gives 1.5.
  double x = a.toDouble();
  double y = b.toDouble();
  switch (op) {
    case '+': return new xReal(std::wstring(), x + y);
    case '-': return new xReal(std::wstring(), x - y);
    case '*': return new xReal(std::wstring(), x * y);
    case '/': return new xReal(std::wstring(), x / y);
    default: return new xReal(std::wstring(), std::fmod(x, y));
  }
}

// The text a value compares as with a text. A comparison writes nothing:
// a real that is not finite compares as its exact text ("inf", "nan")
// instead of refusing.
std::wstring comparedText(const xVariant& v) {
  // Other kinds use toString, and xReal::toString goes through xNumberText, which raises for inf
  // and NaN; that is why the real is taken aside first.
  if (kindOf(v) == Kind::Real) {
    const double value = v.toDouble();
    if (!std::isfinite(value)) return lexical_cast<std::wstring>(value);
  }
  return v.toString();
}

// Three-way comparison for the ordering operators; texts compare as texts.
int compare(const xVariant& a, const xVariant& b, const char* op) {
  Kind ka = kindOf(a);
  Kind kb = kindOf(b);
  if (ka == Kind::Text || kb == Kind::Text) {
    // An ordinary wide-string comparison by character codes, so "10" < "9" and 5 > "10" both hold,
    // because the number becomes the text "5".
    int c = comparedText(a).compare(comparedText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Points have no order: any ordering comparison with a point raises, even against a number.
  if (ka == Kind::Point || kb == Kind::Point) {
    std::string text = std::string("operator ") + op + " cannot compare " + a._ClassName() +
                       " and " + b._ClassName();
    throw xExpressionError(std::wstring(text.begin(), text.end()));
  }
  if (ka == Kind::Integral && kb == Kind::Integral) {
    // Both sides fit in int here, so the comparison is exact without going through double.
    int x = a.toInt();
    int y = b.toInt();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  double x = a.toDouble();
  double y = b.toDouble();
  if (x < y) return -1;
  if (x > y) return 1;
  if (x == y) return 0;
  return 2;  // unordered (NaN): every ordering comparison is false
}

// Every comparison and logical operator returns a fresh, unnamed xBool that the caller owns.
xVariant* boolResult(bool value) { return new xBool(std::wstring(), value); }

// ---- blocks of the small values ---------------------------------------------

// xReal, xInt and xBool share one size; freed blocks of that size wait on a
// per-thread list for the next value (at most kMaxKept of them). When the
// thread ends the list goes back to the heap and later frees go there too.
// Under AddressSanitizer every value uses the heap, so that use after free
// is still found.
#if defined(__SANITIZE_ADDRESS__)
#define QB_KEEP_VALUE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// With AddressSanitizer the kept blocks are turned off.
#define QB_KEEP_VALUE_BLOCKS 0
#endif
#endif
#ifndef QB_KEEP_VALUE_BLOCKS
// Off only when a sanitizer is detected; every other build keeps blocks.
#define QB_KEEP_VALUE_BLOCKS 1
#endif

#if QB_KEEP_VALUE_BLOCKS
// One block size for all three classes; the static_assert stops the build if a class changes size,
// since a kept block must fit whichever class takes it next.
constexpr std::size_t kValueBlock = sizeof(xReal);
static_assert(sizeof(xInt) == kValueBlock && sizeof(xBool) == kValueBlock,
              "the small values share one block size");
// Limits each thread's kept memory to 256 blocks; frees beyond that go to the heap.
constexpr unsigned kMaxKept = 256;

struct KeptBlocks {
  // An intrusive list: a kept block's first bytes hold the next block's address, so keeping a
  // block needs no extra memory.
  void* head = nullptr;  // each kept block holds the next one's address
  // Number of blocks on the list, compared with kMaxKept when a block is freed.
  unsigned count = 0;
  // The owner below frees the blocks when the thread ends; blocks are kept
  // only while it is armed (not before the first, not after the thread ended).
  bool owned = false;
  // Once set, this thread never keeps a block again, so a value freed during thread teardown goes
  // straight to the heap.
  bool gone = false;  // the thread is ending
};
// Trivial and zero-initialized, so it can be read at any time, even while the thread ends and
// after the owner's destructor ran.
thread_local KeptBlocks t_kept;

// A separate thread_local with a destructor, so that only threads that have kept a block pay for
// registering clean-up.
struct KeptBlocksOwner {
  bool armed = false;
  // Returns each kept block to the heap by walking the intrusive list.
  ~KeptBlocksOwner() {
    KeptBlocks& kept = t_kept;
    while (kept.head != nullptr) {
      void* block = kept.head;
      kept.head = *static_cast<void**>(block);
      ::operator delete(block);
    }
    kept.count = 0;
    kept.owned = false;
    // Marks the thread as ending, so that deleteValueBlock and keepFirst send later frees to the
    // heap rather than to a list nobody will empty.
    kept.gone = true;
  }
};
thread_local KeptBlocksOwner t_keptOwner;

// Takes the head of this thread's list when one is kept and the size matches, else the heap. A
// block freed on another thread lands on that thread's list.
void* newValueBlock(std::size_t size) {
  if (size == kValueBlock) {
    KeptBlocks& kept = t_kept;
    if (void* block = kept.head) {
      kept.head = *static_cast<void**>(block);
      --kept.count;
      return block;
    }
  }
  return ::operator new(size);
}

// The first block a thread keeps registers the owner's clean-up; a thread
// that is ending keeps none.
[[gnu::noinline]] bool keepFirst(KeptBlocks& kept, void* block) {
  // After the owner's destructor ran, the block is refused and the caller frees it to the heap.
  if (kept.gone) return false;
  t_keptOwner.armed = true;  // registers the owner's clean-up for this thread
  kept.owned = true;
  *static_cast<void**>(block) = kept.head;
  // Same push as in deleteValueBlock, done here once the owner is armed.
  kept.head = block;
  ++kept.count;
  return true;
}

// Nonzero sizes other than kValueBlock, and blocks beyond kMaxKept, go to the heap; a null block
// is ignored.
void deleteValueBlock(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (size == kValueBlock) {
    KeptBlocks& kept = t_kept;
    // The usual case: the owner is already armed, so the block just goes onto the list.
    if (kept.owned) [[likely]] {
      if (kept.count < kMaxKept) {
        *static_cast<void**>(block) = kept.head;
        kept.head = block;
        ++kept.count;
        return;
      }
    } else if (keepFirst(kept, block)) {
      return;
    }
  }
  ::operator delete(block);
}
#else
// Without kept blocks the class operators are plain heap allocation.
void* newValueBlock(std::size_t size) { return ::operator new(size); }
void deleteValueBlock(void* block, std::size_t) { ::operator delete(block); }
#endif

}  // namespace

// ---- xVariant ----------------------------------------------------------------

xVariant::xVariant(const std::wstring& name) {
  // Most values are made without a name: no copy then.
  if (!name.empty()) m_name = name;
}
// Copies and assignment copy the name along with the rest.
xVariant::xVariant(const xVariant& other) = default;
xVariant& xVariant::operator=(const xVariant& other) = default;
xVariant::~xVariant() = default;

// The base value reports "xVariant", which kindOf treats as Other, so an empty value computes as
// the number 0.
const char* xVariant::_ClassName() const { return "xVariant"; }

// Exact name match only: an xInt does not count as kind "xVariant", and a null name gives false.
bool xVariant::IsKindOf(const char* className) const {
  return className != nullptr && std::strcmp(className, _ClassName()) == 0;
}

// Copies only the base part; each value class below overrides Clone to copy itself.
xVariant* xVariant::Clone() const { return new xVariant(*this); }

xVariant::operator bool() const { return toBool(); }
bool xVariant::toBool() const { return false; }
int xVariant::toInt() const { return truncateToInt(toDouble()); }
double xVariant::toDouble() const { return 0; }
std::wstring xVariant::toString() const { return std::wstring(); }
xPoint3D xVariant::toPoint() const { return xPoint3D(); }

// Each arithmetic operator returns a new value that the caller owns; neither operand changes.
xVariant* xVariant::Plus(const xVariant& rhs) const { return arithmetic(*this, rhs, '+'); }
xVariant* xVariant::Subtract(const xVariant& rhs) const { return arithmetic(*this, rhs, '-'); }
xVariant* xVariant::Multiply(const xVariant& rhs) const { return arithmetic(*this, rhs, '*'); }
xVariant* xVariant::Divide(const xVariant& rhs) const { return arithmetic(*this, rhs, '/'); }
xVariant* xVariant::Remaind(const xVariant& rhs) const { return arithmetic(*this, rhs, '%'); }

// -(-2147483648) does not fit in int and becomes an xReal 2147483648.
xVariant* xVariant::Negate() const {
  switch (kindOf(*this)) {
    case Kind::Integral: return integralResult(-static_cast<long long>(toInt()));
    case Kind::Point: {
      xPoint3D p = toPoint();
      return new xPoint(std::wstring(), -p.x, -p.y, -p.z);
    }
    case Kind::Text: {
      std::string text = std::string("unary - cannot negate ") + _ClassName();
      throw xExpressionError(std::wstring(text.begin(), text.end()));
    }
    // Reals and kind Other negate as doubles; the base value gives xReal -0.
    default: return new xReal(std::wstring(), -toDouble());
  }
}

// NaN gives 2 from compare, so every ordering test below is false for it.
xVariant* xVariant::CompGT(const xVariant& rhs) const { return boolResult(compare(*this, rhs, ">") == 1); }
xVariant* xVariant::CompGE(const xVariant& rhs) const {
  int c = compare(*this, rhs, ">=");
  return boolResult(c == 1 || c == 0);
}
xVariant* xVariant::CompLT(const xVariant& rhs) const { return boolResult(compare(*this, rhs, "<") == -1); }
xVariant* xVariant::CompLE(const xVariant& rhs) const {
  int c = compare(*this, rhs, "<=");
  return boolResult(c == -1 || c == 0);
}

xVariant* xVariant::CompEQ(const xVariant& rhs) const {
  Kind ka = kindOf(*this);
  Kind kb = kindOf(rhs);
  // With a text on either side both sides compare as texts, so xInt 5 equals xString "5", and a
  // point equals "(1,2,3)" when its text is the same.
  if (ka == Kind::Text || kb == Kind::Text) return boolResult(comparedText(*this) == comparedText(rhs));
  if (ka == Kind::Point || kb == Kind::Point) {
    // A point never equals a non-point, even a number equal to its length.
    if (ka != kb) return boolResult(false);
    xPoint3D p = toPoint();
    xPoint3D q = rhs.toPoint();
    return boolResult(p.x == q.x && p.y == q.y && p.z == q.z);
  }
  if (ka == Kind::Integral && kb == Kind::Integral) return boolResult(toInt() == rhs.toInt());
  // Other mixes compare as doubles, so NaN never equals itself.
  return boolResult(toDouble() == rhs.toDouble());
}

xVariant* xVariant::OpNot() const { return boolResult(!toBool()); }
// Both operands already exist; only their truth values are taken.
xVariant* xVariant::OpOr(const xVariant& rhs) const { return boolResult(toBool() || rhs.toBool()); }
xVariant* xVariant::OpAnd(const xVariant& rhs) const { return boolResult(toBool() && rhs.toBool()); }

// Named members are unknown to the base and raise; xPoint and xArray handle theirs and fall back
// here.
xVariant* xVariant::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
  std::string cls = _ClassName();
  throw xExpressionError(L"unknown member '" + std::wstring(nameBegin, nameEnd) + L"' of " +
                         std::wstring(cls.begin(), cls.end()));
}

// The stack and argument count are ignored; the call always raises for the base.
void xVariant::MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack&, int) {
  std::string cls = _ClassName();
  throw xExpressionError(L"unknown member function '" + std::wstring(nameBegin, nameEnd) +
                         L"' of " + std::wstring(cls.begin(), cls.end()));
}

// ---- numbers as texts and as ints ---------------------------------------------

std::wstring xNumberText(double value) {
  // When os::shortest_wtext gives no text, kNotFinite is raised, so reals without a text form
  // cannot print.
  if (std::optional<std::wstring> text = os::shortest_wtext(value)) return *std::move(text);
  throw xExpressionError(xExpressionError::kNotFinite);
}

// Unlike toInt, which clamps, this refuses values that are not finite or are out of range.
int xCheckedInt(const xVariant& value) {
  const double number = value.toDouble();
  // The range test below is written negated so that a NaN would also fail it.
  if (!std::isfinite(number)) throw xExpressionError(xExpressionError::kNotFinite);
  // Truncated toward zero, so everything above -2^31-1 and below 2^31 fits.
  if (!(number > -2147483649.0 && number < 2147483648.0)) throw xExpressionError(xExpressionError::kBeyondInt);
  // Takes toInt again, so a text goes through its own parsing rather than the double tested above.
  return value.toInt();
}

// ---- xReal -------------------------------------------------------------------

xReal::xReal(const std::wstring& name, double v) : xVariant(name), value(v) {}
// Class-specific allocation routes every xReal made with new through the kept blocks; sized delete
// hands the size back, so deleteValueBlock can tell a kept block.
void* xReal::operator new(std::size_t size) { return newValueBlock(size); }
void xReal::operator delete(void* block, std::size_t size) { deleteValueBlock(block, size); }
const char* xReal::_ClassName() const { return "xReal"; }
xVariant* xReal::Clone() const { return new xReal(*this); }
bool xReal::toBool() const { return value != 0; }
int xReal::toInt() const { return truncateToInt(value); }
double xReal::toDouble() const { return value; }
// Raises for inf and NaN through xNumberText.
std::wstring xReal::toString() const { return xNumberText(value); }

// ---- results of the evaluator -------------------------------------------------

// Made here, where the constructors can be inlined: a kept block and the
// value's few fields, without a name.
xVariant* morvask_detail::newReal(double v) {
  // Global placement new into a kept block; the value is later freed through xReal's operator
  // delete, which takes the block back.
  return ::new (newValueBlock(sizeof(xReal))) xReal(std::wstring(), v);
}
xVariant* morvask_detail::newInt(int v) {
  return ::new (newValueBlock(sizeof(xInt))) xInt(std::wstring(), v);
}
xVariant* morvask_detail::newBool(bool v) {
  return ::new (newValueBlock(sizeof(xBool))) xBool(std::wstring(), v);
}

// ---- xInt --------------------------------------------------------------------

xInt::xInt(const std::wstring& name, int v) : xVariant(name), value(v) {}
void* xInt::operator new(std::size_t size) { return newValueBlock(size); }
void xInt::operator delete(void* block, std::size_t size) { deleteValueBlock(block, size); }
const char* xInt::_ClassName() const { return "xInt"; }
xVariant* xInt::Clone() const { return new xInt(*this); }
bool xInt::toBool() const { return value != 0; }
int xInt::toInt() const { return value; }
// Every int is exact as a double.
double xInt::toDouble() const { return value; }
std::wstring xInt::toString() const { return lexical_cast<std::wstring>(value); }

// ---- xBool -------------------------------------------------------------------

xBool::xBool(const std::wstring& name, bool v) : xVariant(name), value(v) {}
void* xBool::operator new(std::size_t size) { return newValueBlock(size); }
void xBool::operator delete(void* block, std::size_t size) { deleteValueBlock(block, size); }
const char* xBool::_ClassName() const { return "xBool"; }
xVariant* xBool::Clone() const { return new xBool(*this); }
bool xBool::toBool() const { return value; }
int xBool::toInt() const { return value ? 1 : 0; }
double xBool::toDouble() const { return value ? 1 : 0; }
// The same text as is_false and toBool use for texts, so "false" round-trips to a false bool.
std::wstring xBool::toString() const { return value ? L"true" : L"false"; }

// ---- xString -----------------------------------------------------------------

xString::xString(const std::wstring& name, const std::wstring& v) : xVariant(name), value(v) {
  // Refuses an over-long text before any bytes are counted; countBytes then checks the bound again
  // and counts.
  value_limits::checkText(value.size());
  m_counted = countBytes(textBytes(value.size()));
}

// A copy counts its own bytes; the destructor takes off exactly m_counted.
xString::xString(const xString& other) : xVariant(other), value(other.value) {
  m_counted = countBytes(textBytes(value.size()));
}

xString& xString::operator=(const xString& other) {
  if (this != &other) {
    // Counted before anything changes, so if the bound is reached the target keeps its old text
    // and count.
    const std::size_t counted = countBytes(textBytes(other.value.size()));
    xVariant::operator=(other);
    value = other.value;
    // The old text's bytes are taken off only after the new ones were counted.
    uncountBytes(m_counted);
    m_counted = counted;
  }
  return *this;
}

xString::~xString() { uncountBytes(m_counted); }

const char* xString::_ClassName() const { return "xString"; }
xVariant* xString::Clone() const { return new xString(*this); }
// Blank or false-like texts are false; the trimming works on a copy, so value is untouched.
bool xString::toBool() const {
  std::wstring t = value;
  return !trim(t).empty() && !is_false(t);
}
int xString::toInt() const {
  int i = 0;
  if (morvask_detail::parse_text(value, i)) return i;
  return truncateToInt(toDouble());
}
double xString::toDouble() const { return lexical_cast<double>(value, 0.0); }
std::wstring xString::toString() const { return value; }

// Parses "x,y" or "x,y,z", e.g. "(1,2)" gives (1,2,0); "1,2,3,4" or any part that does not parse
// as a real gives (0,0,0).
xPoint3D xString::toPoint() const {
  // "x,y[,z]", optionally in parentheses; anything else is the origin.
  std::wstring t = value;
  trim(t);
  // Only one outer pair is removed, and only when both ends are present.
  if (t.size() >= 2 && t.front() == L'(' && t.back() == L')') t = t.substr(1, t.size() - 2);
  std::vector<std::wstring> parts;
  split_vector(parts, t, L',');
  xPoint3D p;
  if (parts.size() < 2 || parts.size() > 3) return p;
  double c[3] = {0, 0, 0};
  for (size_t i = 0; i < parts.size(); ++i)
    if (!morvask_detail::parse_real(parts[i], c[i])) return xPoint3D();
  return xPoint3D{c[0], c[1], c[2]};
}

// ---- xPoint ------------------------------------------------------------------

xPoint::xPoint(const std::wstring& name, double px, double py, double pz)
    : xVariant(name), x(px), y(py), z(pz) {}
// Delegates to the three-coordinate constructor.
xPoint::xPoint(const std::wstring& name, const xPoint3D& p) : xPoint(name, p.x, p.y, p.z) {}
const char* xPoint::_ClassName() const { return "xPoint"; }
xVariant* xPoint::Clone() const { return new xPoint(*this); }
// True unless all three coordinates are zero.
bool xPoint::toBool() const { return x != 0 || y != 0 || z != 0; }
int xPoint::toInt() const { return truncateToInt(toDouble()); }
// A point as a number is its length: (3,4,0) gives 5, so toInt gives 5 and point + real adds to
// the length.
double xPoint::toDouble() const { return std::sqrt(x * x + y * y + z * z); }
// Raises if a coordinate is inf or NaN, through xNumberText.
std::wstring xPoint::toString() const {
  return L"(" + xNumberText(x) + L"," + xNumberText(y) + L"," + xNumberText(z) + L")";
}
xPoint3D xPoint::toPoint() const { return xPoint3D{x, y, z}; }

// x, y and z are read as new xReal values; other names raise.
xVariant* xPoint::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
  std::wstring_view member(nameBegin, static_cast<size_t>(nameEnd - nameBegin));
  if (member == L"x") return new xReal(std::wstring(), x);
  if (member == L"y") return new xReal(std::wstring(), y);
  if (member == L"z") return new xReal(std::wstring(), z);
  return xVariant::MemberData(nameBegin, nameEnd);
}

// ---- xArray ------------------------------------------------------------------

xArray::xArray(const std::wstring& name) : xVariant(name) {}

xArray::xArray(const xArray& other) : xVariant(other) {
  // Counts before any element is copied, so a refusal copies nothing; each element costs
  // kListElementBytes, whatever it holds.
  m_counted = countBytes(other.items.size() * value_limits::kListElementBytes);
  items.reserve(other.items.size());
  // A deep copy: each element is cloned, not shared.
  for (const auto& item : other.items) items.emplace_back(item->Clone());
}

xArray::~xArray() { uncountBytes(m_counted); }

// Sets the count to the list's current length; no bound is checked here, that is left to checkList
// before growing.
void xArray::recount() {
  const std::size_t bytes = items.size() * value_limits::kListElementBytes;
  // Adding the new count before removing the old keeps the total from reading lower than the bytes
  // actually alive.
  g_valueBytes.fetch_add(bytes, std::memory_order_relaxed);
  uncountBytes(m_counted);
  m_counted = bytes;
}

xArray& xArray::operator=(const xArray& other) {
  if (this != &other) {
    // Copied first, so a refusal leaves the target as it was; the copy's destructor later takes
    // off its own count once its items are moved out.
    xArray copy(other);
    xVariant::operator=(other);
    items = std::move(copy.items);
    recount();
  }
  return *this;
}

const char* xArray::_ClassName() const { return "xArray"; }
xVariant* xArray::Clone() const { return new xArray(*this); }
// True for any non-empty array, whatever its elements hold.
bool xArray::toBool() const { return !items.empty(); }

std::wstring xArray::toString() const {
  std::wstring text = L"[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += L",";
    const std::wstring item = items[i]->toString();
    // Checks the growing text before each append, so "[" + items + "]" stops at the text bound
    // instead of growing past it.
    value_limits::checkText(text.size() + item.size() + 1);
    text += item;
  }
  return text + L"]";
}

// length and size give the element count as a new xInt.
xVariant* xArray::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
  std::wstring_view member(nameBegin, static_cast<size_t>(nameEnd - nameBegin));
  if (member == L"length" || member == L"size")
    return new xInt(std::wstring(), static_cast<int>(items.size()));
  return xVariant::MemberData(nameBegin, nameEnd);
}

// Arguments are popped from the top, so the last one pushed comes first; each call pushes one
// result except clear, which pushes nothing.
void xArray::MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                        int argCount) {
  std::wstring_view member(nameBegin, static_cast<size_t>(nameEnd - nameBegin));
  // Pops without deleting and takes ownership, so the argument is freed when the unique_ptr ends
  // unless it is moved into the array.
  auto takeArgument = [&stack]() {
    xVariant* value = stack.top();
    stack.pop(false);
    return std::unique_ptr<xVariant>(value);
  };
  if ((member == L"length" || member == L"size") && argCount == 0) {
    stack.push(new xInt(std::wstring(), static_cast<int>(items.size())));
  } else if (member == L"get" && argCount == 1) {
    // A copy of the element; the empty value outside the array.
    int index = takeArgument()->toInt();
    // Out of range, including negative, gives an empty value rather than raising.
    if (index >= 0 && index < static_cast<int>(items.size()))
      stack.push(items[static_cast<size_t>(index)]->Clone());
    else
      stack.push(new xVariant());
  } else if ((member == L"add" || member == L"push") && argCount == 1) {
    std::unique_ptr<xVariant> value = takeArgument();
    // Checked before growing, so a refused push leaves the array and the count unchanged.
    value_limits::checkList(items.size() + 1);
    // Elements are kept without names.
    value->SetName(std::wstring());
    items.push_back(std::move(value));
    // Pushes the new length as the result: adding to [1,2] gives 3.
    recount();
    stack.push(new xInt(std::wstring(), static_cast<int>(items.size())));
  } else if (member == L"set" && argCount == 2) {
    // The value was pushed last, so it is taken before the index.
    std::unique_ptr<xVariant> value = takeArgument();
    int index = takeArgument()->toInt();
    // Unlike get, set raises for an index outside the array.
    if (index < 0 || index >= static_cast<int>(items.size()))
      throw xExpressionError(L"array index out of range in set");
    value->SetName(std::wstring());
    items[static_cast<size_t>(index)] = std::move(value);
    stack.push(new xInt(std::wstring(), static_cast<int>(items.size())));
  } else if (member == L"clear" && argCount == 0) {
    // Releases every element and drops the count to zero; nothing is pushed.
    items.clear();
    recount();
  } else {
    // Unknown names and wrong argument counts raise through the base.
    xVariant::MemberFunc(nameBegin, nameEnd, stack, argCount);
  }
}

// ---- value bounds --------------------------------------------------------------

xValueLimitError::xValueLimitError(const std::wstring& message, const std::wstring& expression,
                                   std::size_t position)
    : xExpressionError(message, expression, position) {}
xValueLimitError::~xValueLimitError() = default;

namespace value_limits {

// A process-wide total of text and list bytes, shared by all threads.
std::size_t valueBytes() { return g_valueBytes.load(std::memory_order_relaxed); }
std::size_t maxValueBytes() { return g_maxValueBytes.load(std::memory_order_relaxed); }
void setMaxValueBytes(std::size_t bytes) { g_maxValueBytes.store(bytes, std::memory_order_relaxed); }

// Tests a length without counting it, raising if the text is too long or its bytes would pass the
// bound.
void checkText(std::size_t length) {
  if (length > kMaxTextLength)
    throw xValueLimitError(L"text longer than " + std::to_wstring(kMaxTextLength) + L" characters");
  const std::size_t bytes = textBytes(length);
  const std::size_t bound = maxValueBytes();
  if (bytes > bound || valueBytes() > bound - bytes)
    throw xValueLimitError(L"values take more than " + megabytes(bound));
}

// Tests the list length and one more element's bytes, for a push that adds one element.
void checkList(std::size_t length) {
  if (length > kMaxListLength)
    throw xValueLimitError(L"list longer than " + std::to_wstring(kMaxListLength) + L" elements");
  const std::size_t bound = maxValueBytes();
  if (kListElementBytes > bound || valueBytes() > bound - kListElementBytes)
    throw xValueLimitError(L"values take more than " + megabytes(bound));
}

}  // namespace value_limits

// ---- xStack ------------------------------------------------------------------

xStack::~xStack() {
  // The stack owns its values and deletes those still on it.
  for (xVariant* value : m_values) delete value;
}

void xStack::push(xVariant* value) {
  // A null value is ignored and does not count as a push.
  if (value == nullptr) return;
  m_values.push_back(value);
  // Counts pushes made over the stack's life; pops do not lower it.
  ++m_pushes;
}

// Popping an empty stack does nothing; with deleteValue false the caller must already hold the top
// pointer and now owns it.
void xStack::pop(bool deleteValue) {
  if (m_values.empty()) return;
  if (deleteValue) delete m_values.back();
  m_values.pop_back();
}
