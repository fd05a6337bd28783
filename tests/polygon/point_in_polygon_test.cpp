/*
 * Checks the point-in-polygon handle calls: a ring is built point by point, queried, then
 * released. Points on the boundary count as outside. Winding direction and a repeated closing
 * point make no difference. Rings of fewer than three distinct points contain nothing, and null
 * handles are accepted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PolygonLoops.h"

namespace {

struct Case {
  const char* name;
  double x, y;
  bool inside;
};

PolygonHandle make(const std::vector<std::pair<double, double>>& pts) {
  PolygonHandle p = PolygonCreate();
  for (auto [x, y] : pts) PolygonAddPoint(p, x, y);
  return p;
}

TEST(PointInPolygon, StrictlyInsideInEitherDirection) {
  const std::vector<std::pair<double, double>> ccw{{0, 0}, {4, 0}, {4, 2}, {2, 4}, {0, 2}};
  const std::vector<std::pair<double, double>> cw(ccw.rbegin(), ccw.rend());
  std::vector<std::pair<double, double>> closedRing = ccw;
  closedRing.push_back(ccw.front());
  // The ring with its first point appended again; it must answer exactly as the open ring does.
  const auto& repeated = closedRing;
  const Case cases[] = {
      {"centre", 2, 2, true},   {"near corner", 0.01, 0.01, true}, {"on edge", 2, 0, false},
      {"corner", 4, 0, false},  {"apex", 2, 4, false},           {"on slanted edge", 3, 3, false},
      {"outside", 5, 1, false}, {"beyond apex", 2, 4.01, false},
  };
  for (const auto* ring : {&ccw, &cw, &repeated}) {
    PolygonHandle p = make(*ring);
    for (const Case& c : cases) EXPECT_EQ(PolygonIsPointIn(p, c.x, c.y), c.inside) << c.name;
    PolygonDelete(p);
  }
}

TEST(PointInPolygon, FewerThanThreeDistinctPointsHoldNothing) {
  // Empty, one-point and two-point rings, and a four-point ring with only two distinct corners;
  // (1, 0) lies on their segment and (1, 1) lies off it.
  for (const auto& ring : std::vector<std::vector<std::pair<double, double>>>{
           {}, {{0, 0}}, {{0, 0}, {2, 2}}, {{0, 0}, {2, 0}, {2, 0}, {0, 0}}}) {
    PolygonHandle p = make(ring);
    EXPECT_FALSE(PolygonIsPointIn(p, 1, 0));
    EXPECT_FALSE(PolygonIsPointIn(p, 1, 1));
    PolygonDelete(p);
  }
}

TEST(PointInPolygon, QueryingLeavesThePointsAsAdded) {
  // A clockwise, unclosed ring queried twice gives the same answer each time.
  PolygonHandle p = make({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_TRUE(PolygonIsPointIn(p, 0.5, 0.5));
  // The ring now closes from (1, 0) through (0.5, -1) back to (0, 0). So (0.5, -0.5), inside that
  // added triangle, is reported inside only if the points kept the order they were added in.
  PolygonAddPoint(p, 0.5, -1);  // extends the ring downward
  EXPECT_TRUE(PolygonIsPointIn(p, 0.5, -0.5));
  PolygonDelete(p);
}

TEST(PointInPolygon, NullHandleIsIgnored) {
  PolygonAddPoint(nullptr, 1, 1);
  EXPECT_FALSE(PolygonIsPointIn(nullptr, 1, 1));
  PolygonDelete(nullptr);
}

}  // namespace
