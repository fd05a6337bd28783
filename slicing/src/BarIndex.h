#pragma once
// Bars found by their end points: the bar of a drawn line without trying
// every bar for every line.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Model3D3S.h"

namespace skarnet {

class BarEndIndex {
 public:
  // Indexes `bars`, which must outlive the index and stay unchanged.
  explicit BarEndIndex(const IdTable<BarRecord>& bars);

  struct Match {
    int id;
    const BarRecord* bar;
    bool reversed;  // the bar runs from the line's end to its start
  };
  // The first bar in id order whose ends lie within 1e-6 of the line's ends
  // on every axis, either way round: from e to s (reversed) is tried before
  // from s to e for each bar, as a search of the bars in id order would.
  std::optional<Match> find(const double s[3], const double e[3]) const;

 private:
  struct Key {
    std::int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // Positions in the bar table of the bars whose first point lies within
  // 1e-6 of p, each handed to visit.
  template <class Visit>
  void nearFirstPoints(const double p[3], Visit visit) const;

  const IdTable<BarRecord>& bars_;
  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> cells_;  // by first point
  std::vector<std::size_t> unindexed_;  // first point not finite or far out
};

}  // namespace skarnet
