// Arrowheads by their shape. Each is drawn in its own unit frame: the tip
// at the origin, pointing along +x, the line it ends coming in from -x;
// the frame is scaled by the arrow size. The shapes are those of the
// built-in arrow blocks other CAD programs share.
#include "arrows.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace cad::detail {

namespace {

constexpr int kCircleSides = 24;

class Frame {
 public:
  Frame(const Point3& tip, const Vec3& dir, const Vec3& normal, double size)
      : tip_(tip), x_(dir.normal() * size), y_(normal.normal().cross(dir.normal()) * size) {}
  Point3 at(double x, double y) const { return tip_ + x_ * x + y_ * y; }

 private:
  Point3 tip_;
  Vec3 x_, y_;
};

std::vector<Point3> circle(const Frame& f, double cx, double r) {
  std::vector<Point3> pts;
  for (int i = 0; i < kCircleSides; ++i) {
    const double a = 2 * kPi * i / kCircleSides;
    pts.push_back(f.at(cx + r * std::cos(a), r * std::sin(a)));
  }
  return pts;
}

// Arc about (cx, 0) from angle a0 over sweep (radians, counter-clockwise).
std::vector<Point3> arc(const Frame& f, double cx, double r, double a0, double sweep) {
  std::vector<Point3> pts;
  const int n = kCircleSides / 4;
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    pts.push_back(f.at(cx + r * std::cos(a), r * std::sin(a)));
  }
  return pts;
}

}  // namespace

std::string arrowShapeName(const std::string& block) {
  std::string n;
  for (char c : block) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!n.empty() && n[0] == '_') n.erase(0, 1);
  return n == "CLOSEDFILLED" ? std::string() : n;
}

bool isTickArrow(const std::string& block) {
  const std::string n = arrowShapeName(block);
  return n == "ARCHTICK" || n == "OBLIQUE";
}

void drawArrowHead(DrawContext& ctx, const std::string& block, const Point3& tip, const Vec3& dir,
                   const Vec3& normal, double size) {
  if (!(size > 0) || !std::isfinite(size) || dir.isZero()) return;
  const Frame f(tip, dir, normal, size);
  const std::string n = arrowShapeName(block);
  auto line = [&](double x0, double y0, double x1, double y1) { ctx.polyline({f.at(x0, y0), f.at(x1, y1)}, false); };
  constexpr double kHalf = 1.0 / 6;  // half the width of a closed arrow (its angle about 19 degrees)
  if (n == "NONE") return;
  if (n == "OBLIQUE") {
    line(-0.5, -0.5, 0.5, 0.5);
  } else if (n == "ARCHTICK") {
    // A heavy slash: the oblique stroke 0.15 wide.
    const double w = 0.15 / 2 / std::sqrt(2.0);
    ctx.polygon({f.at(-0.5 + w, -0.5 - w), f.at(0.5 + w, 0.5 - w), f.at(0.5 - w, 0.5 + w), f.at(-0.5 - w, -0.5 + w)});
  } else if (n == "CLOSEDBLANK" || n == "CLOSED") {
    ctx.polyline({f.at(0, 0), f.at(-1, kHalf), f.at(-1, -kHalf)}, true);
    if (n == "CLOSED") line(-1, 0, 0, 0);
  } else if (n == "DOT") {
    ctx.polygon(circle(f, 0, 0.5));
    line(-1, 0, -0.5, 0);
  } else if (n == "DOTSMALL") {
    ctx.polygon(circle(f, 0, 0.125));
  } else if (n == "DOTBLANK") {
    ctx.polyline(circle(f, 0, 0.5), true);
    line(-1, 0, -0.5, 0);
  } else if (n == "SMALL") {
    ctx.polyline(circle(f, 0, 0.25), true);
  } else if (n == "ORIGIN") {
    ctx.polyline(circle(f, 0, 0.5), true);
    line(-1, 0, 0, 0);
  } else if (n == "ORIGIN2") {
    ctx.polyline(circle(f, 0, 0.5), true);
    ctx.polyline(circle(f, 0, 0.25), true);
    line(-1, 0, -0.5, 0);
  } else if (n == "OPEN" || n == "OPEN30" || n == "OPEN90") {
    // Open arrows of about 19, 30 and 90 degrees.
    const double h = n == "OPEN90" ? 1.0 : n == "OPEN30" ? std::tan(kPi / 12) : kHalf;
    ctx.polyline({f.at(-1, h), f.at(0, 0), f.at(-1, -h)}, false);
    line(-1, 0, 0, 0);
  } else if (n == "BOXFILLED" || n == "BOXBLANK") {
    std::vector<Point3> box = {f.at(-0.5, -0.5), f.at(0.5, -0.5), f.at(0.5, 0.5), f.at(-0.5, 0.5)};
    if (n == "BOXFILLED") ctx.polygon(box);
    else ctx.polyline(box, true);
    line(-1, 0, -0.5, 0);
  } else if (n == "DATUMFILLED" || n == "DATUMBLANK") {
    // A triangle standing on the end: its base through the tip across the line.
    const double d = std::tan(kPi / 6);
    std::vector<Point3> tri = {f.at(0, d), f.at(0, -d), f.at(-1, 0)};
    if (n == "DATUMFILLED") ctx.polygon(tri);
    else ctx.polyline(tri, true);
  } else if (n == "INTEGRAL") {
    const double r = std::sqrt(0.125);
    ctx.polyline(arc(f, -r, r, -kPi / 2, kPi / 2), false);
    ctx.polyline(arc(f, r, r, kPi / 2, kPi / 2), false);
  } else {
    // Closed filled, and every arrow without a shape of its own here.
    ctx.polygon({f.at(0, 0), f.at(-1, kHalf), f.at(-1, -kHalf)});
  }
}

}  // namespace cad::detail
