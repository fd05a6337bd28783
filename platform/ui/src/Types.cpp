// Names of notification codes, mnemonic stripping and dialog-unit conversion.
#include <cmath>

#include "ui/Template.h"
#include "ui/Types.h"

namespace ui {

// Each listed code maps to a lower-case readable name; any value outside the listed enumerators
// falls through the switch to "?".
const char* notifyName(Notify code) {
  switch (code) {
    case Notify::Clicked: return "clicked";
    case Notify::DoubleClicked: return "double-clicked";
    case Notify::SelChange: return "selection changed";
    case Notify::TextChange: return "text changed";
    case Notify::CheckChange: return "check changed";
    case Notify::ItemChange: return "item changed";
    case Notify::DropDown: return "dropped down";
    case Notify::CloseUp: return "closed up";
    case Notify::SpinDelta: return "spin";
    case Notify::PropertyChanged: return "property changed";
    case Notify::CellChanged: return "cell changed";
    case Notify::ButtonClicked: return "button clicked";
    case Notify::KillFocus: return "focus lost";
  }
  return "?";
}

// Each single '&' is dropped and each "&&" becomes one literal '&', so "Save && &Exit" gives "Save
// & Exit"; a lone '&' at the end is dropped too.
std::wstring stripMnemonic(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&') {
        out += L'&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// The caption matches when it equals ref as written, or as shown with its mnemonic markers
// removed, or when its text before a trailing bracketed mnemonic equals ref.
bool captionMatches(const std::wstring& caption, const std::wstring& ref) {
  if (caption == ref) return true;
  const std::wstring shown = stripMnemonic(caption);
  if (shown == ref) return true;
  // A mnemonic in brackets at the end ("截面特性（&P）", "梁(&B)") may be left out.
  for (const wchar_t* open : {L"(&", L"（&"}) {
    const std::size_t at = caption.rfind(open);
    // The bracket must not start the caption and may span at most five characters from its
    // opening, so "梁(&B)" (bracket part of four characters) matches "梁", while a longer tail is
    // never cut.
    if (at != std::wstring::npos && at > 0 && caption.size() - at <= 5 && stripMnemonic(caption.substr(0, at)) == ref)
      return true;
  }
  return false;
}

// Base units scale linearly from 6 by 13 at font size 8; a size of zero or below is treated as 8.
double dialogBaseX(int fontSize) { return 6.0 * (fontSize > 0 ? fontSize : 8) / 8.0; }
double dialogBaseY(int fontSize) { return 13.0 * (fontSize > 0 ? fontSize : 8) / 8.0; }

// One horizontal unit is a quarter of base X and one vertical unit an eighth of base Y. Each edge
// is rounded on its own and the size is taken as the difference, so rectangles that touch in
// dialog units still touch in pixels. At size 8, x 10 and width 50 give left 15 and right 90, so
// width 75.
Rect dialogUnitsToPixels(const Rect& du, int fontSize) {
  const double bx = dialogBaseX(fontSize) / 4.0;
  const double by = dialogBaseY(fontSize) / 8.0;
  auto px = [](double v) { return static_cast<int>(std::lround(v)); };
  const int left = px(du.x * bx), top = px(du.y * by);
  return Rect{left, top, px((du.x + du.width) * bx) - left, px((du.y + du.height) * by) - top};
}

}  // namespace ui
