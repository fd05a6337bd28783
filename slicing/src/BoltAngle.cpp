// qbBoltAngle: bolt angle texts beside the bars of every sphere drawing.
#include "BoltAngle.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "BridgeHandles.h"
#include "Commands.h"

namespace skarnet {

namespace {

constexpr double kPi = 3.141592653589793;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Clockwise from +x, points below the x axis come before points above it. Below the axis the
// larger x comes first, and above it the smaller x. The anticlockwise case mirrors this. Two
// directions that both have y equal to 0 compare as neither before the other.
bool before(const Vec3& d1, const Vec3& d2, bool anticlockwise) {
  const double prod = d1[1] * d2[1];
  if (anticlockwise) {
    if (prod <= 0) return d1[1] > d2[1];
    if (d1[1] > 0 && d2[1] > 0) return d1[0] > d2[0];
    return d1[1] < 0 && d2[1] < 0 && d1[0] < d2[0];
  }
  if (prod <= 0) return d1[1] < d2[1];
  if (d1[1] > 0 && d2[1] > 0) return d1[0] < d2[0];
  return d1[1] < 0 && d2[1] < 0 && d1[0] > d2[0];
}

struct Sphere {
  double radius = 0;
  double centre[3] = {0, 0, 0};
  std::vector<ObjectIdHandle> circles, texts, arcs, lines;
};

}  // namespace

void orderBarDirections(std::vector<Vec3>& directions, bool anticlockwise) {
  const Vec3 axes[2] = {{1, 0, 0}, {0, 1, 0}};
  // The first direction, in list order, within 1e-6 of +x, then -x, +y, -y, is moved to the front,
  // and the function returns without sorting the rest. For example, (0,1,0), (1,0,0) becomes
  // (1,0,0), (0,1,0).
  for (const Vec3& axis : axes)
    for (double want : {1.0, -1.0})
      for (std::size_t i = 0; i < directions.size(); ++i)
        if (std::fabs(dot(directions[i], axis) - want) <= 1e-6) {
          const Vec3 d = directions[i];
          directions.erase(directions.begin() + static_cast<long>(i));
          directions.insert(directions.begin(), d);
          return;
        }
  // A guarded, stable insertion sort: the order is not a strict weak order
  // for every input, and this never leaves the range whatever it answers.
  for (std::size_t i = 1; i < directions.size(); ++i) {
    const Vec3 d = directions[i];
    std::size_t j = i;
    // Because `before` is strict, directions that tie keep their order.
    while (j > 0 && before(d, directions[j - 1], anticlockwise)) {
      directions[j] = directions[j - 1];
      --j;
    }
    directions[j] = d;
  }
}

double boltAngleDegrees(const Vec3& e, const Vec3& d, bool anticlockwise) {
  double c = dot(e, d);
  // Clamping keeps the rounding of unit vectors from handing acos a value just past ±1, which
  // would give nan.
  if (c > 0.999999) c = 1;
  if (c < -0.999999) c = -1;
  double a = std::acos(c);
  const double z = e[0] * d[1] - e[1] * d[0];
  // A negative z of the cross product means d lies clockwise of e, so the angle becomes 2π − a.
  // This gives an anticlockwise angle in [0, 360).
  if (z < 0) a = 2 * kPi - a;
  double degrees = a * 57.29577951308232;
  // Clockwise angles are 360 minus the anticlockwise ones. Near 0 the angle is left as it is, so
  // the reference bar reads 0 and not 360. For example, e = (1,0,0) and d = (0,-1,0) give 270
  // anticlockwise and 90 clockwise.
  if (!anticlockwise && !(std::fabs(degrees) <= 0.001)) degrees = 360 - degrees;
  return degrees;
}

std::wstring boltAngleText(double a) {
  // No angle (a bar of no number length) or none a degree count holds: the
  // real form, without minutes.
  if (!(std::fabs(a) < 1e9)) return realText(a) + L"%%d";
  // Minutes are truncated and then rounded on their first decimal. For example, 45.51 gives 30.6
  // minutes, which rounds to 31, giving "45%%d31'". A rounding to 60 minutes gives the next degree
  // with no minutes, and 0 minutes are left out.
  const double d = std::floor(a);
  const int D = static_cast<int>(d);
  const double minutes = (a - d) * 60;
  int i = static_cast<int>(minutes);
  if (static_cast<int>((minutes - i) * 10) >= 5) {
    if (i == 59) return format(L"%d%%%%d", D + 1);
    ++i;
  }
  if (i == 0) return format(L"%d%%%%d", D);
  return format(L"%d%%%%d%d'", D, i);
}

double boltTextRotation(const Vec3& d) {
  const double h = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  if (!(h > 0)) return 0;  // a bar along z has no direction in the plan
  const double s = std::asin(std::max(-1.0, std::min(1.0, d[1] / h)));
  double p;
  // p is the angle of the plan direction within (0, 2π]; +x gives 2π, not 0.
  if (d[0] > 0) p = s > 0 ? s : s + 2 * kPi;
  else p = kPi - s;
  // The text is turned a quarter turn from the bar. For example, d = (0,1,0) gives p = π/2 and a
  // rotation of 0, while d = (-1,0,0) gives p = π and a rotation of 3π/2.
  return (0 < p && p < kPi) ? p - kPi / 2 : p + kPi / 2;
}

void cmdBoltAngle() {
  SelectionSet selection;
  if (selectEntities(L"\n选择球图:", selection) != DUNVALE_RTNORM) return;
  const long n = selection.length();
  if (n <= 0) return;
  IdSet owned;  // every cell of the selection, freed at the end
  std::vector<ObjectIdHandle> circles, lines, texts, arcs;
  double radiusSum = 0;
  for (long i = 0; i < n; ++i) {
    IdCell id = selection.id(i);
    if (!id) continue;
    {
      OpenObject e(id.get(), false);
      if (e.is(typeDbCircle)) {
        circles.push_back(id.get());
        radiusSum += CircleRadius(e.get());
      } else if (e.is(typeDbLine)) lines.push_back(id.get());
      else if (e.is(typeDbText)) texts.push_back(id.get());
      else if (e.is(typeDbArc)) arcs.push_back(id.get());
    }
    owned.insert(std::move(id));
  }
  selection.free();
  if (circles.empty()) return;
  // Only circles of at least 0.999 of the mean radius become spheres. Each sphere's own circle
  // stays in `circles` and is taken by that sphere below.
  const double mean = radiusSum / static_cast<double>(circles.size());

  std::vector<Sphere> spheres;
  for (ObjectIdHandle id : circles) {
    OpenObject e(id, false);
    if (!e) continue;
    const double r = CircleRadius(e.get());
    if (r < 0.999 * mean) continue;
    Sphere s;
    s.radius = r;
    CircleCenter(e.get(), s.centre);
    spheres.push_back(std::move(s));
  }
  // Entities that match move into `into`, and the rest stay in the pool. An entity therefore
  // belongs to the first sphere, in list order, that claims it.
  auto take = [](std::vector<ObjectIdHandle>& pool, std::vector<ObjectIdHandle>& into, auto test) {
    std::vector<ObjectIdHandle> rest;
    for (ObjectIdHandle id : pool) (test(id) ? into : rest).push_back(id);
    pool = std::move(rest);
  };
  for (Sphere& s : spheres) {
    const double r = s.radius;
    take(circles, s.circles, [&](ObjectIdHandle id) {
      OpenObject e(id, false);
      double c[3];
      if (!e) return false;
      CircleCenter(e.get(), c);
      return dist(c, s.centre) < r;
    });
    take(lines, s.lines, [&](ObjectIdHandle id) {
      OpenObject e(id, false);
      if (!e) return false;
      double a[3], b[3];
      LineStartPoint(e.get(), a);
      LineEndPoint(e.get(), b);
      const double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
      return dist(m, s.centre) < 1.2 * r;
    });
    take(arcs, s.arcs, [&](ObjectIdHandle id) {
      OpenObject e(id, false);
      double c[3];
      if (!e) return false;
      ArcCenter(e.get(), c);
      return dist(c, s.centre) < r;
    });
    // A text belongs to the sphere when it lies within 1.6r of the centre. It also belongs when it
    // lies below the centre, within r sideways and within 2r of the centre.
    take(texts, s.texts, [&](ObjectIdHandle id) {
      OpenObject e(id, false);
      if (!e) return false;
      double p[3];
      if (TextIsDefaultAlignment(e.get())) TextPosition(e.get(), p);
      else TextAlignmentPoint(e.get(), p);
      const double d = dist(p, s.centre);
      if (d < 1.6 * r) return true;
      return p[1] < s.centre[1] && std::fabs(p[0] - s.centre[0]) < r && d < 2 * r;
    });
  }

  for (const Sphere& s : spheres) {
    const double r = s.radius;
    // One arc of colour index 1 is enough to make the whole sphere anticlockwise.
    bool anticlockwise = false;
    for (ObjectIdHandle id : s.arcs) {
      OpenObject e(id, false);
      if (e && EntityColorIndex(e.get()) == 1) anticlockwise = true;
    }
    std::vector<Vec3> ends;
    for (ObjectIdHandle id : s.lines) {
      OpenObject e(id, false);
      if (!e) continue;
      double a[3], b[3];
      LineStartPoint(e.get(), a);
      LineEndPoint(e.get(), b);
      const double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
      const double da = dist(a, s.centre), db = dist(b, s.centre);
      // A bar line is kept only when its midpoint is outside the sphere and both its ends are at
      // least 0.99r from the centre. The end nearer the centre gives the bar's direction.
      if (!(dist(m, s.centre) > r) || da < 0.99 * r || db < 0.99 * r) continue;
      const double* inner = da <= db ? a : b;
      const Vec3 end{inner[0], inner[1], inner[2]};
      // Only an end repeating the one just before it is dropped.
      if (!ends.empty() && std::fabs(ends.back()[0] - end[0]) < 1e-6 &&
          std::fabs(ends.back()[1] - end[1]) < 1e-6 && std::fabs(ends.back()[2] - end[2]) < 1e-6)
        continue;
      ends.push_back(end);
    }
    if (ends.empty()) continue;
    std::vector<Vec3> dirs;
    for (const Vec3& p : ends) {
      Vec3 d{p[0] - s.centre[0], p[1] - s.centre[1], p[2] - s.centre[2]};
      const double l = std::sqrt(dot(d, d));
      if (!(l > 0)) continue;
      for (double& c : d) c /= l;
      dirs.push_back(d);
    }
    if (dirs.empty()) continue;
    orderBarDirections(dirs, anticlockwise);
    // The reference bar is the first one after ordering, so its own angle is 0.
    const Vec3 e = dirs.front();
    for (const Vec3& d : dirs) {
      const std::wstring text = boltAngleText(boltAngleDegrees(e, d, anticlockwise));
      // A sphere with no text gets no angle texts, because each angle text is a clone of the
      // sphere's first text.
      if (s.texts.empty()) continue;
      NewObject copy;
      {
        OpenObject source(s.texts.front(), false);
        if (!source) continue;
        copy = NewObject(DbObjectClone(source.get()));
      }
      if (!copy) continue;
      const double origin[3] = {0, 0, 0};
      // The text is placed 1.4r from the centre along the bar. For example, r = 100 and d =
      // (0,1,0) place it at the centre plus (0,140,0).
      const double at[3] = {s.centre[0] + 1.4 * r * d[0], s.centre[1] + 1.4 * r * d[1],
                            s.centre[2] + 1.4 * r * d[2]};
      // If any setter fails, the clone is skipped and never appended.
      if (!TextSetString(copy.get(), text.c_str()) || !TextSetAlignmentPoint(copy.get(), origin) ||
          !TextSetPosition(copy.get(), origin) || !TextSetRotation(copy.get(), boltTextRotation(d)) ||
          !TextSetAlignmentPoint(copy.get(), at) || !EntitySetColorIndex(copy.get(), 3))
        continue;
      // Placed where its alignment point says: a left-aligned text by its
      // position, any other by the position computed from the point.
      if (TextIsDefaultAlignment(copy.get())) TextSetPosition(copy.get(), at);
      else TextAdjustAlignment(copy.get(), CurrentDataBase());
      copy.append();
    }
  }
}

}  // namespace skarnet
