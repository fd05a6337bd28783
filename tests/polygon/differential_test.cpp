// The indexed loop finder against the plain linear-search form of the walk
// from each vertex (kept here as the oracle) on random networks: the same
// vertices, tags and serial numbers, and every loop of the walk that is a cell
// reported in its order, with its start vertex and direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Polygon.h"
#include "PolygonSet.h"

namespace {

using zanthor::Loop;
using zanthor::LoopVertex;
using zanthor::PolygonVertex;

// ---- the oracle: every lookup a linear search from the start ----------------

bool coincide(double x1, double y1, double z1, double x2, double y2, double z2) {
  // Each axis must differ by strictly less than the tolerance. A NaN gives a false comparison, and
  // inf minus inf is NaN, so a NaN or infinite coordinate coincides with nothing, not even itself.
  return std::fabs(x1 - x2) < zanthor::kMergeTolerance &&
         std::fabs(y1 - y2) < zanthor::kMergeTolerance &&
         std::fabs(z1 - z2) < zanthor::kMergeTolerance;
}

bool hasSerial(const Loop& loop, int serial) {
  for (const LoopVertex& v : loop)
    if (v.serial == serial) return true;
  return false;
}

// Removes in place every loop that some later loop shows is not minimal: either all of the later
// loop's serials lie on it, or the later loop has a vertex off it that lies inside its x-y ring.
// An empty later loop passes the all_of test vacuously and removes every loop before it.
void dropEnclosingLoopsLinear(std::vector<Loop>& loops) {
  for (size_t i = 0; i < loops.size();) {
    const Loop& a = loops[i];
    bool remove = false;
    for (size_t j = i + 1; j < loops.size() && !remove; ++j)
      remove = std::all_of(loops[j].begin(), loops[j].end(),
                           [&](const LoopVertex& v) { return hasSerial(a, v.serial); });
    if (!remove && !a.empty()) {
      std::vector<zanthor::Point2> ring;
      for (const LoopVertex& v : a) ring.push_back({v.x, v.y});
      for (size_t j = i + 1; j < loops.size() && !remove; ++j)
        for (const LoopVertex& v : loops[j])
          if (!hasSerial(a, v.serial) && zanthor::isPointIn(ring, v.x, v.y)) {
            remove = true;
            break;
          }
    }
    // Erasing leaves i where it is, so the loop that slides into slot i is checked next.
    if (remove)
      loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

// Only later loops are checked, so the reversed list catches the other direction, and the result
// comes back reversed. Example: for {square, inner, outside}, inner's vertex (0.5, 0.5) lies
// inside the square, so the square goes and the result is outside, then inner.
std::vector<Loop> keepMinimalLoopsLinear(std::vector<Loop> loops) {
  dropEnclosingLoopsLinear(loops);
  std::reverse(loops.begin(), loops.end());
  dropEnclosingLoopsLinear(loops);
  return loops;
}

// Oracle network: each lookup scans every earlier vertex, and edge use is kept in a flat list of
// records.
class LinearLoops {
 public:
  void addSegment(double x1, double y1, double z1, double x2, double y2, double z2, int tag1,
                  int tag2, int serial) {
    // A segment whose ends coincide adds nothing, but the caller still spends its two serials,
    // which keeps the numbering in line with PolygonSet.
    if (coincide(x1, y1, z1, x2, y2, z2)) return;
    PolygonVertex* first = vertexAt(x1, y1, z1, tag1, serial);
    PolygonVertex* second = vertexAt(x2, y2, z2, tag2, serial + 1);
    addNeighbour(*first, second);
    addNeighbour(*second, first);
  }

  std::vector<Loop> findLoops() {
    for (const auto& c : vertices_) {
      std::vector<std::pair<double, PolygonVertex*>> keyed;
      // Neighbours are reordered by polar angle around c; stable_sort keeps equal angles in
      // insertion order, so ties resolve the same way on every run.
      for (PolygonVertex* n : c->neighbours) keyed.emplace_back(zanthor::polarAngle(*c, *n), n);
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t i = 0; i < keyed.size(); ++i) c->neighbours[i] = keyed[i].second;
    }
    std::vector<Loop> loops;
    for (const auto& path : traceLoops()) {
      Loop loop;
      for (const PolygonVertex* v : path) loop.push_back({v->x, v->y, v->z, v->tag, v->serial});
      loops.push_back(loop);
    }
    // The traced loops are filtered down to minimal ones, which also reverses their order.
    return keepMinimalLoopsLinear(loops);
  }

  const std::vector<std::unique_ptr<PolygonVertex>>& vertices() const { return vertices_; }

 private:
  // The first earlier vertex within tolerance is reused and keeps its own tag and serial; the
  // segment's tag and serial are used only for a new vertex. coincide is not transitive, so which
  // vertex matches depends on creation order.
  PolygonVertex* vertexAt(double x, double y, double z, int tag, int serial) {
    for (const auto& v : vertices_)
      if (coincide(v->x, v->y, v->z, x, y, z)) return v.get();
    auto vertex = std::make_unique<PolygonVertex>();
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    vertex->tag = tag;
    vertex->serial = serial;
    vertices_.push_back(std::move(vertex));
    return vertices_.back().get();
  }

  // A self-link, or a vertex within tolerance of one already listed, is skipped, so a vertex may
  // not list another vertex that lists it.
  static void addNeighbour(PolygonVertex& owner, PolygonVertex* other) {
    if (coincide(owner.x, owner.y, owner.z, other->x, other->y, other->z)) return;
    for (const PolygonVertex* n : owner.neighbours)
      if (coincide(n->x, n->y, n->z, other->x, other->y, other->z)) return;
    owner.neighbours.push_back(other);
  }

  // One record per undirected edge counts the accepted loops that used it, capped at 2, the count
  // at which the tracer stops using the edge.
  struct Record {
    const PolygonVertex* a;
    const PolygonVertex* b;
    int count;
  };
  int count(const PolygonVertex* a, const PolygonVertex* b) const {
    for (const Record& r : records_)
      if ((r.a == a && r.b == b) || (r.a == b && r.b == a)) return r.count;
    return 0;
  }
  void use(const PolygonVertex* a, const PolygonVertex* b) {
    for (Record& r : records_)
      if ((r.a == a && r.b == b) || (r.a == b && r.b == a)) {
        r.count = std::min(r.count + 1, 2);
        return;
      }
    records_.push_back({a, b, 1});
  }

  // For each start vertex in creation order, and each of its neighbours in angle order, walks out
  // along that edge. At each vertex it turns to the neighbour after the one it came from. A walk
  // becomes a loop only when it returns to its start, and closing it marks every one of its edges
  // as used.
  std::vector<std::vector<PolygonVertex*>> traceLoops() {
    records_.clear();
    std::vector<std::vector<PolygonVertex*>> loops;
    std::vector<PolygonVertex*> finished;
    for (const auto& start : vertices_) {
      PolygonVertex* s = start.get();
      for (PolygonVertex* n : s->neighbours) {
        // An edge already used by two accepted loops starts no further walk.
        if (count(s, n) == 2) continue;
        std::vector<PolygonVertex*> path{s};
        PolygonVertex* previous = s;
        PolygonVertex* current = n;
        int steps = 0;
        bool closed = false;
        for (;;) {
          // The walk is dropped at a vertex that has already served as a start, or at a dead end
          // with fewer than two neighbours.
          if (std::find(finished.begin(), finished.end(), current) != finished.end() ||
              current->neighbours.size() < 2)
            break;
          const auto& around = current->neighbours;
          auto back = std::find(around.begin(), around.end(), previous);
          // The current vertex may not list the vertex the walk came from, because addNeighbour
          // can skip one direction only.
          if (back == around.end()) break;
          ++back;
          // E.g. if current's neighbours are sorted [A, B, C] and previous is C, the walk wraps
          // round to A.
          PolygonVertex* next = back == around.end() ? around.front() : *back;
          if (next == s) {
            // Coming straight back to the start on the first step makes no loop; a closed path
            // needs at least three vertices.
            if (steps == 0) break;
            path.push_back(current);
            closed = path.size() > 2;
            break;
          }
          if (count(current, next) == 2) break;
          path.push_back(current);
          ++steps;
          previous = current;
          current = next;
          if (steps >= zanthor::kMaxSteps) break;
        }
        if (!closed) continue;
        // The modulo also counts the closing edge from the last vertex back to the start.
        for (size_t i = 0; i < path.size(); ++i) use(path[i], path[(i + 1) % path.size()]);
        loops.push_back(path);
      }
      finished.push_back(s);
    }
    return loops;
  }

  std::vector<std::unique_ptr<PolygonVertex>> vertices_;
  std::vector<Record> records_;
};

// ---- random networks --------------------------------------------------------

struct Segment {
  double x1, y1, z1, x2, y2, z2;
  int tag1, tag2;
};

enum class Kind {
  Grid,            // a grid with segments missing, in random order and direction
  Triangulation,   // a perturbed grid with one diagonal per cell
  Dangling,        // a grid with dead-end segments and islands inside cells
  NearCoincident,  // endpoints moved by amounts around the merge tolerance
  CellBorders,     // near-coincident endpoints around the lookup's cell borders
  Heights,         // grids on several levels, some joined by posts
  Tangle,          // random segments between a few points: crossings, nesting
  OddValues,       // far-out, huge and not-finite coordinates among a grid
};

struct Case {
  Kind kind;
  unsigned seed;
};

std::string kindName(Kind k) {
  switch (k) {
    case Kind::Grid: return "Grid";
    case Kind::Triangulation: return "Triangulation";
    case Kind::Dangling: return "Dangling";
    case Kind::NearCoincident: return "NearCoincident";
    case Kind::CellBorders: return "CellBorders";
    case Kind::Heights: return "Heights";
    case Kind::Tangle: return "Tangle";
    case Kind::OddValues: return "OddValues";
  }
  return "Unknown";
}

// Each kind draws from a Mersenne Twister seeded per case, so every (kind, seed) network can be
// rebuilt.
class Network {
 public:
  explicit Network(unsigned seed) : rng_(seed) {}

  std::vector<Segment> make(Kind kind) {
    switch (kind) {
      case Kind::Grid: grid(10, 8, 0, 0.85, 0); break;
      case Kind::Triangulation: triangulation(9, 7); break;
      case Kind::Dangling:
        grid(8, 8, 0, 0.9, 0);
        dangling(40);
        islands(6);
        break;
      case Kind::NearCoincident: grid(8, 7, 0, 0.95, 1); break;
      case Kind::CellBorders: borders(); break;
      case Kind::Heights:
        for (double z : {0.0, 0.0004, 0.0012, 3.0}) grid(5, 5, z, 0.9, 0);
        posts(0.0, 3.0, 10);
        break;
      case Kind::Tangle: tangle(9, 30); break;
      case Kind::OddValues:
        grid(6, 6, 0, 0.9, 0);
        odd();
        break;
    }
    // Shuffling, then flipping about half the segments with their tags, feeds both finders the
    // network in a random order and direction.
    std::shuffle(segments_.begin(), segments_.end(), rng_);
    for (Segment& s : segments_)
      if (coin(0.5)) {
        std::swap(s.x1, s.x2);
        std::swap(s.y1, s.y2);
        std::swap(s.z1, s.z2);
        std::swap(s.tag1, s.tag2);
      }
    return segments_;
  }

 private:
  // True with probability p.
  bool coin(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  // A tag between -5 and 5 inclusive.
  int tag() { return std::uniform_int_distribution<int>(-5, 5)(rng_); }
  // An offset that may or may not stay within the merge tolerance.
  double jitter() {
    static const double offsets[] = {0,      0.0004, -0.0004, 0.0009, -0.0009, 0.00099,
                                     -0.001, 0.001,  0.0011,  -0.0015, 0.0019, 0.002};
    return offsets[std::uniform_int_distribution<int>(0, 11)(rng_)];
  }
  void add(double x1, double y1, double z1, double x2, double y2, double z2) {
    segments_.push_back({x1, y1, z1, x2, y2, z2, tag(), tag()});
  }
  // Both ends move in x and y, but z moves only at the first end and only 30% of the time, so some
  // segments also tilt.
  void addJittered(double x1, double y1, double z1, double x2, double y2, double z2) {
    add(x1 + jitter(), y1 + jitter(), z1 + (coin(0.3) ? jitter() : 0), x2 + jitter(),
        y2 + jitter(), z2);
  }

  // Puts n segments along each of the m + 1 rows and m segments along each of the n + 1 columns,
  // each kept with probability keep; grid(10, 8, ...) offers 10*9 + 11*8 = 178 segments. A nonzero
  // jittered moves both ends of every kept segment.
  void grid(int n, int m, double z, double keep, int jittered) {
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i < n; ++i)
        if (coin(keep)) {
          if (jittered) addJittered(i, j, z, i + 1, j, z);
          else add(i, j, z, i + 1, j, z);
        }
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j < m; ++j)
        if (coin(keep)) {
          if (jittered) addJittered(i, j, z, i, j + 1, z);
          else add(i, j, z, i, j + 1, z);
        }
  }

  // Each lattice point moves up to 0.3 in x and y. Each point links right and up, and each cell is
  // cut by one of its two diagonals, chosen at random.
  void triangulation(int n, int m) {
    std::vector<std::vector<std::pair<double, double>>> p(n + 1, std::vector<std::pair<double, double>>(m + 1));
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= m; ++j) p[i][j] = {i + uniform(-0.3, 0.3), j + uniform(-0.3, 0.3)};
    auto seg = [&](int i1, int j1, int i2, int j2) {
      add(p[i1][j1].first, p[i1][j1].second, 0, p[i2][j2].first, p[i2][j2].second, 0);
    };
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= m; ++j) {
        if (i < n) seg(i, j, i + 1, j);
        if (j < m) seg(i, j, i, j + 1);
        if (i < n && j < m) {
          if (coin(0.5)) seg(i, j, i + 1, j + 1);
          else seg(i + 1, j, i, j + 1);
        }
      }
  }

  void dangling(int count) {
    for (int k = 0; k < count; ++k) {
      // Each dead end starts on an integer point of the 8x8 grid and ends up to 0.4 away on each
      // axis.
      double x = std::uniform_int_distribution<int>(0, 8)(rng_);
      double y = std::uniform_int_distribution<int>(0, 8)(rng_);
      add(x, y, 0, x + uniform(-0.4, 0.4), y + uniform(-0.4, 0.4), 0);
    }
  }

  // Small triangles and squares floating inside cells.
  void islands(int count) {
    for (int k = 0; k < count; ++k) {
      // Corners fall between 0.3 and 7.3, so with a side of 0.3 each island stays strictly inside
      // one grid cell.
      double x = std::uniform_int_distribution<int>(0, 7)(rng_) + 0.3;
      double y = std::uniform_int_distribution<int>(0, 7)(rng_) + 0.3;
      add(x, y, 0, x + 0.3, y, 0);
      add(x + 0.3, y, 0, x + 0.3, y + 0.3, 0);
      if (coin(0.5)) {
        add(x + 0.3, y + 0.3, 0, x, y, 0);
      } else {
        add(x + 0.3, y + 0.3, 0, x, y + 0.3, 0);
        add(x, y + 0.3, 0, x, y, 0);
      }
    }
  }

  // A grid whose corners sit on and around the borders of the vertex lookup's
  // cells (multiples of 0.005 off round numbers), each endpoint moved a little.
  void borders() {
    for (int j = 0; j <= 6; ++j)
      for (int i = 0; i <= 6; ++i) {
        // Corners step by 0.5 from (0.005, -0.005), all at height 0.005.
        double x = i * 0.5 + 0.005, y = j * 0.5 - 0.005;
        if (i < 6) addJittered(x, y, 0.005, x + 0.5, y, 0.005);
        if (j < 6) addJittered(x, y, 0.005, x, y + 0.5, 0.005);
      }
  }

  void posts(double z0, double z1, int count) {
    for (int k = 0; k < count; ++k) {
      // Posts stand on integer points 0 to 5, the corners of the 5x5 grids, and run from z0 up to
      // z1.
      double x = std::uniform_int_distribution<int>(0, 5)(rng_);
      double y = std::uniform_int_distribution<int>(0, 5)(rng_);
      add(x, y, z0, x, y, z1);
    }
  }

  void tangle(int points, int count) {
    std::vector<std::pair<double, double>> p;
    for (int k = 0; k < points; ++k) p.emplace_back(uniform(0, 10), uniform(0, 10));
    for (int k = 0; k < count; ++k) {
      // a may equal b, which gives a zero-length segment that both finders drop.
      int a = std::uniform_int_distribution<int>(0, points - 1)(rng_);
      int b = std::uniform_int_distribution<int>(0, points - 1)(rng_);
      add(p[a].first, p[a].second, 0, p[b].first, p[b].second, 0);
    }
    // Nested squares round everything.
    for (double r : {12.0, 15.0}) {
      // The squares, with half-sides 12 and 15, enclose every point drawn in 0..10, one square
      // inside the other.
      add(-r, -r, 0, r, -r, 0);
      add(r, -r, 0, r, r, 0);
      add(r, r, 0, -r, r, 0);
      add(-r, r, 0, -r, -r, 0);
    }
  }

  void odd() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    add(1e16, 0, 0, 1e16 + 2, 0, 0);
    add(1e16 + 2, 0, 0, 1e16 + 2, 2, 0);
    add(1e16 + 2, 2, 0, 1e16, 0, 0);
    add(0, 0, 0, 2e300, 1, 0);
    add(2e300, 1, 0, 0, 1, 0);
    // Following coincide, each NaN or infinite endpoint becomes a vertex of its own in both
    // finders.
    add(nan, 0, 0, 1, 1, 0);
    add(inf, 0, 0, 2, 2, 0);
    add(inf, 0, 0, 2, 3, 0);
    add(1, nan, 0, 3, 3, 0);
  }

  std::mt19937 rng_;
  std::vector<Segment> segments_;
};

// NaN never equals itself, so two NaN coordinates count as the same here.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

class LoopsAgainstOracle : public ::testing::TestWithParam<Case> {};

TEST_P(LoopsAgainstOracle, SameVerticesAndLoops) {
  std::vector<Segment> segments = Network(GetParam().seed).make(GetParam().kind);

  zanthor::PolygonSet fast;
  LinearLoops oracle;
  // Serial numbers of the fast set relative to its first segment's.
  const int base = zanthor::reserveSerials() + 2;
  int serial = 0;
  for (const Segment& s : segments) {
    fast.addSegment(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.tag1, s.tag2);
    oracle.addSegment(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.tag1, s.tag2, serial);
    // Every segment spends two serials, even when it is dropped for zero length.
    serial += 2;
  }

  // Both sides must create vertices in the same order, with the same serials, tags and neighbour
  // counts.
  ASSERT_EQ(fast.vertices().size(), oracle.vertices().size());
  for (size_t i = 0; i < fast.vertices().size(); ++i) {
    const PolygonVertex& f = *fast.vertices()[i];
    const PolygonVertex& o = *oracle.vertices()[i];
    ASSERT_EQ(f.serial - base, o.serial) << "vertex " << i;
    EXPECT_EQ(f.tag, o.tag) << "vertex " << i;
    EXPECT_EQ(f.neighbours.size(), o.neighbours.size()) << "vertex " << i;
  }

  // Every loop the plain walk finds is reported as it was (same start, same
  // direction), in the same order, ahead of the faces the walk misses.
  // Twice: the second call must give the same again.
  std::vector<Loop> expected = oracle.findLoops();
  // Loops match when, vertex by vertex and in order, the shifted serial, the tag and the
  // coordinates agree, with NaN counted as equal to NaN.
  auto equal = [&](const Loop& f, const Loop& o) {
    if (f.size() != o.size()) return false;
    for (size_t k = 0; k < f.size(); ++k)
      if (f[k].serial - base != o[k].serial || f[k].tag != o[k].tag || !same(f[k].x, o[k].x) ||
          !same(f[k].y, o[k].y) || !same(f[k].z, o[k].z))
        return false;
    return true;
  };
  // A walk loop may be left out only when it is no cell: it passes a vertex
  // twice, a reported loop lies on its vertices or has a vertex strictly
  // inside it, or a segment of the network crosses one of its sides.
  auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
    // o is the cross product of b - a and c - a; it is positive when c lies left of a->b, e.g.
    // a=(0,0), b=(1,0), c=(0,1) gives 1.
    double o = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return o > 0 ? 1 : o < 0 ? -1 : 0;
  };
  // Only proper crossings count: both sign products must be strictly negative, so touching at an
  // end or running along a side is not a crossing.
  auto crossed = [&](const Loop& o) {
    for (size_t k = 0; k < o.size(); ++k) {
      const LoopVertex& a = o[k];
      const LoopVertex& b = o[(k + 1) % o.size()];
      for (const Segment& s : segments)
        if (side(a.x, a.y, b.x, b.y, s.x1, s.y1) * side(a.x, a.y, b.x, b.y, s.x2, s.y2) < 0 &&
            side(s.x1, s.y1, s.x2, s.y2, a.x, a.y) * side(s.x1, s.y1, s.x2, s.y2, b.x, b.y) < 0)
          return true;
    }
    return false;
  };
  auto noCell = [&](const Loop& o, const std::vector<Loop>& reported) {
    if (crossed(o)) return true;
    std::vector<int> serials;
    // Adding base turns oracle serials into the fast set's numbering, so reported loops can be
    // matched against them; a repeated serial means the walk passed a vertex twice.
    for (const LoopVertex& v : o) serials.push_back(v.serial + base);
    std::sort(serials.begin(), serials.end());
    if (std::adjacent_find(serials.begin(), serials.end()) != serials.end()) return true;
    auto on = [&](int serial) { return std::binary_search(serials.begin(), serials.end(), serial); };
    std::vector<zanthor::Point2> ring;
    for (const LoopVertex& v : o) ring.push_back({v.x, v.y});
    for (const Loop& r : reported) {
      if (equal(r, o)) continue;
      if (std::all_of(r.begin(), r.end(), [&](const LoopVertex& v) { return on(v.serial); })) return true;
      for (const LoopVertex& v : r)
        if (!on(v.serial) && zanthor::isPointIn(ring, v.x, v.y)) return true;
    }
    return false;
  };
  std::vector<Loop> first;
  for (int round = 0; round < 2; ++round) {
    std::vector<Loop> loops = fast.findLoops();
    // at is one past the last match, so each expected loop is searched for only after it. Matches
    // must keep the oracle's order, and extra fast loops may sit between them.
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      size_t j = at;
      while (j < loops.size() && !equal(loops[j], expected[i])) ++j;
      if (j < loops.size()) {
        at = j + 1;
        continue;
      }
      EXPECT_TRUE(noCell(expected[i], loops)) << "round " << round << ": walk loop " << i << " lost";
    }
    if (round == 0) {
      first = loops;
      continue;
    }
    // The second call must return the same loops with the same serials, so nothing one findLoops
    // call leaves behind may change the next result.
    ASSERT_EQ(loops.size(), first.size());
    for (size_t i = 0; i < loops.size(); ++i) {
      ASSERT_EQ(loops[i].size(), first[i].size());
      for (size_t k = 0; k < loops[i].size(); ++k) EXPECT_EQ(loops[i][k].serial, first[i][k].serial);
    }
  }
}

// Eight kinds times seeds 1 to 6 gives 48 cases.
std::vector<Case> cases() {
  std::vector<Case> out;
  for (Kind kind : {Kind::Grid, Kind::Triangulation, Kind::Dangling, Kind::NearCoincident,
                    Kind::CellBorders, Kind::Heights, Kind::Tangle, Kind::OddValues})
    for (unsigned seed = 1; seed <= 6; ++seed) out.push_back({kind, seed});
  return out;
}

INSTANTIATE_TEST_SUITE_P(RandomNetworks, LoopsAgainstOracle, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Names such as Grid_3 contain only letters, digits and an underscore.
                           return kindName(info.param.kind) + "_" +
                                  std::to_string(info.param.seed);
                         });

// The minimal-loop filter alone, on loop lists the tracer would not make:
// loops lying on one another's vertices, empty loops, repeated loops.
TEST(MinimalLoopFilter, MatchesTheOracleOnHandMadeLists) {
  // Tag and z are 0; only position and serial matter to the filter.
  auto v = [](double x, double y, int serial) { return LoopVertex{x, y, 0, 0, serial}; };
  Loop square{v(0, 0, 1), v(2, 0, 2), v(2, 2, 3), v(0, 2, 4)};
  Loop triangle{v(0, 0, 1), v(2, 0, 2), v(2, 2, 3)};
  Loop inner{v(0.5, 0.5, 5), v(1, 0.5, 6), v(1, 1, 7)};
  Loop outside{v(5, 5, 8), v(6, 5, 9), v(6, 6, 10)};
  // E.g. in {square, triangle} the triangle's serials 1 to 3 all lie on the square, so the square
  // is dropped. In {square, Loop{}, outside} the empty loop removes the loops on both sides of it
  // and is left alone.
  std::vector<std::vector<Loop>> lists = {
      {square, triangle},         {triangle, square},        {square, inner, outside},
      {inner, square, outside},   {square, Loop{}, outside}, {Loop{}, square},
      {square, square, triangle}, {outside, triangle, inner, square}};
  for (size_t c = 0; c < lists.size(); ++c) {
    std::vector<Loop> fast = zanthor::keepMinimalLoops(lists[c]);
    std::vector<Loop> slow = keepMinimalLoopsLinear(lists[c]);
    ASSERT_EQ(fast.size(), slow.size()) << "list " << c;
    for (size_t i = 0; i < fast.size(); ++i) {
      ASSERT_EQ(fast[i].size(), slow[i].size()) << "list " << c;
      for (size_t k = 0; k < fast[i].size(); ++k) EXPECT_EQ(fast[i][k].serial, slow[i][k].serial);
    }
  }
}

}  // namespace
