// Bar statistics of a slice: cell numbers, the quantity of a slice row, the
// totals by section size and bolt, and the report's pieces.
#include <gtest/gtest.h>

#include "BarStatistics.h"
#include "os/codepage.h"

namespace {

using namespace skarnet;

// One named case for the cellNumber test: name is the test's suffix and what PrintTo prints, and
// value is the number expected from cell.
struct CellCase {
  const char* name;
  std::wstring cell;
  double value;
};

// Lets gtest print a failing case by its name rather than as raw struct bytes.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellNumber : public ::testing::TestWithParam<CellCase> {};

// The cases show how cells are read: blanks before the number are skipped, reading stops at the
// first character that cannot continue the number (so "2M20" gives 2), and "abc", "nan" and the
// empty text all give 0.
TEST_P(CellNumber, ReadsTheLeadingRealNumber) { EXPECT_DOUBLE_EQ(cellNumber(GetParam().cell), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Cells, CellNumber,
                         ::testing::Values(CellCase{"Integer", L"2000", 2000}, CellCase{"Decimal", L"12.5", 12.5},
                                           CellCase{"LeadingBlanks", L"  7", 7},
                                           CellCase{"Negative", L"-3.25", -3.25},
                                           CellCase{"BoltCountPrefix", L"2M20", 2},
                                           CellCase{"Exponent", L"1e3", 1000}, CellCase{"NoNumber", L"abc", 0},
                                           CellCase{"NanWordIsNoNumber", L"nan", 0}, CellCase{"Empty", L"", 0}),
                         [](const ::testing::TestParamInfo<CellCase>& i) { return std::string(i.param.name); });

// Builds a row from its texts; bolt defaults to "NUL", and combined and weld lengths to "0". Every
// row carries quantity "99", and the expected quantities (3, 1, 2) show that sliceStatistics
// writes its own count over it.
BarRow row(const wchar_t* spec, const wchar_t* theo, const wchar_t* cut, const wchar_t* weight,
           const wchar_t* bolt = L"NUL", const wchar_t* comb = L"0", const wchar_t* weld = L"0") {
  BarRow r;
  r.spec = spec;
  r.theoreticalLength = theo;
  r.cuttingLength = cut;
  r.weight = weight;
  r.bolt = bolt;
  r.combinedLength = comb;
  r.weldLength = weld;
  r.quantity = L"99";
  return r;
}

TEST(BarStatistics, SliceRowsCountTheirOccurrencesAndTotalAsRealNumbers) {
  std::map<std::wstring, BarRow> table{{L"1", row(L"P60", L"2000", L"1990", L"12.5", L"2M20")},
                                       {L"2", row(L"P60", L"1000.5", L"990", L"6.25", L"M20")},
                                       {L"3", row(L"P76", L"3000", L"2980", L"21")}};
  // The slice names bar 1 three times, bar 2 once and bar 7, which is not in the table; only two
  // rows come out, so an id missing from the table adds nothing.
  BarStatistics u = sliceStatistics(table, {L"1", L"7", L"1", L"2", L"1"});
  ASSERT_EQ(u.rows.size(), 2u);
  EXPECT_EQ(u.rows.at(L"1").quantity, L"3");
  EXPECT_EQ(u.rows.at(L"2").quantity, L"1");
  // computeTotals groups by spec: only P60 appears, because bar 3 (P76) is not in the slice.
  // Theoretical length 3×2000+1000.5 = 7000.5, weight 3×12.5+6.25 = 43.75, quantity 3+1 = 4.
  computeTotals(u);
  ASSERT_EQ(u.specs.size(), 1u);
  const SpecTotals& t = u.specs.at(L"P60");
  EXPECT_DOUBLE_EQ(t.theoreticalLength, 3 * 2000 + 1000.5);
  EXPECT_DOUBLE_EQ(t.weight, 3 * 12.5 + 6.25);
  EXPECT_EQ(t.quantity, 4);
  // 2M20 three times and M20 once: one bolt key M20 with 7.
  EXPECT_EQ(u.bolts, (std::map<std::wstring, long long>{{L"M20", 7}}));
}

// Row keys compare as text, so "10" sorts before "9". Rows whose bolt is "NUL" add no bolt key,
// and the kinds line then counts 0 bolt kinds.
TEST(BarStatistics, BarNumbersOrderAsTextAndNulBoltsAreDropped) {
  std::map<std::wstring, BarRow> table{{L"9", row(L"A", L"1", L"1", L"1")}, {L"10", row(L"A", L"1", L"1", L"1")}};
  BarStatistics u = sliceStatistics(table, {L"9", L"10"});
  computeTotals(u);
  EXPECT_EQ(u.rows.begin()->first, L"10");
  EXPECT_TRUE(u.bolts.empty());
  const ReportPieces p = reportPieces(u);
  EXPECT_EQ(p.kinds, L"共有1种杆件,0种螺栓\r\n");
  EXPECT_TRUE(p.bolts.empty());
}

TEST(BarStatistics, ReportPiecesHaveTheirFixedForm) {
  std::map<std::wstring, BarRow> table{{L"1", row(L"P60x3.5", L"2000", L"1990", L"12.5")},
                                       {L"3", row(L"P76x4", L"3000", L"2980", L"21", L"2M20", L"2950", L"2900")}};
  BarStatistics u = sliceStatistics(table, {L"1", L"1", L"3"});
  computeTotals(u);
  const ReportPieces p = reportPieces(u);
  // Each row and the header end with a line of 101 dashes, preceded by a single space.
  const std::wstring dash101(101, L'-');
  EXPECT_EQ(p.count, L"杆件种类数=2\r\n");
  EXPECT_EQ(p.barHeader,
            L"     编号         规格      理论长     组合长     焊接长     下料长        数量      杆重       螺栓\r\n " +
                dash101 + L"\r\n");
  ASSERT_EQ(p.rows.size(), 2u);
  // A plain row (combined 0, weld 0, no bolt) prints four blanks, padded to
  // the field's width, in place of each.
  const std::wstring blank(10, L' ');
  EXPECT_EQ(p.rows[0], L"         1    P60x3.5       2000 " + blank + L" " + blank + L"       1990          2       12.5 " +
                           blank + L"\r\n " + dash101 + L"\r\n");
  EXPECT_EQ(p.rows[1], L"         3      P76x4       3000       2950       2900       2980          1         21       2M20\r\n " +
                           dash101 + L"\r\n");
  EXPECT_EQ(p.gap, L"\r\n\r\n");
  EXPECT_EQ(p.kinds, L"共有2种杆件,1种螺栓\r\n");
  ASSERT_EQ(p.specs.size(), 2u);
  // Spec totals in thousands: P60x3.5 occurs twice at 2000, giving 4.000000. Its cutting length is
  // 2×1990 = 3980, giving 3.980000. Weight is 2×12.5 = 25 and the count is 2.
  EXPECT_EQ(p.specs[0], L"   P60x3.5         4.000000         0.000000         0.000000         3.980000               25             2 \r\n");
  EXPECT_EQ(p.specs[1], L"     P76x4         3.000000         2.950000         2.900000         2.980000               21             1 \r\n");
  EXPECT_EQ(p.boltHeader, L"\r\n螺栓如下:\r\n        规格       数量\r\n" + std::wstring(43, L'-') + L"\r\n\r\n");
  EXPECT_EQ(p.bolts, std::vector<std::wstring>{L"       M20          2\r\n"});
  // Written in the ANSI code page, each piece followed by a zero byte.
  const std::string bytes = reportBytes(u);
  // The count piece comes first in the byte form, as its to_gbk bytes followed by one zero byte.
  EXPECT_EQ(bytes.substr(0, os::to_gbk(p.count).size() + 1), os::to_gbk(p.count) + std::string(1, '\0'));
  EXPECT_EQ(bytes.back(), '\0');
}

// Halves round away from zero on both sides, and anything short of a half rounds toward zero.
TEST(BarStatistics, RoundingIsHalfAwayFromZero) {
  EXPECT_EQ(roundAway(2.5), 3);
  EXPECT_EQ(roundAway(-2.5), -3);
  EXPECT_EQ(roundAway(-2.4), -2);
}

}  // namespace
