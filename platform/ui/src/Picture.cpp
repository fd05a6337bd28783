// Pictures of windows: the frame and title bar of a top-level dialog, every
// visible control painted at its place, custom-drawn windows painted off
// screen and copied in (so they cannot draw outside their rectangle).
#include "ui/Picture.h"

#include "Paint.h"
#include "WindowInternal.h"
#include "gfx/CairoSurface.h"
#include "ui/DropDown.h"
#include "ui/Window.h"

namespace ui {

namespace {

bool isFramed(const Window& w) {
  return w.parent() == nullptr && w.kind() == Kind::Dialog && !w.hasStyle(style_child);
}

// Windows whose painting the layer does not control.
bool paintsOffscreen(const Window& w) {
  if (w.kind() == Kind::Window && (dynamic_cast<const DropDown*>(&w) || &w == &mainWindow())) return false;
  return w.kind() == Kind::Custom || w.kind() == Kind::Picture || w.kind() == Kind::Window;
}

// Paints `w` into an image of its own size and copies the pixels it covered.
void paintClipped(Window& w, gfx::Surface& s) {
  if (w.width() <= 0 || w.height() <= 0) return;
  gfx::CairoSurface off(w.width(), w.height());
  if (!off.IsValid()) return;
  guarded("paint", [&] { w.paint(off); });
  for (int y = 0; y < w.height(); ++y) {
    int x = 0;
    while (x < w.width()) {
      const gfx::Color c = off.Pixel(x, y);
      int end = x + 1;
      while (end < w.width() && off.Pixel(end, y) == c) ++end;
      if (c.A() != 0) s.FillRectangle(gfx::Brush(c), gfx::RectF{double(x), double(y), double(end - x), 1.0});
      x = end;
    }
  }
}

void paintTree(Window& w, gfx::Surface& s) {
  if (paintsOffscreen(w))
    paintClipped(w, s);
  else
    guarded("paint", [&] { w.paint(s); });
  PaintScheduler::clear(w);
  for (Window* c : w.children()) {
    if (!c->isVisible()) continue;
    const gfx::SavedState saved = s.Save();
    s.TranslateTransform(c->rect().x, c->rect().y);
    paintTree(*c, s);
    s.Restore(saved);
  }
}

}  // namespace

gfx::Font controlFont(bool bold) { return paint::font(bold); }

int pictureWidth(const Window& w) { return w.width() + (isFramed(w) ? 2 * kFrameWidth : 0); }

int pictureHeight(const Window& w) {
  return w.height() + (isFramed(w) ? 2 * kFrameWidth + kTitleBarHeight : 0);
}

void paintWindow(Window& w, gfx::Surface& s) {
  using namespace paint;
  const gfx::SavedState saved = s.Save();
  if (isFramed(w)) {
    const double W = pictureWidth(w), H = pictureHeight(w);
    fill(s, gfx::RectF{0, 0, W, H}, kFace);
    fill(s, gfx::RectF{0, 0, W, kTitleBarHeight + 1.0}, kTitleBar);
    frame(s, gfx::RectF{0, 0, W, H}, kFrame);
    drawText(s, w.text(), gfx::RectF{10, 1, W - 50, double(kTitleBarHeight)}, kText);
    // The close box.
    const double cx = W - 22, cy = 1 + kTitleBarHeight / 2.0;
    gfx::Pen pen(color(0xFF333333), 1.2);
    s.DrawLine(pen, gfx::PointF{cx - 5, cy - 5}, gfx::PointF{cx + 5, cy + 5});
    s.DrawLine(pen, gfx::PointF{cx - 5, cy + 5}, gfx::PointF{cx + 5, cy - 5});
    s.TranslateTransform(kFrameWidth, kFrameWidth + kTitleBarHeight);
  }
  paintTree(w, s);
  s.Restore(saved);
}

bool writePicture(Window& w, const std::string& path) {
  gfx::CairoSurface surface(pictureWidth(w), pictureHeight(w));
  if (!surface.IsValid()) return false;
  surface.Clear(gfx::Color{paint::kFace});
  paintWindow(w, surface);
  return surface.WritePng(path);
}

}  // namespace ui
