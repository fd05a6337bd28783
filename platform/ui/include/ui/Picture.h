#pragma once
// Pictures of windows as a person sees them: a top-level dialog with its
// frame and title bar, every visible control at its place with its current
// content, custom-drawn controls through their painters.
#include <string>

#include "QbuiApi.h"
#include "gfx/Drawing.h"

namespace gfx {
class Surface;
}

namespace ui {

class Window;

// Title bar height and frame width of a top-level picture, in pixels.
constexpr int kTitleBarHeight = 26;
constexpr int kFrameWidth = 1;

// Size of the picture of `window`: its size, plus frame and title bar for a
// top-level dialog.
QBUI_API int pictureWidth(const Window& window);
QBUI_API int pictureHeight(const Window& window);

// The font the pictures draw control texts with ("WenQuanYi Zen Hei", 12
// pixels), for custom painters that should match their dialog.
QBUI_API gfx::Font controlFont(bool bold = false);

// Paints the window and its visible children into `surface` at its origin.
QBUI_API void paintWindow(Window& window, gfx::Surface& surface);

// Writes the picture as PNG (folders are not created); false on failure.
QBUI_API bool writePicture(Window& window, const std::string& path);

}  // namespace ui
