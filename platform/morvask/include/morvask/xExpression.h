#pragma once
// The expression evaluator, its error type and the process-wide function
// registry. The grammar is written down in platform/morvask/README.md.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "MorvaskApi.h"
#include "morvask/xVariant.h"

// The one exception the evaluator raises: a malformed expression, an unknown
// name, function or member, a call that gives no result, or values an
// operator cannot combine. what() is the message in UTF-8.
class MORVASK_API xExpressionError : public std::runtime_error {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // The messages of the conversions a value refuses: a number that is not
  // finite written as text or taken as an int, a number beyond the int range
  // taken as an int.
  static constexpr const wchar_t* kNotFinite = L"value is not finite";
  static constexpr const wchar_t* kBeyondInt = L"value beyond the int range";

  explicit xExpressionError(const std::wstring& message,
                            const std::wstring& expression = std::wstring(),
                            std::size_t position = npos);
  ~xExpressionError() override;

  // The message without the expression text.
  const std::wstring& message() const { return m_message; }
  // The expression being evaluated (empty when raised outside Eval).
  const std::wstring& expression() const { return m_expression; }
  // Offset of the fault in expression(), or npos.
  std::size_t position() const { return m_position; }

 private:
  std::wstring m_message;
  std::wstring m_expression;
  std::size_t m_position;
};

// A set of named values and the evaluator over them.
class MORVASK_API xExpression {
 public:
  xExpression();
  ~xExpression();
  // Copies clone every value.
  xExpression(const xExpression& other);
  xExpression& operator=(const xExpression& other);

  // Takes ownership of value (null is ignored). A value with the name of an
  // earlier one replaces it: the earlier one is deleted.
  void AddVariant(xVariant* value);
  // The value of that name (still owned by the expression), or null.
  xVariant* Find(const std::wstring& name) const;
  // Evaluates text and returns a new value owned by the caller, never null.
  // An empty or blank text gives the empty value (a plain xVariant).
  // Raises xExpressionError on a malformed expression or an unknown name.
  // The parsed form of a text is kept (per thread, a bounded number of texts)
  // and reused when the same text is evaluated again.
  xVariant* Eval(const std::wstring& text);
  // The same as Eval(text)->toDouble(), toInt() or toBool() on the value
  // given (and deleted), with the same errors; a number result is converted
  // without making the value on the heap.
  double EvalDouble(const std::wstring& text);
  int EvalInt(const std::wstring& text);
  bool EvalBool(const std::wstring& text);

  // The values in the order they were added.
  const std::vector<xVariant*>& Variants() const { return m_values; }
  // Deletes every value.
  void Clear();

 private:
  friend struct xExpressionStamp;

  // The index of the values by name. Each name added gets an entry (in the
  // order the names came; a later value of a name takes its entry over;
  // names leave only with Clear) with its hash, a copy of the name and its
  // value. Entries and name copies lie in blocks that never move, so the
  // index grows without copying them. The slots find the entries: open
  // addressing with linear probing in a table of a power-of-two size, at
  // most half full; a slot holds the entry's number + 1 (0: empty) in its
  // low half and the high half of the name's hash in its high half.
  struct NameEntry {
    std::uint64_t hash;
    const wchar_t* name;  // in a block of m_nameBlocks
    std::size_t length;
    xVariant* value;
  };
  NameEntry& entryAt(std::size_t number) const;
  NameEntry* entryOf(const wchar_t* name, std::size_t length, std::uint64_t hash,
                     std::uint64_t** emptySlot) const;
  void reserveEntry(std::size_t length);
  void addEntry(const std::wstring& name, std::uint64_t hash, std::uint64_t* slot,
                xVariant* value);
  void growIndex(std::size_t names);

  std::vector<xVariant*> m_values;
  std::vector<std::unique_ptr<NameEntry[]>> m_entryBlocks;
  std::size_t m_entryCount = 0;
  std::vector<std::unique_ptr<wchar_t[]>> m_nameBlocks;
  wchar_t* m_nameFree = nullptr;  // where the next name copy goes in the last name block
  std::size_t m_nameRoom = 0;      // characters free there
  std::vector<std::uint64_t> m_slots;
  std::uint64_t m_stamp;  // new whenever the set of values changes (0: take a new one)
};

// A named script function. Call gets the argument stack with argCount
// arguments pushed in call order (the last on top); it pops them and pushes
// one new unnamed result. Pushing nothing means the call failed.
class MORVASK_API xFunction {
 public:
  explicit xFunction(const std::wstring& name);
  virtual ~xFunction();
  virtual void Call(xStack& stack, int argCount) = 0;

  const std::wstring& GetName() const { return m_name; }

 private:
  std::wstring m_name;
};

// A function that can also be worked out on plain numbers. When every
// argument of a call is a number (an xInt, xReal or xBool, or arithmetic over
// them), the evaluator may call CallNumbers with the arguments' toDouble()
// instead of Call. It sets result to the value that Call would push as an
// xReal and returns true, or returns false to leave the call to Call (e.g.
// on a wrong number of arguments). It must have no side effects and must not
// throw. Whether a name is such a function is settled when a text is parsed.
class MORVASK_API xNumericFunction : public xFunction {
 public:
  explicit xNumericFunction(const std::wstring& name);
  ~xNumericFunction() override;
  virtual bool CallNumbers(const double* args, int argCount, double& result) const = 0;
};

// Registers a function for every evaluator of the process, typically from a
// static object:   static FunctionAdd addPow(new func_pow);
// The FunctionAdd owns the function object: when it is destroyed (its
// library unloaded, or the process ending) the function is unregistered and
// deleted. When a name is registered twice, the first registration stays
// while it lives. Safe to use from static initialisers of any library (the
// registry is created on first use).
class MORVASK_API FunctionAdd {
 public:
  explicit FunctionAdd(xFunction* function);
  ~FunctionAdd();
  FunctionAdd(const FunctionAdd&) = delete;
  FunctionAdd& operator=(const FunctionAdd&) = delete;

 private:
  xFunction* m_function;
};

// The registered function of that name, or null.
MORVASK_API xFunction* FunctionFind(const std::wstring& name);
