#pragma once
// A value a user edits in place: the common part of property-grid items and
// data-grid cells. A derived class changes how the value is shown
// (valueText, paintValue), how typed text becomes the value
// (setValueFromText) and what its button does (hasButton, onButton).
#include <cstdint>
#include <string>
#include <vector>

#include "QbuiApi.h"
#include "ui/Types.h"

namespace gfx {
class Surface;
struct RectF;
}

namespace ui {

class QBUI_API Cell {
 public:
  Cell() = default;
  explicit Cell(Value value) : value_(std::move(value)) {}
  virtual ~Cell();
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  const Value& value() const { return value_; }
  // Sets the value (a change by code: nothing is notified).
  void setValue(Value value) { value_ = std::move(value); changed(); }

  // The value column's text. The default: a bool as the true/false texts, an
  // int in decimal, a double in its shortest round-trip form, a text as is.
  virtual std::wstring valueText() const;
  // Takes typed text as the new value; false refuses it (the value stays).
  // The default converts by the current value's kind: bool accepts the
  // true/false texts, "true"/"false", "1"/"0"; int and double accept a number
  // (a double also an int text); text and empty values take the text.
  // Typing rules (allowsEdit) are checked by the caller, userEdit.
  virtual bool setValueFromText(const std::wstring& text);
  // Whether the cell shows a button (a "..." at its right); default false.
  virtual bool hasButton() const { return false; }
  // The button was clicked; default nothing. A derived cell that changes its
  // value here calls its owner's change report itself (PropertyItem::notifyChanged,
  // GridCell::notifyChanged) when the parent should hear of it.
  virtual void onButton() {}
  // Paints the value into `area` (pixels of the owning control); the default
  // draws valueText() in `textColor`, in bold when valueBold().
  virtual void paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t textColor) const;
  // Whether the value is drawn in bold (a grid marking modified values).
  virtual bool valueBold() const { return false; }

  // Options of a choice list, shown as a drop-down.
  void addOption(const std::wstring& text);
  void removeAllOptions() { options_.clear(); }
  const std::vector<std::wstring>& options() const { return options_; }
  // Free typing (default on). Off: a cell with options takes only one of its
  // options, a cell without options takes no typed text (its button or code
  // changes it).
  bool allowsEdit() const { return allowEdit_; }
  void allowEdit(bool on) { allowEdit_ = on; }
  void setBooleanTexts(const std::wstring& trueText, const std::wstring& falseText);
  const std::wstring& trueText() const { return trueText_; }
  const std::wstring& falseText() const { return falseText_; }
  bool isEnabled() const { return enabled_; }
  void enable(bool on = true) { enabled_ = on; changed(); }

 protected:
  // Called after every change of value or look (owners repaint).
  virtual void changed() {}

 private:
  Value value_;
  std::vector<std::wstring> options_;
  bool allowEdit_ = true;
  bool enabled_ = true;
  std::wstring trueText_ = L"True";
  std::wstring falseText_ = L"False";
  friend class CellAccess;
};

// The width of a value's text as Cell::paintValue draws it (the dialog font,
// bold or not), for an item that notes whether its text fits.
QBUI_API double valueTextWidth(gfx::Surface& surface, const std::wstring& text, bool bold = false);

// The shortest text that reads back as the same double ("2", "0.1", "1e-07").
QBUI_API std::wstring formatNumber(double value);

}  // namespace ui
