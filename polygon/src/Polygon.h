#pragma once
// The point ring behind a PolygonHandle, and a ring prepared for many tests.
#include <memory>
#include <vector>

namespace zanthor {

struct Point2 {
  double x, y;
};

// True when (x, y) lies strictly inside the closed ring through `ring`, taken
// in either direction. A ring of fewer than three distinct points holds nothing.
bool isPointIn(const std::vector<Point2>& ring, double x, double y);

// The same test with the ring closed and oriented once, for testing many
// points against one ring; contains(x, y) == isPointIn(ring, x, y).
class PreparedRing {
 public:
  explicit PreparedRing(const std::vector<Point2>& ring);
  ~PreparedRing();
  PreparedRing(const PreparedRing&) = delete;
  PreparedRing& operator=(const PreparedRing&) = delete;

  bool contains(double x, double y) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Polygon {
 public:
  void addPoint(double x, double y) { points_.push_back({x, y}); }
  bool contains(double x, double y) const { return isPointIn(points_, x, y); }
  const std::vector<Point2>& points() const { return points_; }

 private:
  std::vector<Point2> points_;
};

}  // namespace zanthor
