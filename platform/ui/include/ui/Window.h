#pragma once
// Windows: ids, parent and children, text, enabled/visible state, focus,
// synchronous messages (send) and queued messages (post), notification and
// command handlers, painting into a gfx surface.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QbuiApi.h"
#include "ui/Types.h"

namespace gfx {
class Surface;
}

namespace ui {

class QBUI_API Window {
 public:
  explicit Window(Kind kind = Kind::Window);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Kind kind() const { return kind_; }
  int id() const { return id_; }
  void setId(int id) { id_ = id; }

  // --- Tree ----------------------------------------------------------------
  Window* parent() const { return parent_; }
  // The outermost ancestor (the window itself when it has no parent).
  Window* topLevel();
  // Makes `child` a child of this window; the window owns it.
  Window* addChild(std::unique_ptr<Window> child);
  template <class T, class... A>
  T* addChild(A&&... args) {
    return static_cast<T*>(addChild(std::make_unique<T>(std::forward<A>(args)...)));
  }
  // The same at a place in the child order (0: first).
  Window* insertChild(std::size_t index, std::unique_ptr<Window> child);
  // Makes `child` a child without taking ownership (a member window of the
  // caller). The child leaves the tree when either is destroyed.
  void adoptChild(Window* child);
  // Removes and destroys (when owned) a child.
  void removeChild(Window* child);
  const std::vector<Window*>& children() const { return children_; }
  // The child with the id (children first, then their descendants); null when
  // there is none.
  Window* item(int id) const;
  template <class T>
  T* itemAs(int id) const {
    return dynamic_cast<T*>(item(id));
  }

  // --- State ---------------------------------------------------------------
  const std::wstring& text() const { return text_; }
  virtual void setText(const std::wstring& text);
  bool isEnabled() const { return enabled_; }
  void enable(bool on = true) { enabled_ = on; invalidate(); }
  bool isVisible() const { return visible_; }
  void show(bool on = true) { visible_ = on; invalidate(); }
  // Visible with all its ancestors.
  bool isShown() const;
  // Enabled with all its ancestors.
  bool isUsable() const;
  unsigned style() const { return style_; }
  void setStyle(unsigned style);
  bool hasStyle(unsigned bits) const { return (style_ & bits) == bits; }
  // Position and size in the parent's client pixels.
  const Rect& rect() const { return rect_; }
  void setRect(const Rect& r) { rect_ = r; invalidate(); }
  int width() const { return rect_.width; }
  int height() const { return rect_.height; }
  // The rectangle in the top-level window's client pixels.
  Rect rectInTopLevel() const;

  // --- Focus ---------------------------------------------------------------
  void setFocus();
  bool hasFocus() const;
  static Window* focused();

  // --- Messages ------------------------------------------------------------
  // A window belongs to the thread that made it: send, the setters and
  // invalidate run only there. Called from another thread they abort the
  // process at once with a message on standard error (a worker posts).
  // Sends a message and returns the answer of its handler (0 when none).
  Param send(unsigned message, Param wparam = 0, Param lparam = 0);
  // Queues a message for this window; it is delivered by the running modal
  // loop (or pumpMessages) on the dialog's thread. Safe from any thread; a
  // message for a window destroyed meanwhile is dropped, also when another
  // window has since been made at the same address (the queue holds the
  // window's serial number, never reused).
  void post(unsigned message, Param wparam = 0, Param lparam = 0);
  // Queues a task to run on the dialog's thread while this window lives.
  void post(std::function<void()> task);

  using MessageHandler = std::function<Param(Param wparam, Param lparam)>;
  using NotifyHandler = std::function<void(const Notification&)>;
  // Registers the handler of a message (a custom message such as 3006).
  void handleMessage(unsigned message, MessageHandler handler);
  // Registers the handler of a child's notification.
  void handleNotify(int id, Notify code, NotifyHandler handler);
  // The same for handlers that need nothing of the notification.
  void handleCommand(int id, Notify code, std::function<void()> handler);

  // A control reports the user's action to its parent.
  void notifyParent(Notify code, int item = -1, int subItem = -1);
  // Hands a notification to this window's handlers (as a child's report
  // would); true when a handler ran.
  bool dispatchNotification(const Notification& n);

  // --- Painting ------------------------------------------------------------
  // Paints the window in its own pixels (origin at its top left, size
  // width() x height()); children are painted by the caller afterwards.
  virtual void paint(gfx::Surface& surface);
  // Marks the window for painting: the running modal loop paints marked
  // windows when it is idle, as a desktop would.
  void invalidate();
  bool needsPaint() const { return dirty_; }
  // Paints a marked window (and marked descendants) at once, off screen.
  void update();

  // --- Input ---------------------------------------------------------------
  // Mouse input in the window's own pixels; the default does nothing.
  virtual void onMouse(const MouseEvent& event);
  // Seen before a mouse event reaches `target` (a descendant), by each
  // ancestor from the target's parent outwards; true consumes the event.
  // The default passes.
  virtual bool onPreMouse(Window& target, const MouseEvent& event);
  // A person's mouse event on this window: the cursor moves there, the
  // ancestors see it (onPreMouse), then onMouse unless consumed.
  void userMouse(const MouseEvent& event);
  // Where the last user mouse event happened, in the top-level window's
  // client pixels (the cursor position).
  static Point cursorPos();
  // A key pressed while the window (or a child) has the focus; true when
  // handled. The default passes it to the parent.
  virtual bool onKey(Key key);

  // Whether the window is alive (not destroyed); safe to call with any pointer.
  static bool isLive(const Window* window);
  // The window's serial number: unique in the process, never reused.
  std::uint64_t serial() const { return serial_; }
  // True on the thread that made the window.
  bool onOwnThread() const { return std::this_thread::get_id() == owner_; }

 protected:
  // Dispatch of a message; the default calls the registered handler.
  virtual Param onMessage(unsigned message, Param wparam, Param lparam);
  // Dispatch of a child's notification; true when a handler ran. The default
  // calls the registered handlers.
  virtual bool onNotify(const Notification& n);

 private:
  friend class PaintScheduler;
  // Aborts with a message naming `what` when called off the window's thread.
  void requireOwnThread(const char* what) const;
  Kind kind_;
  std::uint64_t serial_ = 0;
  std::thread::id owner_ = std::this_thread::get_id();
  int id_ = 0;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  std::vector<std::unique_ptr<Window>> owned_;
  std::wstring text_;
  bool enabled_ = true;
  bool visible_ = true;
  bool dirty_ = true;
  unsigned style_ = style_none;
  Rect rect_;
  std::map<unsigned, MessageHandler> messageHandlers_;
  std::vector<std::pair<std::pair<int, Notify>, NotifyHandler>> notifyHandlers_;
};

// The host's main window (1024 x 768, never destroyed): host-side bars such as
// the menu bar dock into it as children; the host program's `menu` lines
// choose items of the menu bars found there.
QBUI_API Window& mainWindow();

// Delivers the messages and tasks posted so far (outside a modal loop, e.g.
// for modeless windows). Returns how many were delivered.
QBUI_API int pumpMessages();

}  // namespace ui
