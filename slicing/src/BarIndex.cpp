// The bar end index of qbGetPartInfo.
#include "BarIndex.h"

#include <cmath>

namespace skarnet {

namespace {

// A match is checked per axis against this bound, so a point counts as near within a box and not a
// sphere.
constexpr double kTolerance = 1e-6;
// Cells far wider than the tolerance: a point's near neighbours lie in its
// own cell or the next one on each axis.
constexpr double kCell = 1e-3;
// Coordinates beyond this stay out of the grid, so that cell numbers fit.
constexpr double kGridLimit = 1e12;

bool near(const Point3& a, const double b[3]) {
  return std::fabs(a[0] - b[0]) < kTolerance && std::fabs(a[1] - b[1]) < kTolerance &&
         std::fabs(a[2] - b[2]) < kTolerance;
}

bool indexable(const double p[3]) {
  return std::fabs(p[0]) <= kGridLimit && std::fabs(p[1]) <= kGridLimit && std::fabs(p[2]) <= kGridLimit;
}

// Floor sends negative values down a cell: -0.0005 falls in cell -1 and 0.0005 in cell 0.
std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCell)); }

}  // namespace

std::size_t BarEndIndex::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(k.y) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

// A position is a bar's place in the table's iteration order, and find reaches it again through
// bars_.begin(). The table must therefore keep that order for as long as the index is used. Only
// firstPoint is put into the grid.
BarEndIndex::BarEndIndex(const IdTable<BarRecord>& bars) : bars_(bars) {
  cells_.reserve(bars.size());
  std::size_t position = 0;
  for (const auto& [id, bar] : bars) {
    const double* p = bar.firstPoint.data();
    if (indexable(p))
      cells_[{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])}].push_back(position);
    else
      unindexed_.push_back(position);
    ++position;
  }
}

template <class Visit>
void BarEndIndex::nearFirstPoints(const double p[3], Visit visit) const {
  // Bars kept out of the grid are tried for every point.
  for (std::size_t position : unindexed_) visit(position);
  if (!indexable(p)) return;  // nothing in the grid is near it
  // The cell is wider than twice the tolerance, so each axis spans at most two cells and at most
  // eight cells are searched. For x = 0.0010000005, x0 is 0 and x1 is 1.
  const std::int64_t x0 = cellOf(p[0] - kTolerance), x1 = cellOf(p[0] + kTolerance);
  const std::int64_t y0 = cellOf(p[1] - kTolerance), y1 = cellOf(p[1] + kTolerance);
  const std::int64_t z0 = cellOf(p[2] - kTolerance), z1 = cellOf(p[2] + kTolerance);
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y)
      for (std::int64_t z = z0; z <= z1; ++z) {
        auto it = cells_.find({x, y, z});
        if (it == cells_.end()) continue;
        for (std::size_t position : it->second) visit(position);
      }
}

// A bar whose firstPoint is near e is checked as reversed; one near s is checked as running the
// same way. A bar may be visited by both searches.
std::optional<BarEndIndex::Match> BarEndIndex::find(const double s[3], const double e[3]) const {
  std::optional<std::size_t> best;
  bool bestReversed = false;
  auto consider = [&](std::size_t position) {
    // The lowest position wins, so the result does not depend on the order of visits. When s and e
    // are near each other and a bar matches both ways, it is reported as reversed.
    if (best && *best <= position) return;
    const BarRecord& bar = (bars_.begin() + static_cast<std::ptrdiff_t>(position))->second;
    if (near(bar.firstPoint, e) && near(bar.secondPoint, s)) {
      best = position;
      bestReversed = true;
    } else if (near(bar.firstPoint, s) && near(bar.secondPoint, e)) {
      best = position;
      bestReversed = false;
    }
  };
  nearFirstPoints(e, consider);
  nearFirstPoints(s, consider);
  if (!best) return std::nullopt;
  const auto& item = *(bars_.begin() + static_cast<std::ptrdiff_t>(*best));
  return Match{item.first, &item.second, bestReversed};
}

}  // namespace skarnet
