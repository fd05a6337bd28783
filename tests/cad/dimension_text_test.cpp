// A dimension shows the figure a drafter writes for what it measures, the
// same wherever it is placed: the measured value is taken to twelve
// significant digits before it is rounded, so the noise of the point
// coordinates' arithmetic never tips a half the other way.
#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;

namespace {

// The script constant of the drawing road (not the exact pi).
constexpr double kScriptPi = 3.141592653589193;

struct PlacedCase {
  std::string name;
  bool angular;
  double size;   // a length, or an angle in radians drawn from the x axis
  int decimals;  // DIMDEC (DIMADEC for angles)
  std::string shown;
};

std::ostream& operator<<(std::ostream& os, const PlacedCase& c) { return os << c.name; }

class DimensionTextPlacement : public CadTest, public ::testing::WithParamInterface<PlacedCase> {
 protected:
  // The dimension built with its points at `at` (the sums a module makes),
  // and its text.
  std::string shownAt(const Point3& at) {
    const PlacedCase& c = GetParam();
    auto plus = [&](double x, double y) { return Point3{at.x + x, at.y + y, at.z}; };
    Dimension* d = nullptr;
    if (c.angular)
      d = new Angular3PointDimension(at, plus(100, 0), plus(100 * std::cos(c.size), 100 * std::sin(c.size)),
                                     plus(50 * std::cos(c.size / 2), 50 * std::sin(c.size / 2)));
    else
      d = new RotatedDimension(0, at, plus(c.size, 0), plus(0, 10));
    EXPECT_EQ(d->setOverride(c.angular ? DimVar::DIMADEC : DimVar::DIMDEC, c.decimals), Status::Ok);
    const ObjectId id = append(d);
    auto* back = open<Dimension>(id);
    const std::string text = back->displayText();
    back->close();
    return text;
  }
};

TEST_P(DimensionTextPlacement, SameTextAtTheOriginAndElsewhere) {
  EXPECT_EQ(shownAt({0, 0, 0}), GetParam().shown);
  EXPECT_EQ(shownAt({1000.1, 123.4, 0}), GetParam().shown);
  EXPECT_EQ(shownAt({-2500.7, 88888.3, 0}), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, DimensionTextPlacement,
    ::testing::Values(PlacedCase{"half_407_over_2", false, 407.0 / 2, 0, "204"},
                      PlacedCase{"two_decimals_2_675", false, 2.675, 2, "2.68"},
                      PlacedCase{"two_decimals_1_015", false, 1.015, 2, "1.02"},
                      PlacedCase{"half_even_202_5", false, 202.5, 0, "203"},
                      PlacedCase{"angle_67_5_script_pi", true, 3 * kScriptPi / 8, 0, "68%%d"},
                      PlacedCase{"angle_37_5_script_pi", true, 5 * kScriptPi / 24, 0, "38%%d"},
                      PlacedCase{"angle_157_5_script_pi", true, 7 * kScriptPi / 8, 0, "158%%d"},
                      PlacedCase{"angle_one_decimal", true, 3 * kScriptPi / 8, 1, "67.5%%d"}),
    [](const ::testing::TestParamInfo<PlacedCase>& info) { return info.param.name; });

}  // namespace
