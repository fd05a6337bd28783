#pragma once
// Script values of the expression evaluator.
//
// xVariant is the base of every value: a name plus 26 virtual operations in a
// fixed order (other libraries subclass it and rely on that order). A plain
// xVariant is the empty value. The value classes xReal, xInt, xBool, xString,
// xPoint and xArray keep their value in a public member that callers read
// after IsKindOf.
//
// Ownership: every operation that returns xVariant* returns a new value owned
// by the caller; it never returns null. xStack owns what is pushed onto it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "MorvaskApi.h"

class xStack;

// Three coordinates, the result of xVariant::toPoint.
struct xPoint3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

class MORVASK_API xVariant {
 public:
  explicit xVariant(const std::wstring& name = std::wstring());
  xVariant(const xVariant& other);
  xVariant& operator=(const xVariant& other);

  const std::wstring& GetName() const { return m_name; }
  std::wstring& GetName() { return m_name; }
  void SetName(const std::wstring& name) { m_name = name; }

  // The virtual operations, in their fixed slot order.
  // Narrow class name, e.g. "xReal"; the plain value answers "xVariant".
  virtual const char* _ClassName() const;
  // True when className equals _ClassName() exactly (no base classes).
  virtual bool IsKindOf(const char* className) const;
  // A new value of the same class, name and content.
  virtual xVariant* Clone() const;
  virtual ~xVariant();
  // Same as toBool().
  virtual explicit operator bool() const;
  virtual bool toBool() const;
  virtual int toInt() const;
  virtual double toDouble() const;
  virtual std::wstring toString() const;
  virtual xPoint3D toPoint() const;
  // Arithmetic, comparisons and logic: a new unnamed value. The base versions
  // work on any pair of values through the conversions above (see README);
  // a pair they cannot combine raises xExpressionError.
  virtual xVariant* Plus(const xVariant& rhs) const;
  virtual xVariant* Subtract(const xVariant& rhs) const;
  virtual xVariant* Multiply(const xVariant& rhs) const;
  virtual xVariant* Divide(const xVariant& rhs) const;
  virtual xVariant* Remaind(const xVariant& rhs) const;
  virtual xVariant* Negate() const;
  virtual xVariant* CompGT(const xVariant& rhs) const;
  virtual xVariant* CompGE(const xVariant& rhs) const;
  virtual xVariant* CompLT(const xVariant& rhs) const;
  virtual xVariant* CompLE(const xVariant& rhs) const;
  virtual xVariant* CompEQ(const xVariant& rhs) const;
  virtual xVariant* OpNot() const;
  virtual xVariant* OpOr(const xVariant& rhs) const;
  virtual xVariant* OpAnd(const xVariant& rhs) const;
  // `value.name`: a new value owned by the caller. The name is the range
  // [nameBegin, nameEnd). The base knows no member and raises xExpressionError.
  virtual xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd);
  // `value.name(args)`: the arguments are on the stack in call order (the last
  // on top), argCount of them. An implementation pops what it uses and pushes
  // at most one new result; pushing nothing gives the empty value. The base
  // knows no member function and raises xExpressionError.
  virtual void MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                          int argCount);

 protected:
  std::wstring m_name;
};

// A number as the expression language writes it into a text (`toString` of
// xReal and xPoint, so text `+` and asString): its twelve significant digits
// in their shortest form (os::shortest_text: 1.1+2.2 gives 3.3), which is
// what a drawing shows. A number that is not finite has no text: raises
// xExpressionError (xExpressionError::kNotFinite).
MORVASK_API std::wstring xNumberText(double value);

// The value as an int: toInt(), but raising xExpressionError instead of
// clamping when its number is not finite (kNotFinite) or lies beyond the int
// range (kBeyondInt). Script int declarations and asInt take it.
MORVASK_API int xCheckedInt(const xVariant& value);

class MORVASK_API xReal : public xVariant {
 public:
  // Results of nearly every evaluation: each thread keeps freed blocks of
  // this size for reuse (a subclass of another size uses the heap).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
  explicit xReal(const std::wstring& name = std::wstring(), double value = 0);
  const char* _ClassName() const override;
  xVariant* Clone() const override;
  bool toBool() const override;
  int toInt() const override;
  double toDouble() const override;
  std::wstring toString() const override;

  double value;
};

class MORVASK_API xInt : public xVariant {
 public:
  // Results of nearly every evaluation: each thread keeps freed blocks of
  // this size for reuse (a subclass of another size uses the heap).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
  explicit xInt(const std::wstring& name = std::wstring(), int value = 0);
  const char* _ClassName() const override;
  xVariant* Clone() const override;
  bool toBool() const override;
  int toInt() const override;
  double toDouble() const override;
  std::wstring toString() const override;

  int value;
};

class MORVASK_API xBool : public xVariant {
 public:
  // Results of nearly every evaluation: each thread keeps freed blocks of
  // this size for reuse (a subclass of another size uses the heap).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
  explicit xBool(const std::wstring& name = std::wstring(), bool value = false);
  const char* _ClassName() const override;
  xVariant* Clone() const override;
  bool toBool() const override;
  int toInt() const override;
  double toDouble() const override;
  std::wstring toString() const override;

  bool value;
};

class MORVASK_API xString : public xVariant {
 public:
  // A text longer than value_limits::kMaxTextLength, or one that would pass
  // the bound on all values, raises xValueLimitError (ValueLimits.h).
  explicit xString(const std::wstring& name = std::wstring(),
                   const std::wstring& value = std::wstring());
  xString(const xString& other);
  xString& operator=(const xString& other);
  ~xString() override;
  const char* _ClassName() const override;
  xVariant* Clone() const override;
  bool toBool() const override;
  int toInt() const override;
  double toDouble() const override;
  std::wstring toString() const override;
  xPoint3D toPoint() const override;

  std::wstring value;

 private:
  // Bytes counted for this text in value_limits::valueBytes().
  std::size_t m_counted = 0;
};

class MORVASK_API xPoint : public xVariant {
 public:
  explicit xPoint(const std::wstring& name = std::wstring(), double x = 0, double y = 0,
                  double z = 0);
  xPoint(const std::wstring& name, const xPoint3D& point);
  const char* _ClassName() const override;
  xVariant* Clone() const override;
  bool toBool() const override;
  int toInt() const override;
  double toDouble() const override;  // the length of the vector
  std::wstring toString() const override;
  xPoint3D toPoint() const override;
  xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;

  double x;
  double y;
  double z;
};

class MORVASK_API xArray : public xVariant {
 public:
  // Adding past value_limits::kMaxListLength elements raises xValueLimitError.
  explicit xArray(const std::wstring& name = std::wstring());
  xArray(const xArray& other);
  xArray& operator=(const xArray& other);
  ~xArray() override;
  const char* _ClassName() const override;
  xVariant* Clone() const override;
  bool toBool() const override;
  std::wstring toString() const override;
  xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;
  void MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                  int argCount) override;

  // The elements in order, owned by the array.
  std::vector<std::unique_ptr<xVariant>> items;

 private:
  // Counts the elements in value_limits::valueBytes() again.
  void recount();
  std::size_t m_counted = 0;
};

// The argument stack of function and member calls. Owns its values.
class MORVASK_API xStack {
 public:
  xStack() = default;
  ~xStack();
  xStack(const xStack&) = delete;
  xStack& operator=(const xStack&) = delete;

  int size() const { return static_cast<int>(m_values.size()); }
  bool empty() const { return m_values.empty(); }
  // The top value (still owned by the stack), or null when empty.
  xVariant* top() const { return m_values.empty() ? nullptr : m_values.back(); }
  // Takes ownership; null is ignored.
  void push(xVariant* value);
  // Removes the top value; deletes it unless deleteValue is false (the caller
  // then owns it). Does nothing on an empty stack.
  void pop(bool deleteValue = true);
  // How many values were ever pushed (the evaluator uses it to see whether a
  // call pushed a result).
  unsigned pushes() const { return m_pushes; }

 private:
  std::vector<xVariant*> m_values;
  unsigned m_pushes = 0;
};

// Owns one value, like std::unique_ptr<xVariant>.
class xVariantPointer {
 public:
  xVariantPointer(xVariant* value = nullptr) : m_value(value) {}
  ~xVariantPointer() { delete m_value; }
  xVariantPointer(const xVariantPointer&) = delete;
  xVariantPointer& operator=(const xVariantPointer&) = delete;
  xVariantPointer(xVariantPointer&& other) noexcept : m_value(other.release()) {}
  xVariantPointer& operator=(xVariantPointer&& other) noexcept {
    reset(other.release());
    return *this;
  }
  xVariantPointer& operator=(xVariant* value) {
    reset(value);
    return *this;
  }

  xVariant* get() const { return m_value; }
  xVariant* operator->() const { return m_value; }
  xVariant& operator*() const { return *m_value; }
  explicit operator bool() const { return m_value != nullptr; }
  xVariant* release() {
    xVariant* value = m_value;
    m_value = nullptr;
    return value;
  }
  void reset(xVariant* value = nullptr) {
    if (value == m_value) return;
    delete m_value;
    m_value = value;
  }

 private:
  xVariant* m_value;
};
