// The preview canvas, the property grid and the real-number item.
#include "GridItems.h"

#include <algorithm>
#include <sstream>

#include "PreviewPainter.h"
#include "gfx/Drawing.h"
#include "morvask/TextFunctions.h"

// The painter takes the canvas's own lock, the same one owners hold while rebuilding the
// container, so a paint never walks a half-filled container. A recursive mutex lets a thread that
// already holds the lock paint without blocking itself.
CSectionCanvas::CSectionCanvas() {
  setPainter([this](gfx::Surface& surface, int width, int height) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    paintSectionPreview(&surface, &container_, width, height);
  });
}

CPropList::CPropList() { setChangeMessage(kPropertyChangedMessage); }

CRealProp::CRealProp(const std::wstring& name, double value, const std::wstring& description)
    : ui::PropertyItem(name, value, description) {}

// A stored double is returned as it is and a stored int is widened; any other alternative of the
// value reads as 0.
double CRealProp::realValue() const {
  const ui::Value& v = value();
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const int* i = std::get_if<int>(&v)) return *i;
  return 0;
}

std::wstring CRealProp::valueText() const { return realValueText(realValue()); }

bool CRealProp::setValueFromText(const std::wstring& text) {
  if (readOnly) return false;
  std::wstring t = text;
  trim(t);
  // valueText cuts to three decimals, so an item holding 1.23456 shows "1.234". Confirming that
  // untouched text keeps 1.23456 instead of replacing it with the shorter number.
  if (t == valueText()) return true;  // unchanged: nothing to read
  double v = 0;
  // Text that does not read as a number leaves the value as it was, and false tells the grid it
  // was refused.
  if (!readNumber(t, v)) return false;
  setValue(v);
  return true;
}

void CRealProp::paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t) const {
  // Results in blue, inputs in red, in the cell narrowed by 3 pixels a side;
  // whether the text fits there is noted for the grid's tooltip.
  const gfx::RectF inner{area.x + 3, area.y, std::max(0.0, area.width - 6), area.height};
  noteValueTruncated(ui::valueTextWidth(surface, valueText(), valueBold()) > inner.width);
  ui::PropertyItem::paintValue(surface, inner, readOnly ? 0xff0000ffu : 0xffff0000u);
}

void CRealProp::onValueClicked() {
  ui::PropertyGrid* g = grid();
  if (readOnly && g && g->inPlaceItem() == this) g->selectInPlaceText(0, -1);
}

// Any exception from the conversion, as for text that is not wholly a number, is turned into
// false.
bool readNumber(const std::wstring& text, double& out) {
  try {
    out = lexical_cast<double>(text);
    return true;
  } catch (...) {
    return false;
  }
}

// Unlike readNumber, stream extraction takes a leading number and ignores what follows, so "12abc"
// gives 12. Text with no leading number gives the fallback.
double parseNumber(const std::wstring& text, double fallback) {
  std::wistringstream in(text);
  double v = fallback;
  if (!(in >> v)) return fallback;
  return v;
}
