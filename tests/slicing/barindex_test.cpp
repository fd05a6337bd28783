// The bar end index of qbGetPartInfo against a search of every bar in id
// order, on bars with shared, near-coincident, reversed and odd end points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "BarIndex.h"
#include "Model3D3S.h"

namespace {

using namespace skarnet;

struct Linear {
  int id = 0;
  bool reversed = false;
};

bool near(const Point3& a, const double b[3]) {
  return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 && std::fabs(a[2] - b[2]) < 1e-6;
}

std::optional<Linear> linearFind(const IdTable<BarRecord>& bars, const double s[3], const double e[3]) {
  for (const auto& [id, bar] : bars) {
    if (near(bar.firstPoint, e) && near(bar.secondPoint, s)) return Linear{id, true};
    if (near(bar.firstPoint, s) && near(bar.secondPoint, e)) return Linear{id, false};
  }
  return std::nullopt;
}

class BarEndIndexAgainstSearch : public ::testing::TestWithParam<unsigned> {};

TEST_P(BarEndIndexAgainstSearch, FindsTheFirstBarInIdOrder) {
  std::mt19937 rng(GetParam());
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Points on a coarse grid, some moved by amounts around the tolerance and
  // the index's cell size, some not finite or far out.
  const double offsets[] = {0, 4e-7, -9e-7, 1.1e-6, -2e-6, 5e-4, 1e-3 - 5e-7, 1e-3};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto point = [&]() -> Point3 {
    const int odd = pick(40);
    if (odd == 0) return {nan, 0, 0};
    if (odd == 1) return {1e13, 2, 0};
    if (odd == 2) return {std::numeric_limits<double>::infinity(), 0, 0};
    return {pick(4) * 0.001 + offsets[pick(8)], pick(4) * 1000.0 + offsets[pick(8)], pick(2) * -0.0005};
  };
  IdTable<BarRecord> bars;
  for (int id = 1; id <= 400; id += 1 + pick(3)) {
    BarRecord b;
    b.firstPoint = point();
    b.secondPoint = pick(5) == 0 ? b.firstPoint : point();
    bars.append(id, b);
  }
  bars.finish();
  const BarEndIndex index(bars);
  int found = 0;
  for (int query = 0; query < 2000; ++query) {
    Point3 s = point(), e = point();
    if (query % 3 == 0) {  // a line along a bar, moved a little
      const BarRecord& b = (bars.begin() + pick(static_cast<int>(bars.size())))->second;
      s = b.firstPoint;
      e = b.secondPoint;
      s[0] += offsets[pick(5)];
      if (query % 2) std::swap(s, e);
    }
    const auto expected = linearFind(bars, s.data(), e.data());
    const auto got = index.find(s.data(), e.data());
    ASSERT_EQ(got.has_value(), expected.has_value()) << "query " << query;
    if (!got) continue;
    ++found;
    EXPECT_EQ(got->id, expected->id) << "query " << query;
    EXPECT_EQ(got->reversed, expected->reversed) << "query " << query;
    EXPECT_EQ(got->bar, &bars.at(got->id));
  }
  EXPECT_GT(found, 100);
}

INSTANTIATE_TEST_SUITE_P(RandomBars, BarEndIndexAgainstSearch, ::testing::Values(1u, 2u, 3u, 4u),
                         [](const ::testing::TestParamInfo<unsigned>& i) { return "Seed" + std::to_string(i.param); });

}  // namespace
