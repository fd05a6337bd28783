#pragma once
// Bar rows of the bar tables, the statistics of a slice and its bar report.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace skarnet {

struct BarRow {
  std::wstring bolt = L"NUL";
  std::wstring weight;
  std::wstring quantity;
  std::wstring spec;
  std::wstring theoreticalLength;
  std::wstring combinedLength = L"0";
  std::wstring weldLength = L"0";
  std::wstring cuttingLength;
};

// Totals of one section size (the 规格 cell): lengths in mm, weight in kg, the quantity.
struct SpecTotals {
  double theoreticalLength = 0;
  double combinedLength = 0;
  double weldLength = 0;
  double cuttingLength = 0;
  double weight = 0;
  long long quantity = 0;
};

struct BarStatistics {
  std::map<std::wstring, BarRow> rows;          // by bar number
  std::map<std::wstring, SpecTotals> specs;     // by section size
  std::map<std::wstring, long long> bolts;      // by the last three characters of a bolt
};

// The number at the start of a cell: blanks, then a real number (sign,
// decimals, exponent); no number gives 0.
double cellNumber(std::wstring_view cell);
// Rounds half away from zero; values beyond the long long range give its
// nearest end, nan gives 0.
long long roundAway(double value);

// The slice's rows: every listed bar number that the table holds, its
// quantity being how often the number is listed.
BarStatistics sliceStatistics(const std::map<std::wstring, BarRow>& table,
                              const std::vector<std::wstring>& sliceBars);
// Fills the totals by section size and by bolt from the rows.
void computeTotals(BarStatistics& stats);

// The report's pieces, as wide texts; each is written in the ANSI code page
// followed by a zero byte, in the order of the members.
struct ReportPieces {
  std::wstring count;
  std::wstring barHeader;
  std::vector<std::wstring> rows;
  std::wstring gap;
  std::wstring kinds;
  std::wstring specHeader;
  std::vector<std::wstring> specs;
  std::wstring boltHeader;
  std::vector<std::wstring> bolts;
};
ReportPieces reportPieces(const BarStatistics& stats);
// One piece as written: ANSI bytes and the zero byte.
std::string pieceBytes(const std::wstring& piece);
// The report's bytes.
std::string reportBytes(const BarStatistics& stats);

}  // namespace skarnet
