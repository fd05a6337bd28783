#pragma once
// The property grid: rows of named, typed values in two columns (name and
// value), grouped under group rows, with a header and a description area.
//
// An item is a PropertyItem (text, int, double, bool or a choice list by its
// value and options) or a class derived from it: ColorItem, PathItem, or a
// caller's own item that overrides valueText / setValueFromText / hasButton /
// onButton / paintValue (e.g. an item whose button opens another dialog).
// A user's edit (userEdit, userButton) that changes a value reaches the grid's
// onPropertyChanged, which by default sends the grid's change message (when
// set) and the notification PropertyChanged to the grid's parent.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QbuiApi.h"
#include "ui/Cell.h"
#include "ui/DropDown.h"
#include "ui/Window.h"

namespace ui {

class PropertyGrid;

class QBUI_API PropertyItem : public Cell {
 public:
  // A group row: holds sub-items, has no value.
  explicit PropertyItem(const std::wstring& groupCaption);
  // A value row.
  PropertyItem(const std::wstring& caption, Value value, const std::wstring& description = {},
               Param data = 0);
  ~PropertyItem() override;

  bool isGroup() const { return group_; }
  const std::wstring& caption() const { return caption_; }
  void setCaption(const std::wstring& caption) { caption_ = caption; changed(); }
  // An optional key (e.g. the input's variable name); the scripted user finds
  // items by name or by caption.
  const std::wstring& name() const { return name_; }
  void setName(const std::wstring& name) { name_ = name; }
  const std::wstring& description() const { return description_; }
  void setDescription(const std::wstring& d) { description_ = d; }
  Param data() const { return data_; }
  void setData(Param data) { data_ = data; }

  // Sub-items (of a group, or of a value row such as a point's X and Y).
  PropertyItem* addSubItem(std::unique_ptr<PropertyItem> item);
  int subItemCount() const { return static_cast<int>(subItems_.size()); }
  PropertyItem* subItem(int index) const;
  PropertyItem* parentItem() const { return parent_; }
  bool isExpanded() const { return expanded_; }
  void expand(bool on = true) { expanded_ = on; changed(); }

  bool isShown() const { return shown_; }
  void show(bool on = true) { shown_ = on; changed(); }
  // Whether the value differs from the one the item was made with, as of
  // the last change the user made to it (an edit, a drop-down choice, or a
  // change the item reports with notifyChanged); values set by code leave
  // the mark as it was, as on a desktop grid.
  bool isModified() const { return modified_; }
  const Value& originalValue() const { return original_; }
  // Drawn in bold: modified, in a grid that marks modified values.
  bool valueBold() const override;

  // The in-place drop-down of the value. Its rows (default: the options, or
  // the true and false texts of a truth value; none: the item has no
  // drop-down), the rows it shows at most, and what a chosen row, a toggled
  // check box and the closing without a choice do (default: the chosen
  // row's text is typed into the value; nothing; nothing).
  virtual std::vector<DropRow> dropDownRows() const;
  virtual int dropDownMaxRows() const { return 30; }
  virtual void onDropDownChosen(int row);
  virtual void onDropDownToggled(int row) { (void)row; }
  virtual void onDropDownClosed() {}

  // The user clicked the value (PropertyGrid::userClickValue), after the
  // grid's own handling (the in-place edit open when the item takes typed
  // text); default nothing.
  virtual void onValueClicked() {}
  // Whether the value's text was wider than its cell at the last paint (the
  // grid then shows the whole text as a tooltip when the mouse rests on it).
  bool valueTruncated() const { return truncated_; }

  // The grid the item belongs to (null until added).
  PropertyGrid* grid() const;
  // Reports a change of this item's value to the grid as a user's edit would
  // (the grid's onPropertyChanged). For derived items whose button changes
  // the value.
  void notifyChanged();
  // Repaints the item's row.
  void redraw() { changed(); }

 protected:
  void changed() override;
  // A derived item's paintValue notes whether its text was cut; the grid
  // notes the plain value text against the cell before calling it.
  void noteValueTruncated(bool cut) const { truncated_ = cut; }

 private:
  friend class PropertyGrid;
  // The user's change: the modified mark follows the value.
  void userChanged() { modified_ = !group_ && value() != original_; }
  bool group_ = false;
  std::wstring caption_, name_, description_;
  Param data_ = 0;
  bool shown_ = true;
  bool expanded_ = true;
  mutable bool modified_ = false;
  mutable bool truncated_ = false;
  Value original_;
  PropertyItem* parent_ = nullptr;
  PropertyGrid* grid_ = nullptr;
  std::vector<std::unique_ptr<PropertyItem>> subItems_;
};

// A colour value: an int 0x00BBGGRR shown as a swatch and "R,G,B"; typed text
// "R,G,B" or "#RRGGBB".
class QBUI_API ColorItem : public PropertyItem {
 public:
  ColorItem(const std::wstring& caption, std::uint32_t colorref, const std::wstring& description = {},
            Param data = 0);
  std::uint32_t color() const;
  std::wstring valueText() const override;
  bool setValueFromText(const std::wstring& text) override;
  void paintValue(gfx::Surface& surface, const gfx::RectF& area, std::uint32_t textColor) const override;
};

// A file or folder path with a browse button that opens the path chooser
// (choosePath); typed text is taken as the path.
class QBUI_API PathItem : public PropertyItem {
 public:
  PathItem(const std::wstring& caption, const std::wstring& path, bool folder,
           const std::wstring& description = {}, Param data = 0);
  bool hasButton() const override { return true; }
  void onButton() override;
  bool isFolder() const { return folder_; }

 private:
  bool folder_;
};

class QBUI_API PropertyGrid : public Window {
 public:
  PropertyGrid() : Window(Kind::PropertyGrid) {}
  ~PropertyGrid() override;

  // Adds a top-level item (a group or a value row); the grid owns it.
  PropertyItem* addProperty(std::unique_ptr<PropertyItem> item);
  template <class T, class... A>
  T* add(A&&... args) {
    return static_cast<T*>(addProperty(std::make_unique<T>(std::forward<A>(args)...)));
  }
  void removeAll();
  // Removes (and destroys) a top-level item or a sub-item; false when it is
  // not in this grid.
  bool removeProperty(PropertyItem* item);
  int propertyCount() const { return static_cast<int>(items_.size()); }
  PropertyItem* property(int index) const;
  // Every item, depth first, groups included.
  std::vector<PropertyItem*> allItems() const;
  // The first item (depth first) whose name, else caption, equals `key`; a
  // key with "/" (e.g. "起点/X") walks down by parts when no item has the
  // whole key.
  PropertyItem* find(const std::wstring& key) const;

  // Look.
  void showHeader(bool on, const std::wstring& nameTitle = L"Property",
                  const std::wstring& valueTitle = L"Value");
  void showDescription(bool on, int rows = 3);
  // Width of the name column in pixels (0: half the grid's width).
  void setNameColumnWidth(int pixels) { nameWidth_ = pixels; invalidate(); }
  int nameColumnWidth() const;
  // Items whose value differs from their first value are drawn in bold.
  void setMarkModified(bool on) { markModified_ = on; invalidate(); }
  bool marksModified() const { return markModified_; }
  // True/false texts of boolean items (those added later, and those that
  // still have the previous texts).
  void setBooleanTexts(const std::wstring& trueText, const std::wstring& falseText);
  // The message sent to the parent when the user changed a value (0: none);
  // wparam is the item, lparam the grid.
  void setChangeMessage(unsigned message) { changeMessage_ = message; }

  PropertyItem* selected() const { return selected_; }
  // Selects the item and scrolls it into view.
  void select(PropertyItem* item) {
    selected_ = item;
    ensureVisible(item);
    invalidate();
  }

  // Vertical scrolling. Rows are the shown items (sub-items of expanded
  // items); when they do not fit, a scroll bar shows and topRow is the
  // first shown row. Selecting an item (select, userSelect, userEdit,
  // userButton) scrolls it into view as a person would.
  int topRow() const { return top_; }
  void setTopRow(int row);
  // Scrolls just far enough that the item's row shows (nothing for an item
  // that has no row: hidden, or under a collapsed item).
  void ensureVisible(PropertyItem* item);
  // Rows that show at once in the grid's height.
  int visibleRowCount() const;

  // The user selects an item: SelChange.
  bool userSelect(PropertyItem* item);
  // The user types `text` into the item's value: false (nothing changes) for a
  // group, a hidden or disabled item, an item that takes no typed text, or a
  // text the item refuses; otherwise the item is selected, its value set and
  // onPropertyChanged runs.
  bool userEdit(PropertyItem* item, const std::wstring& text);
  // The user clicks the item's button: false when it has none (or is hidden
  // or disabled); otherwise the item's onButton runs.
  bool userButton(PropertyItem* item);
  // The user opens the item's drop-down (below its value): false when it has
  // none (or is hidden or disabled). The scripted user then picks its rows
  // (`drop ITEM`).
  bool userDropDown(PropertyItem* item);
  // The user clicks the item's value: the item is selected (scrolled into
  // view); when it takes typed text its in-place edit opens holding the
  // value text, the caret at the end and nothing selected; then the item's
  // onValueClicked runs. False (nothing happens) for a group or a hidden or
  // disabled item.
  bool userClickValue(PropertyItem* item);
  // The in-place edit: the item it edits (null when none is open), its text
  // and the part of it that is selected. It closes when another item is
  // selected, a value is typed, or its item is removed.
  PropertyItem* inPlaceItem() const { return inPlace_; }
  const std::wstring& inPlaceText() const { return inPlaceText_; }
  std::wstring inPlaceSelection() const;
  // Selects the characters [start, end) of the in-place edit's text (end -1:
  // to its end) and scrolls them into view; nothing when no edit is open.
  void selectInPlaceText(int start, int end = -1);
  // The mouse rests on the item's value: when the value's text did not fit
  // its cell at the last paint, a tooltip with the whole text shows below
  // the cell (true); otherwise no tooltip shows (false).
  bool userHover(PropertyItem* item);
  // The tooltip's text; empty when none shows.
  const std::wstring& toolTip() const { return toolTip_; }
  // The value cell of a shown item in the grid's pixels (empty when it has no row shown).
  Rect valueRect(PropertyItem* item) const;

  void paint(gfx::Surface& surface) override;

 protected:
  // A value was changed by the user. The default sends the change message
  // (when set) and PropertyChanged to the parent.
  virtual void onPropertyChanged(PropertyItem* item);

 private:
  friend class PropertyItem;
  void adopt(PropertyItem* item);
  // The rows as shown from the top: each item with its depth.
  std::vector<std::pair<PropertyItem*, int>> rows() const;
  // Closes the in-place edit and the tooltip when they belong to the item
  // or lie below it (null: whatever they belong to).
  void dropTransient(const PropertyItem* under = nullptr);
  void paintInPlace(gfx::Surface& s, const gfx::RectF& area);
  void paintToolTip(gfx::Surface& s);
  std::vector<std::unique_ptr<PropertyItem>> items_;
  PropertyItem* selected_ = nullptr;
  PropertyItem* inPlace_ = nullptr;
  std::wstring inPlaceText_;
  int selectionStart_ = 0, selectionEnd_ = 0;
  PropertyItem* toolTipItem_ = nullptr;
  std::wstring toolTip_;
  bool header_ = false, description_ = false;
  int descriptionRows_ = 3;
  std::wstring nameTitle_ = L"Property", valueTitle_ = L"Value";
  std::wstring trueText_ = L"True", falseText_ = L"False";
  int nameWidth_ = 0;
  unsigned changeMessage_ = 0;
  bool markModified_ = false;
  int top_ = 0;
};

}  // namespace ui
