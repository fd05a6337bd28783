// Dialogs: controls made from the template, the modal loop against the
// scripted user, modeless and child dialogs, keys and default commands.
#include "ui/Dialog.h"

#include <functional>

#include "DialogInternal.h"
#include "Paint.h"
#include "WindowInternal.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/Lists.h"
#include "ui/Menu.h"
#include "ui/PropertyGrid.h"
#include "ui/Script.h"

namespace ui {

// Maps each template kind to its control class; Dialog and Window kinds get a plain Window.
std::unique_ptr<Window> makeControl(Kind kind) {
  switch (kind) {
    case Kind::Button:
    case Kind::DefaultButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
      return std::make_unique<Button>(kind);
    case Kind::GroupBox:
    case Kind::Static:
    case Kind::Link:
      return std::make_unique<Static>(kind);
    case Kind::Picture:
    case Kind::Custom:
      return std::make_unique<CustomControl>(kind);
    case Kind::Edit: return std::make_unique<Edit>();
    case Kind::ComboBox: return std::make_unique<ComboBox>();
    case Kind::ListBox: return std::make_unique<ListBox>();
    case Kind::ListView: return std::make_unique<ListView>();
    case Kind::Tree: return std::make_unique<Tree>();
    case Kind::Tab: return std::make_unique<Tab>();
    case Kind::Spin: return std::make_unique<Spin>();
    case Kind::Progress: return std::make_unique<Progress>();
    case Kind::PropertyGrid: return std::make_unique<PropertyGrid>();
    case Kind::DataGrid: return std::make_unique<DataGrid>();
    case Kind::MenuBar: return std::make_unique<MenuBar>();
    case Kind::Dialog:
    case Kind::Window:
      break;
  }
  return std::make_unique<Window>(kind);
}

namespace {

// The hidden and disabled style bits become the window's visibility and enabled state.
void applyTemplate(Window& w, const ControlTemplate& t, const Rect& pixels) {
  w.setId(t.id);
  w.setStyle(t.style);
  w.setText(t.text);
  w.setRect(pixels);
  w.show(!(t.style & style_hidden));
  w.enable(!(t.style & style_disabled));
}

}  // namespace

Dialog::Dialog() : Window(Kind::Dialog) {}

// The size and control rects in the template are dialog units, turned into pixels with the
// template's font size; the dialog itself sits at the origin.
Dialog::Dialog(const DialogTemplate& tpl) : Window(Kind::Dialog), template_(tpl) {
  setId(tpl.id);
  setText(tpl.caption);
  setStyle(tpl.style);
  const Rect size = mapDialogRect(Rect{0, 0, tpl.width, tpl.height});
  setRect(Rect{0, 0, size.width, size.height});
  for (const ControlTemplate& t : tpl.controls) {
    Window* c = addChild(makeControl(t.kind));
    applyTemplate(*c, t, mapDialogRect(t.rect));
  }
}

Dialog::~Dialog() = default;

// Name used in transcript lines: the caption, "#", then the template id.
std::wstring Dialog::label() const { return text() + L"#" + std::to_wstring(template_.id); }

Rect Dialog::mapDialogRect(const Rect& du) const { return dialogUnitsToPixels(du, template_.fontSize); }

// The new control takes the old one's id, style, text, rect, visibility and enabled state. A null
// control or an unknown id returns nullptr, and the given control is then destroyed with its
// unique_ptr.
Window* Dialog::replaceControl(int id, std::unique_ptr<Window> control) {
  if (!control) return nullptr;
  const auto& kids = children();
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Window* old = kids[i];
    if (old->id() != id) continue;
    Window* c = control.get();
    c->setId(id);
    c->setStyle(old->style());
    c->setText(old->text());
    c->setRect(old->rect());
    c->show(old->isVisible());
    c->enable(old->isEnabled());
    // Keep the place in the child order (painting and radio groups rely on it).
    removeChild(old);
    insertChild(i, std::move(control));
    return c;
  }
  return nullptr;
}

std::wstring Dialog::itemText(int id) const {
  const Window* w = item(id);
  if (!w) return {};
  // A combo box reports its current text rather than its window text.
  if (auto* c = dynamic_cast<const ComboBox*>(w)) return c->currentText();
  return w->text();
}

bool Dialog::setItemText(int id, const std::wstring& text) {
  Window* w = item(id);
  if (!w) return false;
  w->setText(text);
  return true;
}

bool Dialog::isItemChecked(int id) const {
  auto* b = itemAs<Button>(id);
  return b && b->isChecked();
}

bool Dialog::setItemChecked(int id, bool on) {
  auto* b = itemAs<Button>(id);
  if (!b) return false;
  b->setCheck(on ? 1 : 0);
  return true;
}

bool Dialog::enableItem(int id, bool on) {
  Window* w = item(id);
  if (!w) return false;
  w->enable(on);
  return true;
}

bool Dialog::showItem(int id, bool on) {
  Window* w = item(id);
  if (!w) return false;
  w->show(on);
  return true;
}

Button* Dialog::defaultButton() const {
  // Depth-first search in child order through nested child dialogs; the first shown, usable
  // default button wins, and a hidden or unusable container is skipped with everything inside it.
  std::function<Button*(const Window*)> find = [&](const Window* w) -> Button* {
    for (Window* c : w->children()) {
      if (!c->isShown() || !c->isUsable()) continue;
      if (auto* b = dynamic_cast<Button*>(c); b && b->isDefault()) return b;
      if (c->kind() == Kind::Dialog)
        if (Button* b = find(c)) return b;
    }
    return nullptr;
  };
  return find(this);
}

// runModal's loop checks ended_ after each step, and wakeWaiters ends a pending waitForPosted.
void Dialog::endDialog(int code) {
  ended_ = true;
  endCode_ = code;
  wakeWaiters();
}

// While work_ is above zero, the modal loop waits for posted messages instead of taking scripted
// actions.
void Dialog::beginWork() { ++work_; }

void Dialog::endWork() {
  // The count never goes below zero, and waiters are woken even when it was already zero.
  if (work_ > 0) --work_;
  wakeWaiters();
}

bool Dialog::onNotify(const Notification& n) {
  if (Window::onNotify(n)) return true;
  if (n.code != Notify::Clicked) return false;
  // OK and Cancel clicks reach onOk / onCancel only when Window::onNotify has not handled the
  // notification.
  if (n.id == kIdOk) {
    guarded("OK handler", [&] { onOk(); });
    return true;
  }
  if (n.id == kIdCancel) {
    guarded("cancel handler", [&] { onCancel(); });
    return true;
  }
  return false;
}

bool Dialog::onKey(Key key) {
  // Enter clicks the default button as a user would; without one, it dispatches an OK click that
  // has no sender.
  if (key == Key::Enter) {
    if (Button* b = defaultButton()) {
      b->userClick();
      return true;
    }
    dispatchNotification(Notification{nullptr, kIdOk, Notify::Clicked, -1, -1});
    return true;
  }
  if (key == Key::Escape) {
    dispatchNotification(Notification{nullptr, kIdCancel, Notify::Clicked, -1, -1});
    return true;
  }
  return false;
}

// A key goes to the focused window only when that window lies inside this dialog and is not the
// dialog itself; otherwise the dialog's onKey handles it.
bool Dialog::userKey(Key key) {
  Window* f = Window::focused();
  bool inside = false;
  for (Window* w = f; w; w = w->parent())
    if (w == this) inside = true;
  if (inside && f != this) return f->onKey(key);
  return onKey(key);
}

void Dialog::userClose() { guarded("close handler", [&] { onClose(); }); }

void Dialog::paint(gfx::Surface& s) {
  paint::fill(s, gfx::RectF{0, 0, static_cast<double>(width()), static_cast<double>(height())}, paint::kFace);
}

// Modeless or child use: the dialog is adopted, shown, and then onInit runs; the result is false
// when onInit throws.
bool Dialog::create(Window* parent) {
  if (parent) parent->adoptChild(this);
  show(true);
  bool ok = false;
  guarded("init handler", [&] { ok = onInit(); });
  return ok;
}

// A second run while one is active returns -1. The end code starts as kIdCancel, and an onInit
// that throws ends the run with -1 before the loop.
int Dialog::runModal(Window* owner) {
  if (running_) return -1;
  owner_ = owner;
  running_ = true;
  ended_ = false;
  endCode_ = kIdCancel;
  dialogOpened(*this);
  bool initThrew = true;
  bool initResult = true;
  guarded("init handler", [&] {
    initResult = onInit();
    initThrew = false;
  });
  // As on a desktop, false only says the dialog placed the focus itself (or
  // stopped its start early); the dialog shows and runs all the same.
  if (!initThrew && !initResult) writeTranscript(L"[" + label() + L"] init gave false");
  if (initThrew) {
    ended_ = true;
    endCode_ = -1;
  }
  PaintScheduler::markAll(*this);
  // Each turn pumps messages, paints, waits while work is pending, pumps again and then takes one
  // scripted action; ended_ is checked between steps so a handler that ends the dialog stops the
  // rest.
  while (!ended_) {
    pumpMessages();
    if (ended_) break;
    PaintScheduler::paintPending(*this);
    if (ended_) break;
    if (work_ > 0) {
      waitForPosted([this] { return work_ == 0 || ended_; });
      continue;
    }
    // Work that ended after the pump may have posted on its way out: those
    // messages come before the next action.
    if (pumpMessages() > 0) continue;
    Action action;
    // When the script has no action left, the dialog ends as cancelled.
    if (!scriptedUser().take(*this, action)) {
      writeTranscript(L"[" + label() + L"] no action left: cancelled");
      ended_ = true;
      endCode_ = kIdCancel;
      break;
    }
    writeTranscript(L"[" + label() + L"] " + action.text);
    applyAction(*this, action);
  }
  dialogEnded(*this);  // the picture shows a list left open
  // A drop-down still open whose owner chain reaches this dialog is closed without its dismissed
  // handler.
  if (DropDown* open = DropDown::active()) {
    for (Window* w = open->owner(); w && Window::isLive(w); w = w->parent())
      if (w == this) {
        open->closeSilently();
        break;
      }
  }
  // onDestroy runs before running_ is cleared, so a runModal call from inside it still returns -1.
  guarded("destroy handler", [&] { onDestroy(); });
  running_ = false;
  return endCode_;
}

}  // namespace ui
