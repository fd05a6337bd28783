// The properties of hot-rolled sections of the shipped standard library,
// computed through the shipped templates, against the published national
// tables (GB/T 706), each within one unit of the table's last digit.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <vector>

#include "StdSectionsTestSupport.h"

using namespace rostemi_test;

namespace {

// The quantities a published table row can give. Their order must match the names array in nameOf,
// which is indexed by the enumerator's value.
enum class Q { A, Ix, Iy, Wx, Wy, Iu, TanAlpha, X0, Y0 };

// A published value in table units (cm, cm2, cm3, cm4) and the unit of its
// last digit.
struct Published {
  Q quantity;
  // The value is in table units. lastDigit serves as the tolerance of EXPECT_NEAR, so Ix 2370 with
  // lastDigit 10 passes anywhere from 2360 to 2380.
  double value, lastDigit;
};

// One table row. The template file holds the shape; type and detailType pick that row's dimensions
// through standardSection. values lists only the quantities the row is checked on.
struct TableCase {
  const char* name;
  const wchar_t* file;
  const wchar_t* type;
  const wchar_t* detailType;
  std::vector<Published> values;
};
// Prints the case by its name in failure messages.
inline void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// Converts a computed property from millimetre units to table units. Areas are divided by 1e2 (mm2
// to cm2), moments by 1e4, moduli by 1e3 and lengths by 10. For example, an area of 1433 mm2
// becomes 14.33 cm2.
double computed(const quorbel::SectionProperties& p, Q q) {
  switch (q) {
    case Q::A: return p.Area / 1e2;
    case Q::Ix: return p.Ix / 1e4;
    case Q::Iy: return p.Iy / 1e4;
    // The table gives one modulus per axis, so the smaller of the two fibre values is the one
    // compared.
    case Q::Wx: return std::min(p.Wx1, p.Wx2) / 1e3;
    case Q::Wy: return std::min(p.Wy1, p.Wy2) / 1e3;
    // The table's Iu is compared with Iy0 as the template computes it.
    case Q::Iu: return p.Iy0 / 1e4;
    // std::tan takes radians, so this matches the table only when Alpha is in radians.
    case Q::TanAlpha: return std::tan(p.Alpha);
    case Q::X0: return p.cx / 10;
    case Q::Y0: return p.cy / 10;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

const char* nameOf(Q q) {
  // Indexed by the enumerator's value, so an entry added to Q needs its name at the same place
  // here.
  static const char* const names[] = {"A", "Ix", "Iy", "Wx", "Wy", "Iu", "tan(alpha)", "x0", "y0"};
  return names[static_cast<int>(q)];
}

class GbTables : public ::testing::TestWithParam<TableCase> {};

// Each case computes the section once and then checks every listed quantity against it.
TEST_P(GbTables, AgreeWithThePublishedTable) {
  const TableCase& c = GetParam();
  quorbel::SectionProperties p;
  // A failed calculation stops the case before any comparison, so no quantity is checked against
  // unset properties.
  ASSERT_TRUE(calculateTemplate(shippedTemplate(c.file), standardSection(c.type, c.detailType), p));
  // The quantity's name goes with each failure message, because one case checks several
  // quantities.
  for (const Published& v : c.values)
    EXPECT_NEAR(computed(p, v.quantity), v.value, v.lastDigit) << nameOf(v.quantity);
}

// Hot-rolled I-beams, channels, equal and unequal angles.
INSTANTIATE_TEST_SUITE_P(
    Sections, GbTables,
    ::testing::Values(
        TableCase{"I10", L"IBeam.xml", L"工字钢", L"I10",
                  {{Q::A, 14.33, 0.01}, {Q::Ix, 245, 1}, {Q::Wx, 49.0, 0.1}}},
        TableCase{"I20a", L"IBeam.xml", L"工字钢", L"I20a",
                  {{Q::A, 35.55, 0.01}, {Q::Ix, 2370, 10}, {Q::Iy, 158, 1}, {Q::Wx, 237, 1}}},
        TableCase{"I32a", L"IBeam.xml", L"工字钢", L"I32a",
                  {{Q::A, 67.12, 0.01}, {Q::Ix, 11100, 100}, {Q::Iy, 460, 1}, {Q::Wx, 692, 1}}},
        TableCase{"Channel5", L"Channel.xml", L"槽钢", L"[5",
                  {{Q::A, 6.925, 0.001}, {Q::Ix, 26.0, 0.1}, {Q::Wx, 10.4, 0.1}, {Q::X0, 1.35, 0.01}}},
        TableCase{"Channel10", L"Channel.xml", L"槽钢", L"[10",
                  {{Q::A, 12.74, 0.01}, {Q::Ix, 198, 1}, {Q::Iy, 25.6, 0.1}, {Q::Wx, 39.7, 0.1},
                   {Q::Wy, 7.80, 0.01}, {Q::X0, 1.52, 0.01}}},
        TableCase{"Channel20a", L"Channel.xml", L"槽钢", L"[20a",
                  {{Q::A, 28.83, 0.01}, {Q::Ix, 1780, 10}, {Q::Iy, 128, 1}, {Q::Wx, 178, 1},
                   {Q::Wy, 24.2, 0.1}, {Q::X0, 2.01, 0.01}}},
        TableCase{"L20x3", L"Angle.xml", L"角钢", L"L20x3",
                  {{Q::A, 1.132, 0.001}, {Q::Ix, 0.40, 0.01}, {Q::Wx, 0.29, 0.01}, {Q::Iu, 0.17, 0.01},
                   {Q::X0, 0.60, 0.01}}},
        TableCase{"L50x5", L"Angle.xml", L"角钢", L"L50x5",
                  {{Q::A, 4.803, 0.001}, {Q::Ix, 11.21, 0.01}, {Q::Wx, 3.13, 0.01}, {Q::X0, 1.42, 0.01}}},
        TableCase{"L100x10", L"Angle.xml", L"角钢", L"L100x10",
                  {{Q::A, 19.261, 0.001}, {Q::Ix, 179.51, 0.01}, {Q::Wx, 25.06, 0.01}, {Q::Iu, 74.35, 0.01},
                   {Q::X0, 2.84, 0.01}}},
        TableCase{"L25x16x3", L"Angle.xml", L"角钢", L"L25x16x3",
                  {{Q::A, 1.162, 0.001}, {Q::Ix, 0.70, 0.01}, {Q::Iy, 0.22, 0.01}, {Q::Wx, 0.43, 0.01},
                   {Q::Wy, 0.19, 0.01}, {Q::Iu, 0.13, 0.01}, {Q::TanAlpha, 0.392, 0.001}, {Q::X0, 0.42, 0.01},
                   {Q::Y0, 0.86, 0.01}}},
        TableCase{"L63x40x5", L"Angle.xml", L"角钢", L"L63x40x5",
                  {{Q::A, 4.993, 0.001}, {Q::Ix, 20.02, 0.01}, {Q::Iy, 6.31, 0.01}, {Q::Iu, 3.76, 0.01},
                   {Q::TanAlpha, 0.396, 0.001}}},
        TableCase{"L100x63x8", L"Angle.xml", L"角钢", L"L100x63x8",
                  {{Q::A, 12.584, 0.001}, {Q::Ix, 127.37, 0.01}, {Q::Iy, 39.39, 0.01}, {Q::Wx, 19.08, 0.01},
                   {Q::Wy, 8.21, 0.01}, {Q::Iu, 23.50, 0.01}, {Q::TanAlpha, 0.391, 0.001},
                   {Q::X0, 1.50, 0.01}, {Q::Y0, 3.32, 0.01}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
