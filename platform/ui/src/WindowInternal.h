#pragma once
// Internal pieces shared by the window, dialog and picture code.
#include <functional>

#include "ui/Window.h"

namespace ui {

// Delivers one posted message or task; false when the queue was empty.
bool deliverOne();
// Blocks until a message is posted or `done` holds (checked under the
// queue's lock; wakeWaiters re-checks it).
void waitForPosted(const std::function<bool()>& done);
void wakeWaiters();
// Runs `fn`, turning an exception into a transcript line.
void guarded(const char* what, const std::function<void()>& fn);

class PaintScheduler {
 public:
  // Paints every marked, visible window of the tree off screen.
  static void paintPending(Window& root);
  static void markAll(Window& root);
  static void clear(Window& w);
};

}  // namespace ui
