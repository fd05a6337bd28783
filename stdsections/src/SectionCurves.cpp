// Boundary integrals, transformations and end points of the section curves.
#include "SectionCurves.h"

#include <cmath>
#include <cstring>

namespace quorbel {

namespace {

// Segments whose |dx| or |dy| is below this count as vertical or horizontal, which avoids dividing
// by a near-zero slope.
constexpr double kTol = 1e-8;

// The segment's share of -∫y dx, with y = kx + b; a vertical segment adds nothing. Over a
// counter-clockwise unit square only the top edge (1,1)->(0,1) contributes, -(0 + (-1) * 1) = 1,
// the area.
double lineArea(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  if (std::abs(dx) < kTol) return 0;
  const double k = (y2 - y1) / dx;
  const double b = y1 - k * x1;
  return -((x2 * x2 - x1 * x1) * k / 2 + dx * b);
}

// The segment's share of -∫y^3/3 dx, which sums to Ix = ∫∫y^2 dA. A horizontal segment is handled
// apart because k = 0 would divide by zero. The unit square's top edge gives -(-1) * 1 / 3 = 1/3.
double lineIx(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (std::abs(dx) < kTol) return 0;
  if (std::abs(dy) < kTol) return -dx * y1 * y1 * y1 / 3;
  const double k = dy / dx;
  return -(std::pow(y2, 4) - std::pow(y1, 4)) / (12 * k);
}

// The segment's share of ∫x^3/3 dy for Iy, with dx/dy standing for 1/k. A vertical edge such as
// the unit square's right edge (1,0)->(1,1) gives 1 * 1 / 3 = 1/3.
double lineIy(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (std::abs(dy) < kTol) return 0;
  if (std::abs(dx) < kTol) return dy * x1 * x1 * x1 / 3;
  return (std::pow(x2, 4) - std::pow(x1, 4)) / (12 * dx / dy);
}

// The segment's share of -∫x y^2/2 dx for Ixy, with (kx + b)^2 expanded into its three power terms
// and integrated term by term.
double lineIxy(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  if (std::abs(dx) < kTol) return 0;
  const double k = (y2 - y1) / dx;
  const double b = y1 - k * x1;
  return -0.5 * ((std::pow(x2, 4) - std::pow(x1, 4)) * k * k / 4 +
                 (std::pow(x2, 3) - std::pow(x1, 3)) * b * k * 2 / 3 +
                 (x2 * x2 - x1 * x1) * b * b / 2);
}

using LineFormula = double (*)(double, double, double, double);

// The line formula summed over 100 chords of the arc.
double arcByChords(const section_arc& arc, LineFormula formula) {
  // The angles are normalised first, so the chords run counter-clockwise from start to end. The
  // sum approaches the exact arc value as chords shorten, and with 100 chords it stays an
  // approximation.
  double start = arc.start_angle, end = arc.end_angle;
  normalize_angles(start, end);
  double sum = 0;
  double px = arc.center.x + arc.radius * std::cos(start);
  double py = arc.center.y + arc.radius * std::sin(start);
  for (int i = 1; i <= 100; ++i) {
    const double a = start + i * (end - start) / 100;
    const double x = arc.center.x + arc.radius * std::cos(a);
    const double y = arc.center.y + arc.radius * std::sin(a);
    sum += formula(px, py, x, y);
    px = x;
    py = y;
  }
  return sum;
}

// A curve traversed backwards gives the negated value, which is how holes subtract from the outer
// loop's totals.
double signOf(const section_curve& c, double value) { return c.forward ? value : -value; }

// The point is rotated about p in the xy plane; its z is kept.
Point3 rotated(const Point3& q, const Point3& p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {p.x + (q.x - p.x) * c - (q.y - p.y) * s, p.y + (q.x - p.x) * s + (q.y - p.y) * c, q.z};
}

// All three coordinates are scaled, unlike section_line::scale, which keeps z.
Point3 scaled3(const Point3& q, const Point3& p, double f) {
  return {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.z + f * (q.z - p.z)};
}

// An arc that was mirrored or scaled is rebuilt through three of its moved points.
// arc_from_three_points then orders them counter-clockwise, even when mirroring has reversed their
// turn.
void refit(section_arc& arc, const Point3& a, const Point3& b, const Point3& c) {
  const ArcFit fit = arc_from_three_points(a, b, c);
  arc.center = fit.center;
  arc.radius = fit.radius;
  arc.start_angle = fit.start_angle;
  arc.end_angle = fit.end_angle;
}

// Polar angle of (dx, dy) in [0, 2pi); atan2 never leaves its domain, also
// for points exactly at angle 0 or pi.
double polarAngle(double dx, double dy) {
  double a = std::atan2(dy, dx);
  if (a < 0) a += kTwoPi;
  return a;
}

}  // namespace

// ---- line ------------------------------------------------------------------

double section_line::length() const {
  return std::sqrt((end.x - start.x) * (end.x - start.x) + (end.y - start.y) * (end.y - start.y) +
                   (end.z - start.z) * (end.z - start.z));
}
// Line integrals are exact; only arcs go through chords.
double section_line::area_integral() const { return signOf(*this, lineArea(start.x, start.y, end.x, end.y)); }
double section_line::ix_integral() const { return signOf(*this, lineIx(start.x, start.y, end.x, end.y)); }
double section_line::iy_integral() const { return signOf(*this, lineIy(start.x, start.y, end.x, end.y)); }
double section_line::ixy_integral() const { return signOf(*this, lineIxy(start.x, start.y, end.x, end.y)); }
// Only x and y move; z is kept.
void section_line::move(double dx, double dy) {
  start.x += dx, start.y += dy;
  end.x += dx, end.y += dy;
}
void section_line::rotate(const Point3& p, double a) {
  start = rotated(start, p, a);
  end = rotated(end, p, a);
}
void section_line::mirror(const Point3& p1, const Point3& p2) {
  start = mirror_point(start, p1, p2);
  end = mirror_point(end, p1, p2);
}
void section_line::scale(const Point3& p, double f) {
  start = {p.x + f * (start.x - p.x), p.y + f * (start.y - p.y), start.z};
  end = {p.x + f * (end.x - p.x), p.y + f * (end.y - p.y), end.z};
}
// A line traversed backwards starts at its stored end, as an arc does, so
// loops of reversed lines chain.
Point3 section_line::start_point() const { return forward ? start : end; }
// A reversed line ends at its stored start.
Point3 section_line::end_point() const { return forward ? end : start; }

// ---- arc -------------------------------------------------------------------

double section_arc::length() const { return radius * std::abs(end_angle - start_angle); }
// Arc integrals are summed from 100 chords, so they approximate the true values.
double section_arc::area_integral() const { return signOf(*this, arcByChords(*this, lineArea)); }
double section_arc::ix_integral() const { return signOf(*this, arcByChords(*this, lineIx)); }
double section_arc::iy_integral() const { return signOf(*this, arcByChords(*this, lineIy)); }
double section_arc::ixy_integral() const { return signOf(*this, arcByChords(*this, lineIxy)); }
// Moving an arc shifts only its centre; its angles are unchanged.
void section_arc::move(double dx, double dy) { center.x += dx, center.y += dy; }
// The angles are shifted by the rotation and normalised again, so start stays in [0, 2pi] with the
// span kept.
void section_arc::rotate(const Point3& p, double a) {
  center = rotated(center, p, a);
  start_angle += a;
  end_angle += a;
  normalize_angles(start_angle, end_angle);
}
Point3 section_arc::point_at(double angle) const {
  return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z};
}
// Since normalisation keeps end >= start, the mean angle lies on the arc itself, giving a third
// point for the refit.
void section_arc::mirror(const Point3& p1, const Point3& p2) {
  const Point3 s = mirror_point(point_at(start_angle), p1, p2);
  const Point3 m = mirror_point(point_at((start_angle + end_angle) / 2), p1, p2);
  const Point3 e = mirror_point(point_at(end_angle), p1, p2);
  refit(*this, s, m, e);
}
// Scaling is done through three points, like mirroring, and the arc is refit.
void section_arc::scale(const Point3& p, double f) {
  const Point3 s = scaled3(point_at(start_angle), p, f);
  const Point3 m = scaled3(point_at((start_angle + end_angle) / 2), p, f);
  const Point3 e = scaled3(point_at(end_angle), p, f);
  refit(*this, s, m, e);
}
// A reversed arc starts at its end angle.
Point3 section_arc::start_point() const { return point_at(forward ? start_angle : end_angle); }
Point3 section_arc::end_point() const { return point_at(forward ? end_angle : start_angle); }

// ---- circle ----------------------------------------------------------------

double section_circle::length() const { return kTwoPi * radius; }
// A circle is a closed loop by itself, so its exact value is used.
double section_circle::area_integral() const { return signOf(*this, kPi * radius * radius); }
// Parallel axes: pi r^4/4 about the circle's own centre plus A * cy^2.
double section_circle::ix_integral() const {
  const double r2 = radius * radius;
  return signOf(*this, kPi * r2 * center.y * center.y + kPi * r2 * r2 / 4);
}
double section_circle::iy_integral() const {
  const double r2 = radius * radius;
  return signOf(*this, kPi * r2 * center.x * center.x + kPi * r2 * r2 / 4);
}
// The product moment about the circle's own centre is zero, leaving A * cx * cy.
double section_circle::ixy_integral() const {
  return signOf(*this, kPi * radius * radius * center.x * center.y);
}
void section_circle::move(double dx, double dy) { center.x += dx, center.y += dy; }
void section_circle::rotate(const Point3& p, double a) { center = rotated(center, p, a); }
void section_circle::mirror(const Point3& p1, const Point3& p2) { center = mirror_point(center, p1, p2); }
// Unlike section_line::scale, the centre's z is scaled too.
void section_circle::scale(const Point3& p, double f) {
  center = scaled3(center, p, f);
  radius *= f;
}
// A closed circle starts and ends at its angle-0 point.
Point3 section_circle::start_point() const { return {center.x + radius, center.y, center.z}; }
Point3 section_circle::end_point() const { return start_point(); }

// ---- helpers ---------------------------------------------------------------

CurveList clone_curves(const CurveList& curves) {
  // Each curve is cloned, so transforming the copy leaves the source list unchanged.
  CurveList out;
  for (const auto& c : curves) out.emplace_back(c->clone());
  return out;
}

// Curves are told apart by comparing their type_name strings.
bool is_curve(const section_curve& curve, const char* typeName) {
  return std::strcmp(curve.type_name(), typeName) == 0;
}

// Start is brought into [0, 2pi] and end is shifted by the same amount, so the span is kept. Start
// -pi/2 with end pi/2 becomes 3pi/2 with end 5pi/2.
void normalize_angles(double& start, double& end) {
  const double oldStart = start;
  double s = start - kTwoPi * std::floor(start / kTwoPi);
  // Huge angles can leave the range after the floor step; fmod brings them
  // back so the loops below end.
  if (!(s >= -kTwoPi && s <= 2 * kTwoPi)) s = std::fmod(start, kTwoPi);
  while (s < 0) s += kTwoPi;
  while (s > kTwoPi) s -= kTwoPi;
  end = end - oldStart + s;
  start = s;
}

ArcFit arc_from_three_points(const Point3& p1, const Point3& p2, const Point3& p3) {
  // Circumcentre in the plane of the three points.
  const double ax = p1.x - p2.x, ay = p1.y - p2.y, az = p1.z - p2.z;
  const double bx = p3.x - p2.x, by = p3.y - p2.y, bz = p3.z - p2.z;
  // c is (p1 - p2) x (p3 - p2), the normal of the plane; its z part cz gives the turn direction
  // below.
  const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  const double c2 = cx * cx + cy * cy + cz * cz;
  const double a2 = ax * ax + ay * ay + az * az, b2 = bx * bx + by * by + bz * bz;
  // (a2 b - b2 a) x c / (2 |c|^2)
  const double ux = a2 * bx - b2 * ax, uy = a2 * by - b2 * ay, uz = a2 * bz - b2 * az;
  ArcFit fit;
  fit.center = {p2.x + (uy * cz - uz * cy) / (2 * c2), p2.y + (uz * cx - ux * cz) / (2 * c2),
                p2.z + (ux * cy - uy * cx) / (2 * c2)};
  const double rx = p2.x - fit.center.x, ry = p2.y - fit.center.y, rz = p2.z - fit.center.z;
  fit.radius = std::sqrt(rx * rx + ry * ry + rz * rz);
  const double a1 = polarAngle(p1.x - fit.center.x, p1.y - fit.center.y);
  const double a3 = polarAngle(p3.x - fit.center.x, p3.y - fit.center.y);
  const bool ccw = cz < 0;  // (p1 - p2) x (p3 - p2) points down for a left turn
  // The stored arc always runs counter-clockwise from start to end. For the other turn direction,
  // p1 and p3 swap roles.
  double start = ccw ? a1 : a3;
  double end = ccw ? a3 : a1;
  // End is lifted so the span is positive. With a1 = 3pi/2 and a3 = pi/2 on a counter-clockwise
  // turn, end becomes 5pi/2.
  if (end < start) end += kTwoPi;
  normalize_angles(start, end);
  fit.start_angle = start;
  fit.end_angle = end;
  return fit;
}

Point3 mirror_point(const Point3& q, const Point3& a, const Point3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double d2 = dx * dx + dy * dy + dz * dz;
  // When a and b almost coincide there is no mirror line, and q comes back unchanged.
  if (d2 < 1e-8) return q;
  const double len = std::sqrt(d2);
  const double ux = dx / len, uy = dy / len, uz = dz / len;
  const double vx = q.x - a.x, vy = q.y - a.y, vz = q.z - a.z;
  const double uv = ux * vx + uy * vy + uz * vz;
  // The reflection is 2(u·v)u - v from a. With a = (0,0,0), b = (1,0,0) and q = (2,3,0): u·v = 2,
  // giving (2, -3, 0).
  return {a.x + 2 * uv * ux - vx, a.y + 2 * uv * uy - vy, a.z + 2 * uv * uz - vz};
}

}  // namespace quorbel
