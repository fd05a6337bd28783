// In-place edited values: texts of values, typed text to values, options.
#include "ui/Cell.h"

#include <charconv>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "Paint.h"

namespace ui {

namespace {

// Returns the text without leading and trailing white space, as std::iswspace judges it; a text of
// only spaces gives an empty string because b walks up to e.
std::wstring trimmed(const std::wstring& t) {
  std::size_t b = 0, e = t.size();
  while (b < e && std::iswspace(t[b])) ++b;
  while (e > b && std::iswspace(t[e - 1])) --e;
  return t.substr(b, e - b);
}

// Accepts only a whole base-10 integer after trimming: wcstol must use up every character, set no
// errno and give a value inside the 32-bit range, or false comes back and out is left alone; " 42
// " gives 42, while "4x" and "" fail.
bool parseInt(const std::wstring& text, int& out) {
  const std::wstring t = trimmed(text);
  if (t.empty()) return false;
  wchar_t* end = nullptr;
  errno = 0;
  const long v = std::wcstol(t.c_str(), &end, 10);
  if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Same whole-text rule for a double, and isfinite also refuses "inf", "nan" and values such as
// "1e999" that overflow to infinity.
bool parseDouble(const std::wstring& text, double& out) {
  const std::wstring t = trimmed(text);
  if (t.empty()) return false;
  wchar_t* end = nullptr;
  const double v = std::wcstod(t.c_str(), &end);
  if (*end != 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// to_chars gives the shortest text that reads back to the same double; its narrow characters are
// widened one by one, and a failure yields "0".
std::wstring formatNumber(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  if (r.ec != std::errc()) return L"0";
  return std::wstring(buf, r.ptr);
}

Cell::~Cell() = default;

// The variant's index picks the text; index 0 and any unlisted index give an empty string, and a
// bool shows the cell's own true/false texts.
std::wstring Cell::valueText() const {
  switch (value_.index()) {
    case 1: return std::get<bool>(value_) ? trueText_ : falseText_;
    case 2: return std::to_wstring(std::get<int>(value_));
    case 3: return formatNumber(std::get<double>(value_));
    case 4: return std::get<std::wstring>(value_);
    default: return {};
  }
}

// Parsing follows the type the value already holds, so a bad text for bool, int or double returns
// false and leaves the value as it was; any other index takes the untrimmed text as given.
bool Cell::setValueFromText(const std::wstring& text) {
  switch (value_.index()) {
    case 1: {
      const std::wstring t = trimmed(text);
      // After trimming, the cell's own true text is accepted beside the fixed spellings.
      if (t == trueText_ || t == L"true" || t == L"True" || t == L"1") {
        setValue(true);
        return true;
      }
      if (t == falseText_ || t == L"false" || t == L"False" || t == L"0") {
        setValue(false);
        return true;
      }
      return false;
    }
    case 2: {
      int v = 0;
      if (!parseInt(text, v)) return false;
      setValue(v);
      return true;
    }
    case 3: {
      double v = 0;
      if (!parseDouble(text, v)) return false;
      setValue(v);
      return true;
    }
    default:
      setValue(text);
      return true;
  }
}

void Cell::paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t textColor) const {
  paint::drawText(surface, valueText(), area, textColor, paint::Align::Left, valueBold());
}

double valueTextWidth(gfx::Surface& surface, const std::wstring& text, bool bold) {
  return paint::textWidth(surface, text, bold);
}

void Cell::addOption(const std::wstring& text) { options_.push_back(text); }

// changed() is called because a bool cell's shown text comes from these two strings.
void Cell::setBooleanTexts(const std::wstring& trueText, const std::wstring& falseText) {
  trueText_ = trueText;
  falseText_ = falseText;
  changed();
}

}  // namespace ui
