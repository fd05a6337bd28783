// The section dialogs' own controls: the preview canvas, the property grid
// that reports changes with message 3006, and the real-number item.
#pragma once

#include <mutex>
#include <string>

#include "LightEntities.h"
#include "ui/Controls.h"
#include "ui/PropertyGrid.h"

// Message a CPropList sends its parent when the user changed a value
// (wparam the item, lparam the grid).
constexpr unsigned kPropertyChangedMessage = 3006;

class CSectionCanvas : public ui::CustomControl {
 public:
  CSectionCanvas();
  // The entities shown; rebuilt under the lock.
  LightEntityContainer& container() { return container_; }
  std::recursive_mutex& lock() { return lock_; }

 private:
  LightEntityContainer container_;
  std::recursive_mutex lock_;
};

class CPropList : public ui::PropertyGrid {
 public:
  CPropList();
};

class CRealProp : public ui::PropertyItem {
 public:
  CRealProp(const std::wstring& name, double value, const std::wstring& description);
  double realValue() const;
  void setRealValue(double value) { setValue(value); }
  std::wstring valueText() const override;
  // Typed text becomes the number it reads as; a read-only item refuses it.
  bool setValueFromText(const std::wstring& text) override;
  void paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t textColor) const override;
  // A click on a read-only item's value selects all the text of its in-place
  // edit, so that it can be copied.
  void onValueClicked() override;

  bool readOnly = false;
};

// Reads a whole text as a number; false for any other text.
bool readNumber(const std::wstring& text, double& out);

// Reads a number as the dialogs store it; the fallback for other text.
double parseNumber(const std::wstring& text, double fallback = 0);
