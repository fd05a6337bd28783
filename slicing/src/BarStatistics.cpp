// Slice statistics of bar rows and the text of the bar report.
#include "BarStatistics.h"

#include <cmath>
#include <limits>

#include "BridgeHandles.h"
#include "NumberText.h"
#include "os/codepage.h"

namespace skarnet {

namespace {

std::wstring dashes(std::size_t n) { return std::wstring(n, L'-'); }

// Overflow is only possible when a and b share a sign, so the sign of b tells which end of the
// range to clamp to. For example, max + 1 gives max.
long long saturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

// For example, L"2M20" gives L"M20", and a string of three or fewer characters is returned whole.
std::wstring lastThree(const std::wstring& s) { return s.size() <= 3 ? s : s.substr(s.size() - 3); }

// The number of bolts per bar. "NUL" gives 0, a leading M gives 1, and a leading digit gives that
// digit, so "4M20" gives 4. Anything else gives 0.
long long boltFactor(const std::wstring& bolt) {
  if (bolt == L"NUL") return 0;
  if (!bolt.empty() && bolt[0] == L'M') return 1;
  if (!bolt.empty() && bolt[0] >= L'0' && bolt[0] <= L'9') return bolt[0] - L'0';
  return 0;
}

std::wstring rowPiece(const std::wstring& number, const BarRow& r) {
  // A row is plain only when all three of these cells still hold their BarRow defaults. The three
  // are then printed as four blanks.
  const bool plain = r.combinedLength == L"0" && r.weldLength == L"0" && r.bolt == L"NUL";
  const std::wstring blank = L"    ";
  // Nine cells, each right-aligned to width 10, then a CRLF and a line of 101 dashes that starts
  // with a space.
  return format(L"%10ls %10ls %10ls %10ls %10ls %10ls %10ls %10ls %10ls\r\n %ls\r\n", number.c_str(),
                r.spec.c_str(), r.theoreticalLength.c_str(),
                (plain ? blank : r.combinedLength).c_str(), (plain ? blank : r.weldLength).c_str(),
                r.cuttingLength.c_str(), r.quantity.c_str(), r.weight.c_str(),
                (plain ? blank : r.bolt).c_str(), dashes(101).c_str());
}

}  // namespace

long long roundAway(double value) {
  // When roundedInteger gives no value, a nan gives 0 and any other value gives the long long end
  // matching its sign.
  if (auto n = roundedInteger(value)) return *n;
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

BarStatistics sliceStatistics(const std::map<std::wstring, BarRow>& table,
                              const std::vector<std::wstring>& sliceBars) {
  BarStatistics u;
  std::map<std::wstring, long long> counts;
  // Only listed numbers that the table holds are kept; emplace keeps the row from the first
  // listing. For example, the list A1, A1, B2, X with no X in the table gives A1 a quantity of "2"
  // and B2 a quantity of "1".
  for (const std::wstring& n : sliceBars) {
    auto t = table.find(n);
    if (t == table.end()) continue;
    auto [it, fresh] = u.rows.emplace(n, t->second);
    counts[n] += 1;
    (void)it;
    (void)fresh;
  }
  // The count replaces the quantity cell read from the drawing.
  for (auto& [n, row] : u.rows) row.quantity = std::to_wstring(counts[n]);
  return u;
}

void computeTotals(BarStatistics& stats) {
  // Clearing first means a second call recomputes the totals instead of adding to them.
  stats.specs.clear();
  stats.bolts.clear();
  for (const auto& [number, row] : stats.rows) {
    const double q = cellNumber(row.quantity);
    SpecTotals& t = stats.specs[row.spec];
    // Each length is weighted by the bar's quantity. A quantity of 2 and a cutting length of 1500
    // add 3000 mm to the spec.
    t.theoreticalLength += q * cellNumber(row.theoreticalLength);
    t.combinedLength += q * cellNumber(row.combinedLength);
    t.weldLength += q * cellNumber(row.weldLength);
    t.cuttingLength += q * cellNumber(row.cuttingLength);
    t.weight += q * cellNumber(row.weight);
    t.quantity = saturatingAdd(t.quantity, roundAway(q));
    // Bolts are keyed by their last three characters, so "2M20" and "M20" share the key "M20".
    // With quantity 3 each, they add 6 and 3 to it.
    long long& bolts = stats.bolts[lastThree(row.bolt)];
    long long more = 0;
    // A product beyond the long long range counts as the largest value.
    if (__builtin_mul_overflow(boltFactor(row.bolt), roundAway(q), &more))
      more = std::numeric_limits<long long>::max();
    bolts = saturatingAdd(bolts, more);
  }
  // Plain rows all land under the key "NUL" with 0 added, and that key is removed here so it is
  // not counted as a bolt kind.
  stats.bolts.erase(L"NUL");
}

ReportPieces reportPieces(const BarStatistics& stats) {
  ReportPieces out;
  // The count is the number of distinct bar numbers in the slice.
  out.count = format(L"杆件种类数=%d\r\n", static_cast<int>(stats.rows.size()));
  out.barHeader =
      L"     编号         规格      理论长     组合长     焊接长     下料长        数量      杆重       螺栓\r\n " +
      dashes(101) + L"\r\n";
  for (const auto& [number, row] : stats.rows) out.rows.push_back(rowPiece(number, row));
  out.gap = L"\r\n\r\n";
  out.kinds = format(L"共有%d种杆件,%d种螺栓\r\n", static_cast<int>(stats.specs.size()),
                     static_cast<int>(stats.bolts.size()));
  out.specHeader =
      L"\r\n杆件如下:\r\n    规格           理论总长(m)       组合总长(m)      焊接总长(m)      下料总长(m)           总重(kg)        数量\r\n" +
      dashes(107) + L"\r\n\r\n";
  for (const auto& [spec, t] : stats.specs)
    out.specs.push_back(format(L"%10ls %16f %16f %16f %16f %16ls %13lld \r\n", spec.c_str(),
                               t.theoreticalLength / 1000, t.combinedLength / 1000,
                               t.weldLength / 1000, t.cuttingLength / 1000,
                               roundedText(t.weight).c_str(), t.quantity));
  out.boltHeader = L"\r\n螺栓如下:\r\n        规格       数量\r\n" + dashes(43) + L"\r\n\r\n";
  for (const auto& [key, count] : stats.bolts)
    out.bolts.push_back(format(L"%10ls %10lld\r\n", lastThree(key).c_str(), count));
  return out;
}

std::string pieceBytes(const std::wstring& piece) {
  std::string out = os::to_gbk(piece);
  // Every piece carries its own zero byte, so the report holds one zero byte after each piece.
  out.push_back('\0');
  return out;
}

// These are the same bytes, in the same order, that barProcessOfSlice writes when every write
// succeeds.
std::string reportBytes(const BarStatistics& stats) {
  const ReportPieces p = reportPieces(stats);
  std::string out = pieceBytes(p.count) + pieceBytes(p.barHeader);
  for (const auto& r : p.rows) out += pieceBytes(r);
  out += pieceBytes(p.gap) + pieceBytes(p.kinds) + pieceBytes(p.specHeader);
  for (const auto& r : p.specs) out += pieceBytes(r);
  out += pieceBytes(p.boltHeader);
  for (const auto& r : p.bolts) out += pieceBytes(r);
  return out;
}

}  // namespace skarnet
