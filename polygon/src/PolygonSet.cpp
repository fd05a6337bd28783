#include "PolygonSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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

bool contains(const std::vector<PolygonVertex*>& list, const PolygonVertex* v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// How often each unordered vertex pair was used by a recorded loop.
class EdgeUse {
 public:
  int count(const PolygonVertex* a, const PolygonVertex* b) const {
    for (const Record& r : records_)
      if (r.matches(a, b)) return r.count;
    return 0;
  }
  void use(const PolygonVertex* a, const PolygonVertex* b) {
    for (Record& r : records_) {
      if (r.matches(a, b)) {
        r.count = std::min(r.count + 1, 2);
        return;
      }
    }
    records_.push_back({a, b, 1});
  }

 private:
  struct Record {
    const PolygonVertex* a;
    const PolygonVertex* b;
    int count;
    bool matches(const PolygonVertex* p, const PolygonVertex* q) const {
      return (a == p && b == q) || (a == q && b == p);
    }
  };
  std::vector<Record> records_;
};

bool hasSerial(const Loop& loop, int serial) {
  for (const LoopVertex& v : loop)
    if (v.serial == serial) return true;
  return false;
}

// One pass of the minimal-loop filter: a loop goes when a later loop lies
// wholly on its vertices or has a vertex of its own strictly inside it.
void dropEnclosingLoops(std::vector<Loop>& loops) {
  for (size_t i = 0; i < loops.size();) {
    const Loop& a = loops[i];
    bool remove = false;
    for (size_t j = i + 1; j < loops.size() && !remove; ++j) {
      remove = std::all_of(loops[j].begin(), loops[j].end(),
                           [&](const LoopVertex& v) { return hasSerial(a, v.serial); });
    }
    if (!remove && !a.empty()) {
      std::vector<Point2> ring;
      ring.reserve(a.size());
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
      // A point outside the loop's bounding box cannot be inside the loop;
      // skipping it saves the full test for almost every pair of loops.
      auto outsideBox = [&](const LoopVertex& v) {
        return finite && (v.x < minX || v.x > maxX || v.y < minY || v.y > maxY);
      };
      for (size_t j = i + 1; j < loops.size() && !remove; ++j) {
        for (const LoopVertex& v : loops[j]) {
          if (!outsideBox(v) && !hasSerial(a, v.serial) && isPointIn(ring, v.x, v.y)) {
            remove = true;
            break;
          }
        }
      }
    }
    if (remove)
      loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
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

PolygonVertex* PolygonSet::vertexAt(double x, double y, double z, int tag, int serial) {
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

std::vector<std::vector<PolygonVertex*>> PolygonSet::traceLoops() const {
  std::vector<std::vector<PolygonVertex*>> loops;
  EdgeUse edges;
  std::vector<PolygonVertex*> finished;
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
        if (contains(finished, current) || current->neighbours.size() < 2) break;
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
      loops.push_back(path);
    }
    finished.push_back(s);
  }
  return loops;
}

std::vector<Loop> PolygonSet::findLoops() {
  sortNeighbours();
  std::vector<Loop> loops;
  for (const auto& path : traceLoops()) {
    Loop loop;
    loop.reserve(path.size());
    for (const PolygonVertex* v : path) loop.push_back({v->x, v->y, v->z, v->tag, v->serial});
    loops.push_back(std::move(loop));
  }
  return keepMinimalLoops(std::move(loops));
}

std::vector<Loop> keepMinimalLoops(std::vector<Loop> loops) {
  dropEnclosingLoops(loops);
  std::reverse(loops.begin(), loops.end());
  dropEnclosingLoops(loops);
  return loops;
}

}  // namespace zanthor
