#pragma once
// The plain controls: buttons (push, default, check, radio), statics, group
// boxes, links, edits, progress bars and custom-drawn controls.
//
// Methods named user... are a person's actions (the scripted user calls
// them): they change the control and notify the parent. Every other setter
// is a change made by code and notifies nothing.
#include <functional>
#include <string>

#include "QbuiApi.h"
#include "ui/Window.h"

namespace ui {

// Push button, default button, check box or radio button (by its kind).
class QBUI_API Button : public Window {
 public:
  explicit Button(Kind kind = Kind::Button) : Window(kind) {}
  // Check state: 0 clear, 1 checked, 2 indeterminate.
  int checkState() const { return check_; }
  bool isChecked() const { return check_ == 1; }
  void setCheck(int state) { check_ = state; invalidate(); }
  bool isDefault() const { return kind() == Kind::DefaultButton; }

  // A click: a check box toggles, a radio button checks itself and clears the
  // other radio buttons of its group; then Clicked goes to the parent.
  void userClick();
  void paint(gfx::Surface& surface) override;

 private:
  int check_ = 0;
};

// The radio buttons of `button`'s group: the run of radio buttons among the
// parent's children around it, a group starting at a style_group button.
QBUI_API std::vector<Button*> radioGroup(Button* button);

// Static text, group box or link. A link has an address; a user's click on a
// link or a notifying static sends Clicked (and a link without a handler
// notes the address as opened, see Link::opened).
class QBUI_API Static : public Window {
 public:
  explicit Static(Kind kind = Kind::Static) : Window(kind) {}
  void setAddress(const std::wstring& url) { address_ = url; }
  const std::wstring& address() const { return address_; }
  // Text colour (ARGB); 0 means the default colour.
  void setTextColor(std::uint32_t argb) { color_ = argb; invalidate(); }
  // How many times a user's click opened the link's address.
  int openCount() const { return opened_; }
  void userClick();
  void paint(gfx::Surface& surface) override;

 private:
  std::wstring address_;
  std::uint32_t color_ = 0;
  int opened_ = 0;
};

class QBUI_API Edit : public Window {
 public:
  Edit() : Window(Kind::Edit) {}
  bool isReadOnly() const { return hasStyle(style_readonly); }
  void setReadOnly(bool on);
  // Maximum number of characters a user may type (0: no limit).
  void setLimit(int chars) { limit_ = chars; }
  // The user replaces the text: refused (false) when the edit is read-only;
  // a digits-only edit drops what is not a digit, a limit cuts the text.
  // TextChange goes to the parent.
  bool userType(const std::wstring& text);
  void paint(gfx::Surface& surface) override;

 private:
  int limit_ = 0;
};

class QBUI_API Progress : public Window {
 public:
  Progress() : Window(Kind::Progress) {}
  void setRange(int low, int high);
  void setPos(int pos);
  int pos() const { return pos_; }
  int low() const { return low_; }
  int high() const { return high_; }
  void paint(gfx::Surface& surface) override;

 private:
  int low_ = 0, high_ = 100, pos_ = 0;
};

// A control that its owner draws: the painter (or a derived class's paint)
// receives a surface of the control's size with the origin at its top left.
class QBUI_API CustomControl : public Window {
 public:
  using Painter = std::function<void(gfx::Surface& surface, int width, int height)>;
  using MouseHandler = std::function<void(const MouseEvent&)>;
  explicit CustomControl(Kind kind = Kind::Custom) : Window(kind) {}
  void setPainter(Painter painter) { painter_ = std::move(painter); invalidate(); }
  void setMouseHandler(MouseHandler handler) { mouse_ = std::move(handler); }
  // Background filled before the painter runs (ARGB; 0: none, the painter
  // draws everything).
  void setBackground(std::uint32_t argb) { background_ = argb; }
  void paint(gfx::Surface& surface) override;
  void onMouse(const MouseEvent& event) override;
  // How many times the control was painted.
  int paintCount() const { return paints_; }

 private:
  Painter painter_;
  MouseHandler mouse_;
  std::uint32_t background_ = 0;
  int paints_ = 0;
};

}  // namespace ui
