// The segment network: merging endpoints, tracing loops and keeping the minimal ones.
#include "PolygonSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "Polygon.h"

namespace zanthor {

namespace {

// Process-wide serial counter; every added segment takes two values, whether or
// not its endpoints create vertices. Atomic so that two sets filled on two
// threads never share a number.
std::atomic<int> g_serialCounter{0};

bool coincide(double x1, double y1, double z1, double x2, double y2, double z2) {
  return std::fabs(x1 - x2) < kMergeTolerance && std::fabs(y1 - y2) < kMergeTolerance &&
         std::fabs(z1 - z2) < kMergeTolerance;
}

bool coincide(const PolygonVertex& a, const PolygonVertex& b) {
  return coincide(a.x, a.y, a.z, b.x, b.y, b.z);
}

void addNeighbour(PolygonVertex& owner, PolygonVertex* other) {
  if (coincide(owner, *other)) return;
  for (const PolygonVertex* n : owner.neighbours)
    if (coincide(*n, *other)) return;
  owner.neighbours.push_back(other);
}

// Cells of the vertex lookup are this wide, several times the merge tolerance,
// so that a point's coinciding vertices lie in at most two cells per axis.
constexpr double kCellSize = 0.01;
// A point is searched for with this margin per axis, well above the merge
// tolerance plus any rounding of the difference.
constexpr double kCellMargin = 2 * kMergeTolerance;
// Coordinates beyond this (or not finite) stay out of the grid, so that cell
// numbers always fit.
constexpr double kGridLimit = 1e15;

bool indexable(double x, double y, double z) {
  return std::fabs(x) <= kGridLimit && std::fabs(y) <= kGridLimit && std::fabs(z) <= kGridLimit;
}

// Cells are centred on multiples of kCellSize, so that points at round
// coordinates, the common case, are searched in one cell per axis.
std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCellSize + 0.5)); }

// How often each unordered vertex pair was used by a recorded loop. The pairs
// are always neighbours: a pair's count sits beside the later vertex in the
// earlier vertex's neighbour list.
class EdgeUse {
 public:
  explicit EdgeUse(const std::vector<std::unique_ptr<PolygonVertex>>& vertices) {
    offsets_.reserve(vertices.size() + 1);
    std::size_t total = 0;
    for (const auto& v : vertices) {
      offsets_.push_back(total);
      total += v->neighbours.size();
    }
    offsets_.push_back(total);
    counts_.assign(total, 0);
  }
  int count(const PolygonVertex* a, const PolygonVertex* b) const {
    std::size_t slot = find(a, b);
    if (slot != kNone) return counts_[slot];
    auto it = others_.find(pairKey(a, b));
    return it == others_.end() ? 0 : it->second;
  }
  void use(const PolygonVertex* a, const PolygonVertex* b) {
    std::size_t slot = find(a, b);
    int& c = slot != kNone ? counts_[slot] : others_[pairKey(a, b)];
    c = std::min(c + 1, 2);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t find(const PolygonVertex* a, const PolygonVertex* b) const {
    if (b->index < a->index) std::swap(a, b);
    const auto& list = a->neighbours;
    auto it = std::find(list.begin(), list.end(), b);
    if (it == list.end()) return kNone;
    return offsets_[static_cast<std::size_t>(a->index)] +
           static_cast<std::size_t>(it - list.begin());
  }
  // Pairs that are not neighbours (not made by the walk); kept for safety.
  static std::uint64_t pairKey(const PolygonVertex* a, const PolygonVertex* b) {
    auto lo = static_cast<std::uint32_t>(std::min(a->index, b->index));
    auto hi = static_cast<std::uint32_t>(std::max(a->index, b->index));
    return (std::uint64_t{lo} << 32) | hi;
  }
  std::vector<std::size_t> offsets_;
  std::vector<int> counts_;
  std::unordered_map<std::uint64_t, int> others_;
};

bool hasSerial(const Loop& loop, int serial) {
  for (const LoopVertex& v : loop)
    if (v.serial == serial) return true;
  return false;
}

// One vertex of some loop, as a candidate for lying inside another loop.
struct Occurrence {
  double x, y;
  int serial;
  int loop;  // index of the loop it belongs to
};

// The vertices of all loops in a uniform grid over their plan extent, for
// finding those inside a box; vertices with a coordinate that is not finite
// are kept apart and belong to every query.
class OccurrenceGrid {
 public:
  explicit OccurrenceGrid(const std::vector<Loop>& loops) {
    std::vector<Occurrence> finite;
    for (size_t j = 0; j < loops.size(); ++j)
      for (const LoopVertex& v : loops[j]) {
        Occurrence o{v.x, v.y, v.serial, static_cast<int>(j)};
        if (std::isfinite(v.x) && std::isfinite(v.y))
          finite.push_back(o);
        else
          odd_.push_back(o);
      }
    if (finite.empty()) return;
    minX_ = maxX_ = finite.front().x;
    minY_ = maxY_ = finite.front().y;
    for (const Occurrence& o : finite) {
      minX_ = std::min(minX_, o.x);
      maxX_ = std::max(maxX_, o.x);
      minY_ = std::min(minY_, o.y);
      maxY_ = std::max(maxY_, o.y);
    }
    int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(finite.size()) / 2)));
    side = std::min(side, 4096);
    nx_ = (maxX_ - minX_) > 0 && std::isfinite(maxX_ - minX_) ? side : 1;
    ny_ = (maxY_ - minY_) > 0 && std::isfinite(maxY_ - minY_) ? side : 1;
    scaleX_ = nx_ > 1 ? nx_ / (maxX_ - minX_) : 0;
    scaleY_ = ny_ > 1 ? ny_ / (maxY_ - minY_) : 0;
    // Counting sort into cells.
    start_.assign(static_cast<size_t>(nx_) * ny_ + 1, 0);
    for (const Occurrence& o : finite) ++start_[cell(o.x, o.y) + 1];
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.resize(finite.size());
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (const Occurrence& o : finite) items_[static_cast<size_t>(fill[cell(o.x, o.y)]++)] = o;
  }

  // Calls visit(o) for every vertex that may lie in [x0, x1] x [y0, y1] and
  // every vertex with a coordinate that is not finite; stops when visit
  // returns true and then returns true.
  template <class Visit>
  bool anyIn(double x0, double x1, double y0, double y1, Visit visit) const {
    for (const Occurrence& o : odd_)
      if (visit(o)) return true;
    if (items_.empty() || x1 < minX_ || x0 > maxX_ || y1 < minY_ || y0 > maxY_) return false;
    int cx0 = column(x0), cx1 = column(x1), cy0 = row(y0), cy1 = row(y1);
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx) {
        size_t c = static_cast<size_t>(cy) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
        for (int k = start_[c]; k < start_[c + 1]; ++k)
          if (visit(items_[static_cast<size_t>(k)])) return true;
      }
    return false;
  }

  // Every vertex; for loops whose box cannot be used.
  template <class Visit>
  bool any(Visit visit) const {
    for (const Occurrence& o : odd_)
      if (visit(o)) return true;
    for (const Occurrence& o : items_)
      if (visit(o)) return true;
    return false;
  }

 private:
  // Monotonic in the coordinate and clamped, so that a box's cells cover
  // every vertex inside it.
  int column(double x) const { return clampCell((x - minX_) * scaleX_, nx_); }
  int row(double y) const { return clampCell((y - minY_) * scaleY_, ny_); }
  static int clampCell(double t, int n) {
    if (!(t > 0)) return 0;
    if (t >= n) return n - 1;
    return std::min(static_cast<int>(t), n - 1);
  }
  size_t cell(double x, double y) const {
    return static_cast<size_t>(row(y)) * static_cast<size_t>(nx_) + static_cast<size_t>(column(x));
  }

  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0, scaleX_ = 0, scaleY_ = 0;
  int nx_ = 1, ny_ = 1;
  std::vector<int> start_;
  std::vector<Occurrence> items_;
  std::vector<Occurrence> odd_;
};

// One pass of the minimal-loop filter: a loop goes when a later loop lies
// wholly on its vertices or has a vertex of its own strictly inside it. A
// loop's fate depends only on the loops after it in `loops` (those are not
// yet filtered when it is looked at), so each loop is judged on its own
// against the others, found through indexes instead of by trying every pair.
void dropEnclosingLoops(std::vector<Loop>& loops) {
  const int count = static_cast<int>(loops.size());
  // Loops by the serial number of their first vertex, in list order: a loop
  // lying wholly on A's vertices starts at one of them.
  std::vector<std::pair<int, int>> byFirst;  // (serial, loop index), sorted
  int lastEmpty = -1;
  for (int j = 0; j < count; ++j) {
    if (loops[static_cast<size_t>(j)].empty())
      lastEmpty = j;
    else
      byFirst.emplace_back(loops[static_cast<size_t>(j)].front().serial, j);
  }
  std::sort(byFirst.begin(), byFirst.end());
  OccurrenceGrid grid(loops);

  std::vector<char> keep(static_cast<size_t>(count), 1);
  std::vector<Point2> ring;
  for (int i = 0; i < count; ++i) {
    const Loop& a = loops[static_cast<size_t>(i)];
    bool remove = lastEmpty > i;  // an empty later loop lies on any loop
    for (size_t k = 0; k < a.size() && !remove; ++k) {
      // Loops after A that start at A's k-th vertex.
      for (auto it = std::upper_bound(byFirst.begin(), byFirst.end(), std::make_pair(a[k].serial, i));
           it != byFirst.end() && it->first == a[k].serial && !remove; ++it) {
        const Loop& b = loops[static_cast<size_t>(it->second)];
        remove = std::all_of(b.begin(), b.end(),
                             [&](const LoopVertex& v) { return hasSerial(a, v.serial); });
      }
    }
    if (!remove && !a.empty()) {
      ring.clear();
      double minX = a.front().x, maxX = minX, minY = a.front().y, maxY = minY;
      bool finite = true;
      for (const LoopVertex& v : a) {
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
        ring.push_back({v.x, v.y});
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
      }
      // A point outside the loop's bounding box cannot be inside the loop.
      auto outsideBox = [&](const Occurrence& v) {
        return finite && (v.x < minX || v.x > maxX || v.y < minY || v.y > maxY);
      };
      std::unique_ptr<PreparedRing> prepared;
      auto inside = [&](const Occurrence& v) {
        if (v.loop <= i || outsideBox(v) || hasSerial(a, v.serial)) return false;
        if (!prepared) prepared = std::make_unique<PreparedRing>(ring);
        return prepared->contains(v.x, v.y);
      };
      remove = finite ? grid.anyIn(minX, maxX, minY, maxY, inside) : grid.any(inside);
    }
    if (remove) keep[static_cast<size_t>(i)] = 0;
  }
  size_t out = 0;
  for (size_t i = 0; i < loops.size(); ++i)
    if (keep[i]) {
      if (out != i) loops[out] = std::move(loops[i]);
      ++out;
    }
  loops.resize(out);
}

}  // namespace

int reserveSerials() { return g_serialCounter.fetch_add(2); }

double polarAngle(const PolygonVertex& c, const PolygonVertex& n) {
  double dx = n.x - c.x;
  double dy = n.y - c.y;
  double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return 0;  // straight above/below, or no number at all
  double angle = std::acos(dx / length);
  if (dy < 0) angle = kFullTurn - angle;
  return std::isnan(angle) ? 0 : angle;
}

namespace {

std::size_t hashCell(std::int64_t x, std::int64_t y, std::int64_t z) {
  auto mix = [](std::uint64_t h) {
    h += 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  };
  std::uint64_t h = mix(static_cast<std::uint64_t>(x));
  h = mix(h ^ static_cast<std::uint64_t>(y));
  h = mix(h ^ static_cast<std::uint64_t>(z));
  return static_cast<std::size_t>(h);
}

}  // namespace

const PolygonSet::CellSlot* PolygonSet::findCell(const CellKey& key) const {
  if (cells_.empty()) return nullptr;
  std::size_t mask = cells_.size() - 1;
  for (std::size_t i = hashCell(key.x, key.y, key.z) & mask;; i = (i + 1) & mask) {
    const CellSlot& slot = cells_[i];
    if (slot.head < 0) return nullptr;
    if (slot.key == key) return &slot;
  }
}

void PolygonSet::indexVertex(int index, const CellKey& key) {
  if (2 * (cellsUsed_ + 1) > cells_.size()) {
    std::vector<CellSlot> old(std::max<std::size_t>(64, cells_.size() * 2));
    old.swap(cells_);
    std::size_t mask = cells_.size() - 1;
    for (const CellSlot& slot : old) {
      if (slot.head < 0) continue;
      std::size_t i = hashCell(slot.key.x, slot.key.y, slot.key.z) & mask;
      while (cells_[i].head >= 0) i = (i + 1) & mask;
      cells_[i] = slot;
    }
  }
  std::size_t mask = cells_.size() - 1;
  std::size_t i = hashCell(key.x, key.y, key.z) & mask;
  while (cells_[i].head >= 0 && !(cells_[i].key == key)) i = (i + 1) & mask;
  CellSlot& slot = cells_[i];
  if (slot.head < 0) {
    slot.key = key;
    slot.head = index;
    ++cellsUsed_;
  } else {
    nextInCell_[static_cast<std::size_t>(slot.tail)] = index;
  }
  slot.tail = index;
}

// The first vertex in creation order that coincides with (x, y, z), or null.
// The grid gives the same vertex as trying every vertex from the start: all
// cells a coinciding vertex can lie in are searched, and the earliest match wins.
PolygonVertex* PolygonSet::findCoincident(double x, double y, double z) const {
  // A coordinate that is not a finite number coincides with nothing.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return nullptr;
  int best = -1;
  auto consider = [&](int index) {
    const PolygonVertex& v = *vertices_[static_cast<size_t>(index)];
    if ((best < 0 || index < best) && coincide(v.x, v.y, v.z, x, y, z)) best = index;
  };
  if (!indexable(x, y, z)) {
    for (const auto& v : vertices_)
      if (coincide(v->x, v->y, v->z, x, y, z)) return v.get();
    return nullptr;
  }
  std::int64_t x0 = cellOf(x - kCellMargin), x1 = cellOf(x + kCellMargin);
  std::int64_t y0 = cellOf(y - kCellMargin), y1 = cellOf(y + kCellMargin);
  std::int64_t z0 = cellOf(z - kCellMargin), z1 = cellOf(z + kCellMargin);
  for (std::int64_t cx = x0; cx <= x1; ++cx)
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cz = z0; cz <= z1; ++cz) {
        const CellSlot* cell = findCell({cx, cy, cz});
        if (cell == nullptr) continue;
        // Each cell lists its vertices in creation order: its first match is
        // its earliest.
        for (int index = cell->head; index >= 0;
             index = nextInCell_[static_cast<std::size_t>(index)]) {
          const PolygonVertex& v = *vertices_[static_cast<std::size_t>(index)];
          if (coincide(v.x, v.y, v.z, x, y, z)) {
            consider(index);
            break;
          }
        }
      }
  for (int index : unindexed_) consider(index);
  return best < 0 ? nullptr : vertices_[static_cast<size_t>(best)].get();
}

PolygonVertex* PolygonSet::vertexAt(double x, double y, double z, int tag, int serial) {
  if (PolygonVertex* existing = findCoincident(x, y, z)) return existing;
  auto vertex = std::make_unique<PolygonVertex>();
  vertex->x = x;
  vertex->y = y;
  vertex->z = z;
  vertex->tag = tag;
  vertex->serial = serial;
  vertex->index = static_cast<int>(vertices_.size());
  bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
  // Make room in every list first, so that a failed allocation leaves the
  // lookup and the vertex list as they were.
  vertices_.reserve(vertices_.size() + 1 > vertices_.capacity() ? 2 * vertices_.size() + 16 : 0);
  nextInCell_.reserve(vertices_.capacity());
  int index = vertex->index;
  if (finite && indexable(x, y, z)) {
    indexVertex(index, {cellOf(x), cellOf(y), cellOf(z)});
  } else if (finite) {
    unindexed_.push_back(index);
  }
  nextInCell_.push_back(-1);
  vertices_.push_back(std::move(vertex));
  return vertices_.back().get();
}

void PolygonSet::addSegment(double x1, double y1, double z1, double x2, double y2, double z2,
                            int tag1, int tag2) {
  int serial = reserveSerials();
  if (coincide(x1, y1, z1, x2, y2, z2)) return;
  PolygonVertex* first = vertexAt(x1, y1, z1, tag1, serial);
  PolygonVertex* second = vertexAt(x2, y2, z2, tag2, serial + 1);
  // Reserve both before appending so that a failed allocation leaves no
  // one-sided neighbour behind.
  first->neighbours.reserve(first->neighbours.size() + 1);
  second->neighbours.reserve(second->neighbours.size() + 1);
  addNeighbour(*first, second);
  addNeighbour(*second, first);
}

void PolygonSet::sortNeighbours() {
  std::vector<std::pair<double, PolygonVertex*>> keyed;
  for (const auto& c : vertices_) {
    keyed.clear();
    for (PolygonVertex* n : c->neighbours) keyed.emplace_back(polarAngle(*c, *n), n);
    // Angles are computed once, so the comparison is a strict weak order even
    // for equal angles; ties keep their insertion order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) c->neighbours[i] = keyed[i].second;
  }
}

std::vector<Loop> PolygonSet::traceLoops() const {
  std::vector<Loop> loops;
  EdgeUse edges(vertices_);
  std::vector<PolygonVertex*> path;
  for (const auto& start : vertices_) {
    PolygonVertex* s = start.get();
    for (PolygonVertex* n : s->neighbours) {
      if (edges.count(s, n) == 2) continue;
      path.assign(1, s);
      PolygonVertex* previous = s;
      PolygonVertex* current = n;
      int steps = 0;
      bool closed = false;
      for (;;) {
        // The vertices before s in creation order are the finished ones.
        if (current->index < s->index || current->neighbours.size() < 2) break;
        const auto& around = current->neighbours;
        auto back = std::find(around.begin(), around.end(), previous);
        if (back == around.end()) break;
        ++back;
        PolygonVertex* next = back == around.end() ? around.front() : *back;
        if (next == s) {
          if (steps == 0) break;
          path.push_back(current);
          if (path.size() <= 2) break;
          closed = true;
          break;
        }
        if (edges.count(current, next) == 2) break;
        path.push_back(current);
        ++steps;
        previous = current;
        current = next;
        if (steps >= kMaxSteps) break;
      }
      if (!closed) continue;
      for (size_t i = 0; i < path.size(); ++i) edges.use(path[i], path[(i + 1) % path.size()]);
      Loop loop;
      loop.reserve(path.size());
      for (const PolygonVertex* v : path) loop.push_back({v->x, v->y, v->z, v->tag, v->serial});
      loops.push_back(std::move(loop));
    }
  }
  return loops;
}

namespace {

// Cycles of vertices compared whichever vertex they start at and whichever way
// round they run. A cycle is read from its smallest serial number towards the
// smaller of that vertex's two cycle neighbours (its canonical order).
template <class Serial>
struct CanonicalCycle {
  Serial serial;  // serial(i) for i in [0, size)
  std::size_t size;
  std::size_t first = 0;
  bool backwards = false;
  CanonicalCycle(Serial s, std::size_t n) : serial(s), size(n) {
    for (std::size_t i = 1; i < size; ++i)
      if (serial(i) < serial(first)) first = i;
    if (size > 2) backwards = serial((first + size - 1) % size) < serial((first + 1) % size);
  }
  int at(std::size_t k) const {
    return serial(backwards ? (first + size - k % size) % size : (first + k) % size);
  }
};

template <class A, class B>
bool sameCycle(const CanonicalCycle<A>& a, const CanonicalCycle<B>& b) {
  if (a.size != b.size) return false;
  for (std::size_t k = 0; k < a.size; ++k)
    if (a.at(k) != b.at(k)) return false;
  return true;
}

// Twice the signed plan area of a ring (positive counterclockwise), taken
// about its first vertex to keep the products small.
double signedArea(const std::vector<const PolygonVertex*>& ring) {
  double sum = 0;
  const double x0 = ring.front()->x, y0 = ring.front()->y;
  for (std::size_t i = 1; i + 1 < ring.size(); ++i)
    sum += (ring[i]->x - x0) * (ring[i + 1]->y - y0) - (ring[i + 1]->x - x0) * (ring[i]->y - y0);
  return sum;
}

}  // namespace

void PolygonSet::Rings::add(const std::vector<const PolygonVertex*>& ring) {
  vertices.insert(vertices.end(), ring.begin(), ring.end());
  starts.push_back(vertices.size());
}

// Every bounded face of the network, each as the ring round it.
//
// Segments that close no loop (bridges: dangling segments, and segments that
// join two otherwise separate parts) are set aside first, so that every
// segment left lies on a loop. The walk of the tracer (at each vertex the
// neighbour after the one it came from) then runs round each face once per
// side of each segment: bounded faces come out clockwise, the outlines of
// connected parts and islands counterclockwise. A walk that passes a vertex
// twice (a face with an island touching its border) is split there into
// simple rings, each oriented like the part of the walk it comes from.
// Rings without plan area (degenerate, or not finite) are neither.
PolygonSet::Faces PolygonSet::traceFaces() const {
  Faces faces;
  const std::size_t n = vertices_.size();
  // Half-edges: half-edge offsets[u] + k runs from u to its k-th neighbour.
  std::vector<std::size_t> offsets(n + 1, 0);
  for (std::size_t u = 0; u < n; ++u) offsets[u + 1] = offsets[u] + vertices_[u]->neighbours.size();
  const std::size_t halves = offsets[n];
  auto target = [&](std::size_t u, std::size_t k) {
    return static_cast<std::size_t>(vertices_[u]->neighbours[k]->index);
  };
  // The opposite of each half-edge: the half-edges into each vertex are
  // listed, and each is matched with the vertex's own half-edge back. A
  // half-edge without an opposite (not made by addSegment) is set aside like
  // a bridge.
  std::vector<std::size_t> twin(halves, 0);
  std::vector<char> bridge(halves, 0);
  {
    std::vector<std::size_t> inStart(n + 1, 0), source(halves, 0);
    for (std::size_t u = 0; u < n; ++u)
      for (std::size_t k = 0; k < vertices_[u]->neighbours.size(); ++k) {
        ++inStart[target(u, k) + 1];
        source[offsets[u] + k] = u;
      }
    for (std::size_t v = 0; v < n; ++v) inStart[v + 1] += inStart[v];
    std::vector<std::size_t> incoming(halves, 0);
    std::vector<std::size_t> fill(inStart.begin(), inStart.end() - 1);
    for (std::size_t h = 0; h < halves; ++h) incoming[fill[target(source[h], h - offsets[source[h]])]++] = h;
    std::vector<std::ptrdiff_t> slot(n, -1);  // position of a vertex among v's neighbours
    for (std::size_t v = 0; v < n; ++v) {
      const auto& around = vertices_[v]->neighbours;
      for (std::size_t k = 0; k < around.size(); ++k) slot[static_cast<std::size_t>(around[k]->index)] = static_cast<std::ptrdiff_t>(k);
      for (std::size_t i = inStart[v]; i < inStart[v + 1]; ++i) {
        const std::size_t h = incoming[i];
        const std::ptrdiff_t k = slot[source[h]];
        if (k < 0) {
          twin[h] = h;
          bridge[h] = 1;
        } else {
          twin[h] = offsets[v] + static_cast<std::size_t>(k);
        }
      }
      for (const PolygonVertex* w : around) slot[static_cast<std::size_t>(w->index)] = -1;
    }
    for (std::size_t h = 0; h < halves; ++h)
      if (!bridge[h] && twin[twin[h]] != h) bridge[h] = 1;
  }

  // Bridges, by depth-first search with low points (no recursion).
  {
    std::vector<int> order(n, -1), low(n, 0);
    struct Frame {
      std::size_t vertex;
      std::size_t from;  // half-edge that led here, or `halves` at a root
      std::size_t next;  // neighbour to try next
    };
    std::vector<Frame> stack;
    int clock = 0;
    for (std::size_t root = 0; root < n; ++root) {
      if (order[root] >= 0) continue;
      order[root] = low[root] = clock++;
      stack.push_back({root, halves, 0});
      while (!stack.empty()) {
        Frame& f = stack.back();
        const std::size_t u = f.vertex;
        if (f.next < vertices_[u]->neighbours.size()) {
          const std::size_t h = offsets[u] + f.next++;
          if (bridge[h] || (f.from != halves && h == twin[f.from])) continue;  // back along the tree edge
          const std::size_t v = target(u, h - offsets[u]);
          if (order[v] < 0) {
            order[v] = low[v] = clock++;
            stack.push_back({v, h, 0});
          } else {
            low[u] = std::min(low[u], order[v]);
          }
          continue;
        }
        const std::size_t from = f.from;
        stack.pop_back();
        if (from == halves) continue;
        const std::size_t p = stack.back().vertex;
        low[p] = std::min(low[p], low[u]);
        if (low[u] > order[p]) bridge[from] = bridge[twin[from]] = 1;
      }
    }
  }

  // The half-edges that remain, renumbered, with their opposites and ends.
  std::vector<std::size_t> keptOffsets(n + 1, 0);
  std::vector<std::size_t> renumber(halves, 0);
  std::vector<std::size_t> head;    // per kept half-edge: the vertex it runs to
  std::vector<std::size_t> origin;  // per kept half-edge: its number before
  head.reserve(halves);
  origin.reserve(halves);
  for (std::size_t u = 0; u < n; ++u) {
    keptOffsets[u] = head.size();
    for (std::size_t k = 0; k < vertices_[u]->neighbours.size(); ++k) {
      const std::size_t h = offsets[u] + k;
      if (bridge[h]) continue;
      renumber[h] = head.size();
      head.push_back(target(u, k));
      origin.push_back(h);
    }
  }
  keptOffsets[n] = head.size();
  std::vector<std::size_t> keptTwin(head.size(), 0);
  for (std::size_t h = 0; h < halves; ++h)
    if (!bridge[h]) keptTwin[renumber[h]] = renumber[twin[h]];

  faces.firstHalfEdge = offsets;
  faces.ringOfHalfEdge.assign(halves, Faces::kNoRing);
  std::vector<char> walked(head.size(), 0);
  std::vector<std::size_t> walk, walkIn;          // vertices, and the half-edge into each
  std::vector<std::size_t> stackOfWalk, stackIn;  // the same for the part not yet split off
  std::vector<int> place(n, -1);                  // position of a vertex on stackOfWalk
  std::vector<const PolygonVertex*> ring;
  // A ring of stackOfWalk[at...] whose last vertex leaves by `closing`.
  auto emit = [&](std::size_t at, std::size_t closing) {
    ring.clear();
    for (std::size_t i = at; i < stackOfWalk.size(); ++i) ring.push_back(vertices_[stackOfWalk[i]].get());
    if (ring.size() < 3 || ring.size() > static_cast<std::size_t>(kMaxSteps) + 1) return;
    const double area = signedArea(ring);
    std::ptrdiff_t id;
    if (area < 0) {
      id = static_cast<std::ptrdiff_t>(faces.bounded.count());
      faces.bounded.add(ring);
    } else if (area > 0) {
      id = Faces::outlineRing(faces.outlines.count());
      faces.outlines.add(ring);
    } else {
      return;
    }
    for (std::size_t i = at + 1; i < stackOfWalk.size(); ++i) faces.ringOfHalfEdge[origin[stackIn[i]]] = id;
    faces.ringOfHalfEdge[origin[closing]] = id;
  };
  for (std::size_t start = 0; start < head.size(); ++start) {
    if (walked[start]) continue;
    walk.clear();
    walkIn.clear();
    std::size_t h = start;
    do {
      walked[h] = 1;
      const std::size_t v = head[h];
      const std::size_t back = keptTwin[h];  // v -> previous vertex
      walk.push_back(v);
      walkIn.push_back(h);
      const std::size_t degree = keptOffsets[v + 1] - keptOffsets[v];
      h = keptOffsets[v] + (back - keptOffsets[v] + 1) % degree;
    } while (h != start);
    // Split at repeated vertices into simple rings.
    stackOfWalk.clear();
    stackIn.clear();
    for (std::size_t i = 0; i < walk.size(); ++i) {
      const std::size_t v = walk[i];
      if (place[v] >= 0) {
        const auto at = static_cast<std::size_t>(place[v]);
        emit(at, walkIn[i]);
        for (std::size_t j = at + 1; j < stackOfWalk.size(); ++j) place[stackOfWalk[j]] = -1;
        stackOfWalk.resize(at + 1);
        stackIn.resize(at + 1);
      } else {
        place[v] = static_cast<int>(stackOfWalk.size());
        stackOfWalk.push_back(v);
        stackIn.push_back(walkIn[i]);
      }
    }
    emit(0, start);
    for (std::size_t v : stackOfWalk) place[v] = -1;
  }
  return faces;
}

std::vector<Loop> PolygonSet::findLoops() {
  sortNeighbours();
  std::vector<Loop> walkedLoops = keepMinimalLoops(traceLoops());
  Faces faces = traceFaces();

  auto ringCycle = [](const Rings& rings, std::size_t r) {
    const PolygonVertex* const* base = rings.vertices.data() + rings.begin(r);
    return CanonicalCycle{[base](std::size_t i) { return base[i]->serial; }, rings.size(r)};
  };
  // The vertex of a serial number: serial numbers grow with creation order.
  auto vertexOf = [&](int serial) -> const PolygonVertex* {
    auto it = std::lower_bound(vertices_.begin(), vertices_.end(), serial,
                               [](const auto& v, int s) { return v->serial < s; });
    return it != vertices_.end() && (*it)->serial == serial ? it->get() : nullptr;
  };
  // The ring that runs along the segment a-b (either way) and equals the
  // loop: its index among the bounded rings, an outline ring, or none.
  auto ringOf = [&](const auto& cycle, const PolygonVertex* a, const PolygonVertex* b) {
    for (int way = 0; way < 2; ++way, std::swap(a, b)) {
      const auto& around = a->neighbours;
      auto at = std::find(around.begin(), around.end(), b);
      if (at == around.end()) continue;
      const std::ptrdiff_t r = faces.ringOfHalfEdge[faces.firstHalfEdge[static_cast<std::size_t>(a->index)] +
                                                    static_cast<std::size_t>(at - around.begin())];
      if (r >= 0 && sameCycle(ringCycle(faces.bounded, static_cast<std::size_t>(r)), cycle)) return r;
      if (r <= Faces::outlineRing(0) &&
          sameCycle(ringCycle(faces.outlines, Faces::outlineIndex(r)), cycle))
        return r;
    }
    return Faces::kNoRing;
  };

  // The tracer's loops keep their place, start and direction, except one that
  // passes a vertex twice (round a cell and a spur or island touching it) or
  // only runs round the outside of several faces: each stands for cells the
  // tracer missed, which are reported themselves.
  std::vector<char> found(faces.bounded.count(), 0);
  std::vector<Loop> loops;
  loops.reserve(walkedLoops.size() + faces.bounded.count());
  std::vector<int> serials;
  for (Loop& loop : walkedLoops) {
    serials.clear();
    for (const LoopVertex& v : loop) serials.push_back(v.serial);
    std::sort(serials.begin(), serials.end());
    if (std::adjacent_find(serials.begin(), serials.end()) != serials.end()) continue;
    CanonicalCycle cycle{[&loop](std::size_t i) { return loop[i].serial; }, loop.size()};
    const PolygonVertex* a = vertexOf(loop[0].serial);
    const PolygonVertex* b = vertexOf(loop[1].serial);
    const std::ptrdiff_t r = a && b ? ringOf(cycle, a, b) : Faces::kNoRing;
    if (r >= 0) {
      found[static_cast<std::size_t>(r)] = 1;
      loops.push_back(std::move(loop));
    } else if (r == Faces::kNoRing) {
      loops.push_back(std::move(loop));
    }
  }

  // The faces the tracer missed, by their earliest vertex, each starting there.
  std::vector<std::pair<int, std::size_t>> missed;  // (earliest vertex, ring)
  for (std::size_t r = 0; r < faces.bounded.count(); ++r) {
    if (found[r]) continue;
    int earliest = faces.bounded.vertices[faces.bounded.begin(r)]->index;
    for (std::size_t i = faces.bounded.begin(r); i < faces.bounded.starts[r]; ++i)
      earliest = std::min(earliest, faces.bounded.vertices[i]->index);
    missed.emplace_back(earliest, r);
  }
  std::stable_sort(missed.begin(), missed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [earliest, r] : missed) {
    const std::size_t begin = faces.bounded.begin(r), size = faces.bounded.size(r);
    std::size_t first = begin;
    while (faces.bounded.vertices[first]->index != earliest) ++first;
    Loop loop;
    loop.reserve(size);
    for (std::size_t k = 0; k < size; ++k) {
      const PolygonVertex* v = faces.bounded.vertices[begin + (first - begin + k) % size];
      loop.push_back({v->x, v->y, v->z, v->tag, v->serial});
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

std::vector<Loop> keepMinimalLoops(std::vector<Loop> loops) {
  dropEnclosingLoops(loops);
  std::reverse(loops.begin(), loops.end());
  dropEnclosingLoops(loops);
  return loops;
}

}  // namespace zanthor
