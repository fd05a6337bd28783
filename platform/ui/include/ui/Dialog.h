#pragma once
// Dialogs: a window built from a template, run modally against the scripted
// user (runModal) or shown modeless / as a page inside another dialog
// (create). A dialog class derives from Dialog, registers its handlers
// (handleCommand, handleNotify, handleMessage) and overrides onInit, onOk,
// onCancel, onClose, onDestroy as it needs.
//
// A modal run: onInit; then, until the dialog ends: deliver posted messages,
// paint invalidated windows, wait while work is outstanding (beginWork /
// endWork), take the scripted user's next action for this dialog and apply it.
// With no action left for it the dialog ends as cancelled (IDCANCEL) without
// running a handler. At the end its picture is taken (when a picture folder
// is set), onDestroy runs and the run is recorded in the dialog log.
#include <atomic>
#include <memory>
#include <string>

#include "QbuiApi.h"
#include "ui/Controls.h"
#include "ui/Template.h"
#include "ui/Window.h"

namespace ui {

class QBUI_API Dialog : public Window {
 public:
  Dialog();
  // Creates the template's controls at once, so a constructor may already
  // fill them or replace them (attach).
  explicit Dialog(const DialogTemplate& tpl);
  ~Dialog() override;

  const DialogTemplate& dialogTemplate() const { return template_; }
  int templateId() const { return template_.id; }
  // "Caption#id" as the transcript names the dialog.
  std::wstring label() const;

  // Runs the dialog modally; its end code (IDOK 1, IDCANCEL 2, or what
  // endDialog gave). -1 when the dialog is running already or onInit threw.
  int runModal(Window* owner = nullptr);
  // Shows the dialog without a loop: as a page inside `parent` (style_child
  // or any dialog with a parent) or as a modeless top-level window (null
  // parent). Runs onInit; false when it returns false.
  bool create(Window* parent = nullptr);
  // Ends the modal run with `code` after the current handler returns.
  void endDialog(int code);
  bool isRunning() const { return running_; }
  bool hasEnded() const { return ended_; }
  int endCode() const { return endCode_; }
  Window* owner() const { return owner_; }

  // Background work: while work is outstanding the modal loop takes no
  // scripted action; it waits for posted messages. beginWork before starting
  // a worker; the worker calls endWork when done (any thread).
  void beginWork();
  void endWork();

  // Converts dialog units of this dialog's font to pixels.
  Rect mapDialogRect(const Rect& du) const;
  // Client size in pixels.
  int clientWidth() const { return width(); }
  int clientHeight() const { return height(); }

  // Replaces the template control `id` by `control` (a derived class of the
  // caller: a canvas, a grid with its own change message ...), which takes
  // its id, rectangle, text and style. Null when the template has no such
  // control (the new control is then dropped).
  Window* replaceControl(int id, std::unique_ptr<Window> control);
  template <class T, class... A>
  T* attach(int id, A&&... args) {
    return static_cast<T*>(replaceControl(id, std::make_unique<T>(std::forward<A>(args)...)));
  }
  // Adds a control made at run time, at a rectangle in pixels.
  template <class T, class... A>
  T* addControl(int id, const Rect& pixels, A&&... args) {
    T* c = addChild<T>(std::forward<A>(args)...);
    c->setId(id);
    c->setRect(pixels);
    return c;
  }
  // The control with the id as T (null when missing or of another class).
  template <class T>
  T* control(int id) const {
    return itemAs<T>(id);
  }
  // Shorthands on a control by id (nothing happens for a missing id; no
  // notification, as for every change by code).
  std::wstring itemText(int id) const;
  bool setItemText(int id, const std::wstring& text);
  bool isItemChecked(int id) const;
  bool setItemChecked(int id, bool on);
  bool enableItem(int id, bool on = true);
  bool showItem(int id, bool on = true);

  // The enabled, visible default button; null when none.
  Button* defaultButton() const;

  // A key pressed in the dialog: the focused control's onKey first, then the
  // dialog's (Enter clicks the default button, or without one sends the
  // command of id 1; Escape sends the command of id 2). A derived dialog
  // overrides onKey to swallow keys.
  bool userKey(Key key);
  // The close box: onClose.
  void userClose();

  bool onKey(Key key) override;
  void paint(gfx::Surface& surface) override;

 protected:
  // After the controls exist, before the first action. The answer means
  // what it means on a desktop (false: the dialog placed the focus itself,
  // or stopped its start early); either way the dialog shows and runs.
  // False is written to the transcript ("init gave false"); `create`
  // returns it.
  virtual bool onInit() { return true; }
  // Button 1 clicked without a handler of its own: ends with IDOK.
  virtual void onOk() { endDialog(kIdOk); }
  // Button 2 clicked without a handler of its own, Escape: ends with IDCANCEL.
  virtual void onCancel() { endDialog(kIdCancel); }
  // The close box: onCancel.
  virtual void onClose() { onCancel(); }
  // When the run is over (picture taken), whatever ended it.
  virtual void onDestroy() {}
  bool onNotify(const Notification& n) override;

 private:
  friend class ModalLoop;
  DialogTemplate template_;
  Window* owner_ = nullptr;
  bool running_ = false;
  bool ended_ = false;
  int endCode_ = 0;
  std::atomic<int> work_{0};
};

}  // namespace ui
