// Windows: the tree, state, focus, message and notification dispatch, the
// queue of posted messages and the painter of invalidated windows.
#include "ui/Window.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "WindowInternal.h"
#include "gfx/RecordingSurface.h"
#include "ui/Script.h"

namespace ui {

namespace {

// A non-empty task runs instead of sending the message fields to the target.
struct Posted {
  const Window* target = nullptr;
  std::uint64_t serial = 0;  // the target's identity: an address may be reused
  unsigned message = 0;
  Param wparam = 0, lparam = 0;
  std::function<void()> task;
};

// The one mutex guards the posted list, the live map and the serial counter together.
struct Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Posted> posted;
  // Live windows and their serial numbers.
  std::unordered_map<const Window*, std::uint64_t> live;
  std::uint64_t lastSerial = 0;
};

Queue& queue() {
  static Queue* q = new Queue;  // never destroyed: windows may outlive statics
  return *q;
}

// Focus and the last cursor position are process-wide and are not guarded by the queue lock.
Window* gFocus = nullptr;
Point gCursor;

}  // namespace

// --- internal helpers shared with the dialog loop ---------------------------

bool deliverOne() {
  // The front entry is taken under the lock and kept only if its target is still live with the
  // same serial, so a message for a destroyed window, or for a new window at a reused address, is
  // dropped but still returns true and the drain goes on. The handler runs after the lock is
  // released, so it may post or destroy windows.
  Posted p;
  {
    std::lock_guard lock(queue().mutex);
    if (queue().posted.empty()) return false;
    p = std::move(queue().posted.front());
    queue().posted.pop_front();
    const auto it = queue().live.find(p.target);
    if (it == queue().live.end() || it->second != p.serial) return true;  // dropped
  }
  Window* target = const_cast<Window*>(p.target);
  guarded("posted message", [&] {
    if (p.task)
      p.task();
    else
      target->send(p.message, p.wparam, p.lparam);
  });
  return true;
}

void waitForPosted(const std::function<bool()>& done) {
  std::unique_lock lock(queue().mutex);
  // The predicate is tested under the queue lock; when `done` changes without a post, wakeWaiters
  // must be called or the wait does not end.
  queue().wake.wait(lock, [&] { return !queue().posted.empty() || done(); });
}

void wakeWaiters() {
  std::lock_guard lock(queue().mutex);
  queue().wake.notify_all();
}

// Exceptions are logged, never rethrown; the caller carries on with whatever its lambda had set
// before throwing. Each byte of the texts is widened as is.
void guarded(const char* what, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::string w = e.what();
    writeTranscript(L"error: " + std::wstring(what, what + std::char_traits<char>::length(what)) +
                    L" threw: " + std::wstring(w.begin(), w.end()));
  } catch (...) {
    writeTranscript(L"error: " + std::wstring(what, what + std::char_traits<char>::length(what)) +
                    L" threw");
  }
}

// A hidden window skips its whole subtree. The mark is cleared before painting, so an invalidate
// from inside paint marks it for a later pass; a window of zero width or height loses its mark
// unpainted. The children are copied and each is checked for life, since painting may add or
// destroy windows.
void PaintScheduler::paintPending(Window& root) {
  if (!root.isVisible()) return;
  if (root.dirty_) {
    root.dirty_ = false;
    if (root.width() > 0 && root.height() > 0) {
      gfx::RecordingSurface surface(root.width(), root.height());
      guarded("paint", [&] { root.paint(surface); });
    }
  }
  std::vector<Window*> kids = root.children_;
  for (Window* c : kids)
    if (Window::isLive(c)) paintPending(*c);
}

void PaintScheduler::markAll(Window& root) {
  root.dirty_ = true;
  for (Window* c : root.children_) markAll(*c);
}

void PaintScheduler::clear(Window& w) { w.dirty_ = false; }

// --- Window -------------------------------------------------------------------

Window::Window(Kind kind) : kind_(kind) {
  // Each window gets a fresh serial under the lock; the live map ties its address to that serial
  // for the posted-message check.
  std::lock_guard lock(queue().mutex);
  serial_ = ++queue().lastSerial;
  queue().live[this] = serial_;
}

// Leaving the live map first makes messages already posted to this window drop. Focus is cleared
// without a KillFocus. Owned children get a null parent before owned_ is cleared, so their own
// destructors skip unlinking from this window.
Window::~Window() {
  {
    std::lock_guard lock(queue().mutex);
    queue().live.erase(this);
  }
  if (gFocus == this) gFocus = nullptr;
  // Adopted children stay alive; they only lose their parent.
  for (Window* c : children_) {
    bool owned = std::any_of(owned_.begin(), owned_.end(), [c](const auto& o) { return o.get() == c; });
    if (!owned) c->parent_ = nullptr;
  }
  children_.clear();
  for (auto& o : owned_) o->parent_ = nullptr;
  owned_.clear();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
}

// Only the address is checked, not the serial.
bool Window::isLive(const Window* window) {
  std::lock_guard lock(queue().mutex);
  return queue().live.count(window) > 0;
}

Window* Window::topLevel() {
  Window* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

// The child is first unlinked from any previous parent; this window then both lists and owns it.
Window* Window::addChild(std::unique_ptr<Window> child) {
  if (!child) return nullptr;
  Window* c = child.get();
  if (c->parent_) c->parent_->removeChild(c);
  c->parent_ = this;
  children_.push_back(c);
  owned_.push_back(std::move(child));
  invalidate();
  return c;
}

// The child is appended by addChild and then moved; with three children and index 1 it lands
// second, and an index past the end leaves it last.
Window* Window::insertChild(std::size_t index, std::unique_ptr<Window> child) {
  Window* c = addChild(std::move(child));
  if (!c) return nullptr;
  children_.pop_back();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())), c);
  return c;
}

// The caller keeps ownership; the child is only listed, and it loses its parent when this window
// is destroyed.
void Window::adoptChild(Window* child) {
  if (!child || child == this) return;
  if (child->parent_) child->parent_->removeChild(child);
  child->parent_ = this;
  children_.push_back(child);
  invalidate();
}

// An owned child is destroyed here and its pointer is invalid afterwards; an adopted child is only
// unlinked.
void Window::removeChild(Window* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
  auto o = std::find_if(owned_.begin(), owned_.end(), [child](const auto& p) { return p.get() == child; });
  if (o != owned_.end()) owned_.erase(o);  // destroys it
  invalidate();
}

// Direct children are searched before any grandchild, so a shallower match wins; ties go to the
// earlier child.
Window* Window::item(int id) const {
  for (Window* c : children_)
    if (c->id_ == id) return c;
  for (Window* c : children_)
    if (Window* w = c->item(id)) return w;
  return nullptr;
}

void Window::setText(const std::wstring& text) {
  text_ = text;
  invalidate();
}

// Shown only when this window and every ancestor are visible.
bool Window::isShown() const {
  for (const Window* w = this; w; w = w->parent_)
    if (!w->visible_) return false;
  return true;
}

// Usable only when this window and every ancestor are enabled.
bool Window::isUsable() const {
  for (const Window* w = this; w; w = w->parent_)
    if (!w->enabled_) return false;
  return true;
}

// The top-level window itself sits at the origin; every other ancestor's offset is added, but the
// top level's own offset never is. A child at (5, 5) in a panel at (10, 20) on a top-level window
// gives (15, 25).
Rect Window::rectInTopLevel() const {
  if (!parent_) return Rect{0, 0, rect_.width, rect_.height};
  Rect r = rect_;
  for (const Window* w = parent_; w && w->parent_; w = w->parent_) {
    r.x += w->rect_.x;
    r.y += w->rect_.y;
  }
  return r;
}

// The new focus is set before the old window is told, so a KillFocus handler already sees the new
// owner; the old window is told only when live and parented.
void Window::setFocus() {
  if (gFocus == this) return;
  Window* old = gFocus;
  gFocus = this;
  if (old && Window::isLive(old) && old->parent_) old->notifyParent(Notify::KillFocus);
}

bool Window::hasFocus() const { return gFocus == this; }
Window* Window::focused() { return gFocus; }

void Window::requireOwnThread(const char* what) const {
  if (onOwnThread()) return;
  // Touching a window from a worker races with its own thread; it is a fault
  // of the caller, caught where it happens rather than as damage later.
  std::fprintf(stderr,
               "ui: %s on window %d (serial %llu) from a thread that did not make it; "
               "a worker thread must post to the window instead\n",
               what, id_, static_cast<unsigned long long>(serial_));
  std::fflush(stderr);
  std::abort();
}

void Window::setStyle(unsigned style) {
  requireOwnThread("a setter");
  style_ = style;
}

// Only marks the window; painting waits for paintPending or update.
void Window::invalidate() {
  requireOwnThread("a setter");
  dirty_ = true;
}

// Runs the handler at once on the window's own thread; a handler that throws leaves the result 0.
Param Window::send(unsigned message, Param wparam, Param lparam) {
  requireOwnThread("send");
  Param result = 0;
  guarded("message handler", [&] { result = onMessage(message, wparam, lparam); });
  return result;
}

// No thread check here: workers post, and the stored serial lets deliverOne drop the entry if the
// window is gone by then.
void Window::post(unsigned message, Param wparam, Param lparam) {
  std::lock_guard lock(queue().mutex);
  queue().posted.push_back(Posted{this, serial_, message, wparam, lparam, {}});
  queue().wake.notify_all();
}

void Window::post(std::function<void()> task) {
  std::lock_guard lock(queue().mutex);
  queue().posted.push_back(Posted{this, serial_, 0, 0, 0, std::move(task)});
  queue().wake.notify_all();
}

// One handler per message: a later call replaces the earlier one.
void Window::handleMessage(unsigned message, MessageHandler handler) {
  messageHandlers_[message] = std::move(handler);
}

// Handlers accumulate, so several for one id and code run in registration order.
void Window::handleNotify(int id, Notify code, NotifyHandler handler) {
  notifyHandlers_.emplace_back(std::make_pair(id, code), std::move(handler));
}

void Window::handleCommand(int id, Notify code, std::function<void()> handler) {
  handleNotify(id, code, [h = std::move(handler)](const Notification&) { h(); });
}

Param Window::onMessage(unsigned message, Param wparam, Param lparam) {
  auto it = messageHandlers_.find(message);
  if (it == messageHandlers_.end()) return 0;
  MessageHandler h = it->second;  // a handler may replace itself
  return h(wparam, lparam);
}

bool Window::onNotify(const Notification& n) {
  bool handled = false;
  // Matching handlers are copied first, so a handler that registers more does not disturb the
  // loop. One that throws does not stop the rest, and still counts as handled.
  std::vector<NotifyHandler> run;
  for (const auto& [key, h] : notifyHandlers_)
    if (key.first == n.id && key.second == n.code) run.push_back(h);
  for (const auto& h : run) {
    guarded("notification handler", [&] { h(n); });
    handled = true;
  }
  return handled;
}

// Only the direct parent is told; a window without a parent drops the notification.
void Window::notifyParent(Notify code, int item, int subItem) {
  if (!parent_) return;
  parent_->dispatchNotification(Notification{this, id_, code, item, subItem});
}

bool Window::dispatchNotification(const Notification& n) {
  bool handled = false;
  guarded("notification", [&] { handled = onNotify(n); });
  return handled;
}

void Window::paint(gfx::Surface&) {}

void Window::update() { PaintScheduler::paintPending(*this); }

void Window::onMouse(const MouseEvent&) {}

bool Window::onPreMouse(Window&, const MouseEvent&) { return false; }

// The cursor is stored in top-level coordinates. Ancestors, nearest first, may consume the event
// before this window sees it; the first that does ends the walk.
void Window::userMouse(const MouseEvent& event) {
  const Rect r = rectInTopLevel();
  gCursor = Point{r.x + event.point.x, r.y + event.point.y};
  for (Window* a = parent_; a; a = a->parent_) {
    bool consumed = false;
    guarded("mouse filter", [&] { consumed = a->onPreMouse(*this, event); });
    if (consumed) return;
  }
  guarded("mouse handler", [&] { onMouse(event); });
}

Point Window::cursorPos() { return gCursor; }

// Unhandled keys pass up the parent chain; the root returns false.
bool Window::onKey(Key key) { return parent_ ? parent_->onKey(key) : false; }

namespace {

// The host's main window: its docked bars at the top, the drawing area (a
// dark model-space view) below them.
class MainWindow : public Window {
 public:
  MainWindow() : Window(Kind::Window) {}
  void paint(gfx::Surface& s) override {
    s.FillRectangle(gfx::Brush(gfx::Color{0xFF212830}), gfx::RectF{0, 0, double(width()), double(height())});
  }
};

}  // namespace

// Built on the first call and never destroyed.
Window& mainWindow() {
  static Window* main = [] {
    auto* w = new MainWindow;  // lives as long as the process
    w->setText(L"主窗口");
    w->setRect(Rect{0, 0, 1024, 768});
    return w;
  }();
  return *main;
}

// The count includes dropped entries, and messages posted by handlers during the drain are
// delivered in the same call.
int pumpMessages() {
  int n = 0;
  while (deliverOne()) ++n;
  return n;
}

}  // namespace ui
