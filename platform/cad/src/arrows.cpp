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

std::vector<ArrowPart> arrowParts(const std::string& block) {
  using K = ArrowPart::Kind;
  auto poly = [](K kind, std::vector<std::pair<double, double>> pts) {
    ArrowPart p;
    p.kind = kind;
    p.pts = std::move(pts);
    return p;
  };
  auto line = [&](double x0, double y0, double x1, double y1) { return poly(K::Lines, {{x0, y0}, {x1, y1}}); };
  auto round = [](K kind, double cx, double r) {
    ArrowPart p;
    p.kind = kind;
    p.cx = cx;
    p.r = r;
    return p;
  };
  const std::string n = arrowShapeName(block);
  constexpr double kHalf = 1.0 / 6;  // half the width of a closed arrow (its angle about 19 degrees)
  if (n == "NONE") return {};
  if (n == "OBLIQUE") return {line(-0.5, -0.5, 0.5, 0.5)};
  if (n == "ARCHTICK") {
    // A heavy slash: the oblique stroke 0.15 wide.
    ArrowPart p = poly(K::Stroke, {{-0.5, -0.5}, {0.5, 0.5}});
    p.width = 0.15;
    return {p};
  }
  if (n == "CLOSEDBLANK") return {poly(K::Outline, {{0, 0}, {-1, kHalf}, {-1, -kHalf}})};
  if (n == "CLOSED") return {poly(K::Outline, {{0, 0}, {-1, kHalf}, {-1, -kHalf}}), line(-1, 0, 0, 0)};
  if (n == "DOT") return {round(K::Disc, 0, 0.5), line(-1, 0, -0.5, 0)};
  if (n == "DOTSMALL") return {round(K::Disc, 0, 0.125)};
  if (n == "DOTBLANK") return {round(K::Circle, 0, 0.5), line(-1, 0, -0.5, 0)};
  if (n == "SMALL") return {round(K::Circle, 0, 0.25)};
  if (n == "ORIGIN") return {round(K::Circle, 0, 0.5), line(-1, 0, 0, 0)};
  if (n == "ORIGIN2") return {round(K::Circle, 0, 0.5), round(K::Circle, 0, 0.25), line(-1, 0, -0.5, 0)};
  if (n == "OPEN" || n == "OPEN30" || n == "OPEN90") {
    // Open arrows of about 19, 30 and 90 degrees.
    const double h = n == "OPEN90" ? 1.0 : n == "OPEN30" ? std::tan(kPi / 12) : kHalf;
    return {poly(K::Lines, {{-1, h}, {0, 0}, {-1, -h}}), line(-1, 0, 0, 0)};
  }
  if (n == "BOXFILLED" || n == "BOXBLANK")
    return {poly(n == "BOXFILLED" ? K::Fill : K::Outline, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}),
            line(-1, 0, -0.5, 0)};
  if (n == "DATUMFILLED" || n == "DATUMBLANK") {
    // A triangle standing on the end: its base through the tip across the line.
    const double d = std::tan(kPi / 6);
    return {poly(n == "DATUMFILLED" ? K::Fill : K::Outline, {{0, d}, {0, -d}, {-1, 0}})};
  }
  if (n == "INTEGRAL") {
    const double r = std::sqrt(0.125);
    ArrowPart a = round(K::Arc, -r, r), b = round(K::Arc, r, r);
    a.a0 = -kPi / 2;
    b.a0 = kPi / 2;
    a.sweep = b.sweep = kPi / 2;
    return {a, b};
  }
  // Closed filled, and every arrow without a shape of its own here.
  return {poly(K::Fill, {{0, 0}, {-1, kHalf}, {-1, -kHalf}})};
}

void drawArrowHead(DrawContext& ctx, const std::string& block, const Point3& tip, const Vec3& dir,
                   const Vec3& normal, double size) {
  if (!(size > 0) || !std::isfinite(size) || dir.isZero()) return;
  const Frame f(tip, dir, normal, size);
  using K = ArrowPart::Kind;
  for (const ArrowPart& p : arrowParts(block)) {
    std::vector<Point3> pts;
    for (const auto& [x, y] : p.pts) pts.push_back(f.at(x, y));
    switch (p.kind) {
      case K::Lines: ctx.polyline(pts, false); break;
      case K::Outline: ctx.polyline(pts, true); break;
      case K::Fill: ctx.polygon(pts); break;
      case K::Circle: ctx.polyline(circle(f, p.cx, p.r), true); break;
      case K::Disc: ctx.polygon(circle(f, p.cx, p.r)); break;
      case K::Arc: ctx.polyline(arc(f, p.cx, p.r, p.a0, p.sweep), false); break;
      case K::Stroke: {
        // The stroke's outline: its ends moved half the width to either side.
        const auto [x0, y0] = p.pts[0];
        const auto [x1, y1] = p.pts[1];
        const double len = std::hypot(x1 - x0, y1 - y0);
        if (len == 0) break;
        const double nx = -(y1 - y0) / len * p.width / 2, ny = (x1 - x0) / len * p.width / 2;
        ctx.polygon({f.at(x0 - nx, y0 - ny), f.at(x1 - nx, y1 - ny), f.at(x1 + nx, y1 + ny), f.at(x0 + nx, y0 + ny)});
        break;
      }
    }
  }
}

}  // namespace cad::detail
