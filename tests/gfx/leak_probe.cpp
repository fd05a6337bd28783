// Leak check of the cairo backend in a sanitizer build (see CMakeLists.txt):
// draws and measures text the way the toolbox does, which fills cairo's and
// fontconfig's font caches, and with the argument "lose-surface" then loses
// a cairo image surface of 123 x 45 pixels (22140 bytes of pixels). The leak
// check at exit must pass without the argument and report that surface, and
// nothing of the font caches, with it.
#include <cairo.h>

#include <string>

#include "gfx/CairoSurface.h"

namespace {

void DrawTexts() {
  gfx::CairoSurface surface(160, 80);
  const gfx::Brush ink(gfx::Color::FromRgb(0, 0, 0));
  // Latin, CJK and a character no font has (the whole fallback list is searched).
  const std::wstring texts[] = {L"Steel 300x200", L"钢结构 H300", L"\U0010FFFD"};
  const gfx::Font fonts[] = {
      gfx::Font(L"sans", 12.0), gfx::Font(L"Serif", 14.0, gfx::FontStyleBold | gfx::FontStyleItalic),
      gfx::Font(L"宋体", 9.0, gfx::FontStyleRegular, gfx::FontUnit::Point),
      gfx::Font(L"sans", 400.0)};  // filled as outlines
  for (const gfx::Font& font : fonts) {
    for (const std::wstring& text : texts) {
      surface.MeasureString(text, font);
      surface.DrawString(text, font, ink, gfx::PointF{4.0, 4.0});
    }
  }
  std::string png;
  surface.EncodePng(png);
}

// Made and never destroyed; no context is ever made on it, so no stale
// pointer to it stays in cairo's pool of contexts.
[[gnu::noinline]] void LoseSurface() {
  cairo_surface_t* lost = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 123, 45);
  cairo_surface_flush(lost);
}

}  // namespace

int main(int argc, char** argv) {
  DrawTexts();
  if (argc > 1 && std::string(argv[1]) == "lose-surface") LoseSurface();
  return 0;
}
