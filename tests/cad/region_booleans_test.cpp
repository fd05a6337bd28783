// Region booleans, area and perimeter: two overlapping squares combined each
// way, and a square with a hole.
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

using namespace cad;

namespace {

// Builds a size-by-size square with its lower-left corner at (x0, y0) from four Lines traced
// counter-clockwise. It returns null when fromCurves yields no region, and the callers'
// ASSERT_TRUE stops the test in that case.
std::unique_ptr<Region> square(double x0, double y0, double size) {
  Line a({x0, y0}, {x0 + size, y0}), b({x0 + size, y0}, {x0 + size, y0 + size}),
      c({x0 + size, y0 + size}, {x0, y0 + size}), d({x0, y0 + size}, {x0, y0});
  std::vector<std::unique_ptr<Region>> out;
  EXPECT_EQ(Region::fromCurves({&a, &b, &c, &d}, out), Status::Ok);
  return out.empty() ? nullptr : std::move(out.front());
}

// One boolean operation and the area and perimeter expected after applying it to [0,10]^2 with
// [5,15]^2 as the operand.
struct Combination {
  const char* name;
  int op;
  double area, perimeter;
};

class RegionBooleans : public cadtest::CadTest, public ::testing::WithParamInterface<Combination> {};

// [0,10]^2 with [5,15]^2.
TEST_P(RegionBooleans, OverlappingSquares) {
  const Combination& c = GetParam();
  auto a = square(0, 0, 10), b = square(5, 5, 10);
  ASSERT_TRUE(a && b);
  // The result is written into a, so the measurements below describe a alone.
  ASSERT_EQ(a->booleanOper(c.op, *b), Status::Ok);
  double area = 0, perimeter = 0;
  ASSERT_EQ(a->area(area), Status::Ok);
  ASSERT_EQ(a->perimeter(perimeter), Status::Ok);
  EXPECT_NEAR(area, c.area, 1e-9);
  EXPECT_NEAR(perimeter, c.perimeter, 1e-9);
  // The operand is consumed: after any of the three operations b is left null.
  EXPECT_TRUE(b->isNull());
}

// Unite gives 100 + 100 - 25 = 175, outline 40 + 40 - 2 * (5 + 5) = 60. Intersect keeps the 5 x 5
// overlap, area 25, perimeter 20. Subtract leaves an L of 100 - 25 = 75, whose outline still
// measures 40.
INSTANTIATE_TEST_SUITE_P(Operations, RegionBooleans,
                         ::testing::Values(Combination{"Unite", Region::Unite, 175, 60},
                                           Combination{"Intersect", Region::Intersect, 25, 20},
                                           Combination{"Subtract", Region::Subtract, 75, 40}),
                         [](const ::testing::TestParamInfo<Combination>& info) {
                           // The name field becomes the suffix of each instance's test name.
                           return std::string(info.param.name);
                         });

using RegionHole = cadtest::CadTest;

TEST_F(RegionHole, SubtractingAnInnerSquareLeavesAHole) {
  auto outer = square(0, 0, 10), inner = square(3, 3, 2);
  ASSERT_TRUE(outer && inner);
  ASSERT_EQ(outer->booleanOper(Region::Subtract, *inner), Status::Ok);
  double area = 0, perimeter = 0;
  outer->area(area);
  outer->perimeter(perimeter);
  // The area is 100 - 2 * 2 = 96, and the perimeter is the outer 40 plus the hole's 4 * 2 = 8.
  EXPECT_NEAR(area, 96, 1e-9);
  EXPECT_NEAR(perimeter, 48, 1e-9);  // the hole's edges count
  // One ring for the outline and one for the hole.
  EXPECT_EQ(outer->rings().size(), 2u);
}

}  // namespace
