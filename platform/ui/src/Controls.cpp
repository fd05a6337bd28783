// The plain controls: buttons, statics, links, edits, progress bars and
// custom-drawn controls; their user actions and their pictures.
#include "ui/Controls.h"

#include <algorithm>
#include <cwctype>

#include "Paint.h"
#include "WindowInternal.h"
#include "ui/Script.h"

namespace ui {

namespace {

// Null-safe test used for both walks over a run of neighbouring radio siblings.
bool isRadio(const Window* w) { return w && w->kind() == Kind::RadioButton; }

}  // namespace

// --- Button -------------------------------------------------------------------

std::vector<Button*> radioGroup(Button* button) {
  std::vector<Button*> group;
  // A button that is not a radio, or has no parent, is a group of its own.
  if (!isRadio(button) || !button->parent()) return {button};
  const auto& sib = button->parent()->children();
  auto at = std::find(sib.begin(), sib.end(), button);
  // Back to the start of the run: a style_group radio or the first radio.
  auto first = at;
  while (!(*first)->hasStyle(style_group) && first != sib.begin() && isRadio(*(first - 1))) --first;
  // From the group's first radio, collects radios until a non-radio or the next style_group radio,
  // which starts another group; with siblings A(group) B C D(group) E, a click on C gives A, B, C.
  for (auto it = first; it != sib.end() && isRadio(*it); ++it) {
    if (it != first && (*it)->hasStyle(style_group)) break;
    // A radio-kind window that is not a Button object is skipped, not added.
    if (auto* b = dynamic_cast<Button*>(*it)) group.push_back(b);
  }
  return group;
}

// A check box flips its state; a radio clears every other member of its group and then checks
// itself, so only one stays on. All kinds then take focus and notify Clicked.
void Button::userClick() {
  if (kind() == Kind::CheckBox) {
    // Any check value other than 1 becomes 1.
    setCheck(check_ == 1 ? 0 : 1);
  } else if (kind() == Kind::RadioButton) {
    for (Button* b : radioGroup(this))
      if (b != this) b->setCheck(0);
    setCheck(1);
  }
  setFocus();
  notifyParent(Notify::Clicked);
}

void Button::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  const bool on = isUsable();
  const std::wstring label = stripMnemonic(text());
  const std::uint32_t ink = on ? kText : kGrayText;
  switch (kind()) {
    case Kind::CheckBox:
      // The 13-pixel box is centred vertically by (h - 13) / 2, and the label starts 17 pixels in,
      // to the right of it.
      checkBox(s, 0, (h - 13) / 2, check_, on);
      drawText(s, label, gfx::RectF{17, 0, w - 17, h}, ink);
      return;
    case Kind::RadioButton:
      radio(s, 0, (h - 13) / 2, check_ == 1, on);
      drawText(s, label, gfx::RectF{17, 0, w - 17, h}, ink);
      return;
    default:
      break;
  }
  // A usable default button gets a double highlight frame; an unusable button is drawn in fixed
  // grays whatever its kind.
  fill(s, gfx::RectF{0, 0, w, h}, on ? kButtonFace : 0xFFCCCCCC);
  if (isDefault() && on) {
    frame(s, gfx::RectF{0, 0, w, h}, kHighlight);
    frame(s, gfx::RectF{1, 1, w - 2, h - 2}, kHighlight);
  } else {
    frame(s, gfx::RectF{0, 0, w, h}, on ? kButtonBorder : 0xFFBFBFBF);
  }
  drawText(s, label, gfx::RectF{3, 0, w - 6, h}, ink, Align::Center);
}

// --- Static -------------------------------------------------------------------

void Static::userClick() {
  // A link click counts the open and writes the address to the transcript; every static still
  // notifies Clicked.
  if (kind() == Kind::Link) {
    ++opened_;
    writeTranscript(L"link " + stripMnemonic(text()) + L" -> " + address_);
  }
  notifyParent(Notify::Clicked);
}

void Static::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  const bool on = isUsable();
  const std::wstring label = stripMnemonic(text());
  if (kind() == Kind::GroupBox) {
    // The group frame starts 7 pixels down, so the caption sits across its top line on a
    // face-coloured patch 6 pixels wider than the text, capped at w - 12.
    const double tw = label.empty() ? 0 : textWidth(s, label) + 6;
    const double top = 7;
    frame(s, gfx::RectF{0, top, w, h - top}, kGroupLine);
    if (tw > 0) {
      fill(s, gfx::RectF{6, 0, std::min(tw, w - 12), 15}, kFace);
      textTop(s, label, gfx::RectF{9, 0, w - 18, 15}, on ? kText : kGrayText);
    }
    return;
  }
  if (hasStyle(style_border) || hasStyle(style_sunken)) frame(s, gfx::RectF{0, 0, w, h}, kBorder);
  // A nonzero color_ overrides the kind's colour, but a disabled static is always gray.
  std::uint32_t ink = color_ ? color_ : (kind() == Kind::Link ? kLink : kText);
  if (!on) ink = kGrayText;
  const Align align = hasStyle(style_center) ? Align::Center : hasStyle(style_right) ? Align::Right : Align::Left;
  const auto lines = wrap(s, label, w);
  double y = 0;
  for (const auto& l : lines) {
    // Lines stop once the next would end more than 4 pixels below the bottom, so a slightly
    // clipped last line is still drawn.
    if (y + kLineHeight > h + 4) break;
    textTop(s, l, gfx::RectF{0, y, w, kLineHeight}, ink, align);
    if (kind() == Kind::Link && !l.empty()) {
      const double lw = std::min(textWidth(s, l), w);
      // The link underline is as wide as the line's text, but never wider than the control.
      line(s, 0, y + 14.5, lw, y + 14.5, ink);
    }
    y += kLineHeight;
  }
}

// --- Edit -----------------------------------------------------------------------

void Edit::setReadOnly(bool on) {
  // Only the read-only bit changes; other style bits are kept.
  setStyle(on ? (style() | style_readonly) : (style() & ~style_readonly));
  invalidate();
}

// Typed text replaces the whole content. Newlines are dropped unless multiline, non-digits are
// dropped with style_number, and the result is cut to limit_ when that is positive: number style,
// limit 3 and "12a345" give "123". Read-only returns false without taking focus.
bool Edit::userType(const std::wstring& typed) {
  if (isReadOnly()) return false;
  std::wstring t;
  for (wchar_t c : typed) {
    if (!hasStyle(style_multiline) && (c == L'\n' || c == L'\r')) continue;
    if (hasStyle(style_number) && !(c >= L'0' && c <= L'9')) continue;
    t += c;
  }
  if (limit_ > 0 && static_cast<int>(t.size()) > limit_) t.resize(static_cast<std::size_t>(limit_));
  setFocus();
  const bool changed = t != text();
  setText(t);
  // TextChange goes out only when the text really differs.
  if (changed) notifyParent(Notify::TextChange);
  return true;
}

void Edit::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  const bool on = isUsable();
  field(s, gfx::RectF{0, 0, w, h}, on, isReadOnly());
  std::wstring t = text();
  // A password shows one dot per character, so the length stays visible.
  if (hasStyle(style_password)) t.assign(t.size(), L'\x25CF');
  const std::uint32_t ink = on ? kText : kGrayText;
  if (hasStyle(style_multiline)) {
    // The inner width leaves 3-pixel margins, plus 16 pixels for the scroll bar column when there
    // is one.
    const double inner = w - 6 - (hasStyle(style_vscroll) ? 16 : 0);
    double y = 2;
    for (const auto& l : wrap(s, t, inner)) {
      if (y + kLineHeight > h) break;
      textTop(s, l, gfx::RectF{3, y, inner, kLineHeight}, ink);
      y += kLineHeight;
    }
    if (hasStyle(style_vscroll)) {
      fill(s, gfx::RectF{w - 17, 1, 16, h - 2}, kFace);
      arrow(s, gfx::RectF{w - 17, 1, 16, 16}, false, kGrayText);
      arrow(s, gfx::RectF{w - 17, h - 17, 16, 16}, true, kGrayText);
    }
  } else {
    drawText(s, t, gfx::RectF{3, 0, w - 6, h}, ink);
  }
}

// --- Progress -------------------------------------------------------------------

void Progress::setRange(int low, int high) {
  low_ = low;
  // A high value below low collapses the range to low, and setPos clamps the current position into
  // the new range.
  high_ = high > low ? high : low;
  setPos(pos_);
}

void Progress::setPos(int pos) {
  pos_ = std::clamp(pos, low_, high_);
  invalidate();
}

void Progress::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  fill(s, gfx::RectF{0, 0, w, h}, 0xFFE6E6E6);
  frame(s, gfx::RectF{0, 0, w, h}, 0xFFBCBCBC);
  if (high_ > low_) {
    // The filled fraction is (pos - low) / (high - low); range 0..200 at 50 fills a quarter of the
    // inner width. An empty range fills nothing, which avoids dividing by zero.
    const double part = static_cast<double>(pos_ - low_) / (high_ - low_);
    fill(s, gfx::RectF{1, 1, (w - 2) * part, h - 2}, 0xFF06B025);
  }
}

// --- CustomControl ----------------------------------------------------------------

void CustomControl::paint(gfx::Surface& s) {
  // paints_ counts every paint call, whether or not a painter is set.
  ++paints_;
  if (background_) paint::fill(s, gfx::RectF{0, 0, static_cast<double>(width()), static_cast<double>(height())}, background_);
  if (painter_) painter_(s, width(), height());
  if (hasStyle(style_border) || hasStyle(style_sunken))
    paint::frame(s, gfx::RectF{0, 0, static_cast<double>(width()), static_cast<double>(height())}, paint::kBorder);
}

void CustomControl::onMouse(const MouseEvent& event) {
  if (mouse_) mouse_(event);
  // The mouse_ callback sees every event first. A left double-click always notifies; a left press
  // notifies Clicked only with style_notify.
  if (event.action == MouseAction::DoubleClick && event.button == MouseButton::Left)
    notifyParent(Notify::DoubleClicked);
  else if (event.action == MouseAction::Down && event.button == MouseButton::Left && hasStyle(style_notify))
    notifyParent(Notify::Clicked);
}

}  // namespace ui
