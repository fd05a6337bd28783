// Registers functions from static initialisers of another shared library and
// defines a value class of its own, the way the toolbox's libraries use the
// base library.
#include <string>
#include <vector>

#include "Morvask.h"

namespace {

// f(x) = x * factor, as a real.
class ScaleFunction : public xFunction {
 public:
  ScaleFunction(const std::wstring& name, double factor) : xFunction(name), m_factor(factor) {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1 || stack.size() < 1) return;
    xVariantPointer arg = stack.top();
    stack.pop(false);
    stack.push(new xReal(std::wstring(), arg->toDouble() * m_factor));
  }

 private:
  double m_factor;
};

// A list of texts answering `count` and `item(i)`.
class PluginList : public xVariant {
 public:
  explicit PluginList(const std::wstring& name) : xVariant(name) {}
  const char* _ClassName() const override { return "PluginList"; }
  xVariant* Clone() const override { return new PluginList(*this); }
  std::wstring toString() const override {
    std::wstring text;
    for (const auto& item : items) text += (text.empty() ? L"" : L",") + item;
    return text;
  }
  xVariant* MemberData(const wchar_t* begin, const wchar_t* end) override {
    if (std::wstring(begin, end) == L"count")
      return new xInt(std::wstring(), static_cast<int>(items.size()));
    return new xVariant();
  }
  void MemberFunc(const wchar_t* begin, const wchar_t* end, xStack& stack, int argCount) override {
    if (std::wstring(begin, end) == L"item" && argCount == 1) {
      xVariantPointer arg = stack.top();
      stack.pop(false);
      int i = arg->toInt();
      if (i >= 0 && i < static_cast<int>(items.size()))
        stack.push(new xString(std::wstring(), items[static_cast<size_t>(i)]));
      else
        stack.push(new xVariant());
      return;
    }
    xVariant::MemberFunc(begin, end, stack, argCount);
  }

  std::vector<std::wstring> items;
};

FunctionAdd addTwice(new ScaleFunction(L"plugin_twice", 2));
// Registered twice in this order: the first stays.
FunctionAdd addDupFirst(new ScaleFunction(L"plugin_dup", 10));
FunctionAdd addDupSecond(new ScaleFunction(L"plugin_dup", 20));
// The test program registers this name before the library is loaded.
FunctionAdd addShared(new ScaleFunction(L"shared_name", 1000));

}  // namespace

extern "C" __attribute__((visibility("default"))) xVariant* morvask_test_make_list(
    const wchar_t* name, const wchar_t* items) {
  auto* list = new PluginList(name);
  split_vector(list->items, items, L',', true);
  return list;
}
