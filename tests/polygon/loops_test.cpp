// Loop finding through the exported flat interface (and, for serial numbers,
// the set behind it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "PolygonLoops.h"
#include "PolygonSet.h"

namespace {

struct Vertex {
  double x, y, z;
  int tag;
};
using Cell = std::vector<Vertex>;

// Collects what the callback reports; also logs the raw events in order.
struct Recorder {
  static std::vector<Cell> cells;
  static Cell current;
  static std::vector<int> events;
  static void reset() {
    cells.clear();
    current.clear();
    events.clear();
  }
  static void callback(int event, double x, double y, double z, int tag) {
    events.push_back(event);
    if (event == 1) {
      current.push_back({x, y, z, tag});
    } else if (event == 0) {
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 0);
      EXPECT_EQ(z, 0);
      EXPECT_EQ(tag, 0);
      cells.push_back(current);
      current.clear();
    }
  }
};
std::vector<Cell> Recorder::cells;
Cell Recorder::current;
std::vector<int> Recorder::events;

// A cell as a sorted list of its plan corners, for order-free comparisons.
std::vector<std::pair<double, double>> corners(const Cell& c) {
  std::vector<std::pair<double, double>> out;
  for (const Vertex& v : c) out.emplace_back(std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000);
  std::sort(out.begin(), out.end());
  return out;
}

std::set<std::vector<std::pair<double, double>>> cellSet(const std::vector<Cell>& cells) {
  std::set<std::vector<std::pair<double, double>>> out;
  for (const Cell& c : cells) out.insert(corners(c));
  return out;
}

std::vector<std::pair<double, double>> rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
}

class Loops : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::reset();
    set_ = PolygonSetCreate();
    ASSERT_NE(set_, nullptr);
  }
  void TearDown() override { PolygonSetDelete(set_); }

  void edge(double x1, double y1, double x2, double y2, int t1 = 0, int t2 = 0) {
    PolygonSetAddEdge(set_, x1, y1, 0, x2, y2, 0, t1, t2);
  }
  // An n x m grid of unit cells with its lower left corner at (x0, y0).
  void grid(int n, int m, double x0 = 0, double y0 = 0) {
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i < n; ++i) edge(x0 + i, y0 + j, x0 + i + 1, y0 + j);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j < m; ++j) edge(x0 + i, y0 + j, x0 + i, y0 + j + 1);
  }
  const std::vector<Cell>& run() {
    Recorder::reset();
    PolygonSetGetPolygon(set_, &Recorder::callback);
    return Recorder::cells;
  }

  PolygonSetHandle set_ = nullptr;
};

TEST_F(Loops, NetworksWithoutClosedLoopsReportNothing) {
  EXPECT_TRUE(run().empty());  // empty set
  edge(0, 0, 1, 0);
  EXPECT_TRUE(run().empty());  // one segment
  edge(1, 0, 2, 1);
  edge(1, 0, 2, -1);
  edge(2, 1, 3, 1);
  EXPECT_TRUE(run().empty());  // a tree
  EXPECT_TRUE(Recorder::events.empty());
}

TEST_F(Loops, TriangleStartsAtItsFirstVertexAndEndsWithEventZero) {
  edge(5, 5, 7, 5, 11, 12);
  edge(7, 5, 6, 8, 13, 14);
  edge(6, 8, 5, 5, 15, 16);
  const auto& cells = run();
  ASSERT_EQ(cells.size(), 1u);
  ASSERT_EQ(cells[0].size(), 3u);
  EXPECT_EQ(cells[0][0].x, 5);
  EXPECT_EQ(cells[0][0].y, 5);
  EXPECT_EQ(Recorder::events, (std::vector<int>{1, 1, 1, 0}));
  // Tags come from the endpoint that created each vertex; merged endpoints
  // leave them unchanged.
  std::multiset<int> tags;
  for (const Vertex& v : cells[0]) tags.insert(v.tag);
  EXPECT_EQ(tags, (std::multiset<int>{11, 12, 14}));
}

TEST_F(Loops, SquareWithDiagonalGivesTheTwoTriangles) {
  edge(0, 0, 1, 0);
  edge(1, 0, 1, 1);
  edge(1, 1, 0, 1);
  edge(0, 1, 0, 0);
  EXPECT_EQ(cellSet(run()), (std::set<std::vector<std::pair<double, double>>>{rect(0, 0, 1, 1)}));
  edge(0, 0, 1, 1);
  const auto& cells = run();
  ASSERT_EQ(cells.size(), 2u);
  for (const Cell& c : cells) EXPECT_EQ(c.size(), 3u);
}

TEST_F(Loops, GridReportsEachCellAndNotTheOutline) {
  grid(3, 2);
  const auto& cells = run();
  std::set<std::vector<std::pair<double, double>>> expected;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) expected.insert(rect(i, j, i + 1, j + 1));
  EXPECT_EQ(cells.size(), 6u);
  EXPECT_EQ(cellSet(cells), expected);
}

TEST_F(Loops, ReportingIsRepeatableAndFollowsReverseRecordingOrder) {
  grid(2, 2);
  std::vector<Cell> first = run();
  ASSERT_EQ(first.size(), 4u);
  // Cells are found from their earliest vertex and reported last-found first:
  // the first cell reported holds the latest-created start vertex.
  std::vector<Cell> second = run();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(corners(first[i]), corners(second[i]));
  EXPECT_EQ(corners(first.back()), rect(0, 0, 1, 1));
  // More segments may follow a query: a cell split in two.
  edge(0, 0, 1, 1);
  EXPECT_EQ(run().size(), 5u);
}

TEST_F(Loops, IslandInsideACellAndTheCellAreBothReported) {
  grid(1, 1, 0, 0);
  PolygonSetDelete(set_);
  set_ = PolygonSetCreate();
  // A 10 x 10 square with a unit square floating inside it.
  edge(0, 0, 10, 0);
  edge(10, 0, 10, 10);
  edge(10, 10, 0, 10);
  edge(0, 10, 0, 0);
  edge(4, 4, 5, 4);
  edge(5, 4, 5, 5);
  edge(5, 5, 4, 5);
  edge(4, 5, 4, 4);
  // The outer square is a cell with a hole; the walk drops it because it
  // holds the island's vertices, and it comes back after the walk's loops.
  const auto& cells = run();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(corners(cells[0]), rect(4, 4, 5, 5));
  EXPECT_EQ(corners(cells[1]), rect(0, 0, 10, 10));
  EXPECT_EQ(cells[1][0].x, 0);  // from its earliest vertex
  EXPECT_EQ(cells[1][0].y, 0);
  // An island touching the cell at a corner, and one tied to it by a bridge.
  edge(0, 0, 2, 1);
  edge(2, 1, 1, 2);
  edge(1, 2, 0, 0);
  edge(10, 10, 8, 8);
  edge(8, 8, 7, 8);
  edge(7, 8, 8, 7);
  edge(8, 7, 8, 8);
  EXPECT_EQ(run().size(), 4u);
}

TEST_F(Loops, DanglingSegments) {
  grid(2, 1);
  edge(2, 0, 3, -1);  // spur outside, from a corner
  edge(3, -1, 4, -1);
  const auto& outside = run();
  EXPECT_EQ(cellSet(outside), (std::set<std::vector<std::pair<double, double>>>{
                                  rect(0, 0, 1, 1), rect(1, 0, 2, 1)}));
  // A spur at a cell's start vertex lies outside the walk round the cell and
  // changes nothing.
  edge(0.5, 0.5, 0, 0);
  EXPECT_EQ(cellSet(run()), cellSet(outside));
  // A spur from any other corner of a cell ends the walk round that cell at
  // its free end; the cell is still reported, after the walk's loops.
  PolygonSetDelete(set_);
  set_ = PolygonSetCreate();
  grid(2, 1);
  edge(0.5, 0.5, 1, 1);
  const auto& cells = run();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(corners(cells[0]), rect(1, 0, 2, 1));
  EXPECT_EQ(corners(cells[1]), rect(0, 0, 1, 1));
  // A spur on that spur, and one outside the grid: still the same two cells.
  edge(0.5, 0.5, 0.6, 0.2);
  edge(0.6, 0.2, 0.7, 0.3);
  edge(2, 1, 2.5, 1.5);
  EXPECT_EQ(cellSet(run()), cellSet(outside));
}

TEST_F(Loops, EndpointsWithinToleranceMergeAndOthersDoNot) {
  // Triangle whose corners are given with errors below the tolerance.
  edge(0, 0, 1, 0);
  edge(1.0009, -0.0009, 0.5, 1);
  edge(0.5009, 1.0009, 0.0009, 0.0009);
  ASSERT_EQ(run().size(), 1u);
  EXPECT_EQ(run()[0].size(), 3u);

  // The closing endpoint off by 0.001 or more on one axis, z included, stays
  // a vertex of its own: no loop.
  struct Offset {
    double dx, dy, dz;
    bool loop;
  };
  for (const Offset& o : {Offset{0.001, 0, 0, false}, Offset{0, 0.001, 0, false},
                          Offset{0, 0, 0.001, false}, Offset{0, 0, 0.5, false},
                          Offset{0.0009, 0.0009, 0.0009, true}}) {
    PolygonSetDelete(set_);
    set_ = PolygonSetCreate();
    PolygonSetAddEdge(set_, 0, 0, 0, 1, 0, 0, 0, 0);
    PolygonSetAddEdge(set_, 1, 0, 0, 0.5, 1, 0, 0, 0);
    PolygonSetAddEdge(set_, 0.5, 1, 0, o.dx, o.dy, o.dz, 0, 0);
    EXPECT_EQ(run().size(), o.loop ? 1u : 0u) << o.dx << " " << o.dy << " " << o.dz;
  }
}

TEST_F(Loops, DuplicateAndReversedSegmentsAddNoSecondNeighbour) {
  edge(0, 0, 1, 0);
  edge(1, 0, 0, 0);
  edge(0, 0, 1, 0);
  edge(1, 0, 0.5, 1);
  edge(0.5, 1, 0, 0);
  const auto& verts = reinterpret_cast<zanthor::PolygonSet*>(set_)->vertices();
  ASSERT_EQ(verts.size(), 3u);
  for (const auto& v : verts) EXPECT_EQ(v->neighbours.size(), 2u);
  EXPECT_EQ(run().size(), 1u);
}

TEST_F(Loops, PointOnTheBoundaryOfAnotherLoopDoesNotRemoveIt) {
  // Two cells side by side: the shared edge's vertices lie on the outline of
  // each, never strictly inside, so both cells stay.
  grid(2, 1);
  edge(1, 1, 1.5, 2);  // a triangle on top sharing the edge (1,1)-(2,1)
  edge(1.5, 2, 2, 1);
  const auto& cells = run();
  EXPECT_EQ(cells.size(), 3u);
}

TEST(LoopSerials, EverySegmentUsesTwoSerialNumbers) {
  zanthor::PolygonSet set;
  int before = zanthor::reserveSerials() + 2;
  set.addSegment(0, 0, 0, 0, 0, 0.0005, 0, 0);  // coincident endpoints: ignored
  set.addSegment(0, 0, 0, 1, 0, 0, 0, 0);
  set.addSegment(1, 0, 0, 0, 1, 0, 0, 0);  // first endpoint merges
  ASSERT_EQ(set.vertices().size(), 3u);
  EXPECT_EQ(set.vertices()[0]->serial, before + 2);
  EXPECT_EQ(set.vertices()[1]->serial, before + 3);
  EXPECT_EQ(set.vertices()[2]->serial, before + 5);
}

TEST(LoopLimits, LoopsOfMoreThan101VerticesAreNotFound) {
  for (int n : {101, 102}) {
    zanthor::PolygonSet set;
    for (int i = 0; i < n; ++i) {
      double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
      set.addSegment(100 * std::cos(a0), 100 * std::sin(a0), 0, 100 * std::cos(a1),
                     100 * std::sin(a1), 0, 0, 0);
    }
    auto loops = set.findLoops();
    if (n == 101) {
      ASSERT_EQ(loops.size(), 1u);
      EXPECT_EQ(loops[0].size(), 101u);
    } else {
      EXPECT_TRUE(loops.empty());
    }
  }
}

// Vertices straight above one another have no direction in the plan; the
// neighbour order and the result must still be defined and repeatable.
TEST(LoopFaults, VerticalNeighboursSortWithoutNaN) {
  zanthor::PolygonVertex c{0, 0, 0, 0, 0, {}};
  zanthor::PolygonVertex above{0, 0, 5, 0, 1, {}};
  EXPECT_EQ(zanthor::polarAngle(c, above), 0);
  zanthor::PolygonVertex nan{std::nan(""), 0, 0, 0, 2, {}};
  EXPECT_EQ(zanthor::polarAngle(c, nan), 0);
  zanthor::PolygonVertex south{0, -1, 0, 0, 3, {}};
  EXPECT_NEAR(zanthor::polarAngle(c, south), zanthor::kFullTurn - M_PI / 2, 1e-12);

  auto build = [](zanthor::PolygonSet& s) {
    // A square of unit cells at z 0 with posts up to z 1 at each corner, the
    // posts joined at the top: every vertex has a neighbour straight above.
    for (double z : {0.0, 1.0}) {
      s.addSegment(0, 0, z, 1, 0, z, 0, 0);
      s.addSegment(1, 0, z, 1, 1, z, 0, 0);
      s.addSegment(1, 1, z, 0, 1, z, 0, 0);
      s.addSegment(0, 1, z, 0, 0, z, 0, 0);
    }
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) s.addSegment(x, y, 0, x, y, 1, 0, 0);
  };
  zanthor::PolygonSet a, b;
  build(a);
  build(b);
  auto la = a.findLoops(), lb = b.findLoops();
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) {
    ASSERT_EQ(la[i].size(), lb[i].size());
    for (size_t k = 0; k < la[i].size(); ++k) {
      EXPECT_EQ(la[i][k].x, lb[i][k].x);
      EXPECT_EQ(la[i][k].z, lb[i][k].z);
    }
  }
  // The floor square is found; every neighbour list is in angle order.
  ASSERT_FALSE(la.empty());
  EXPECT_EQ(la[0].size(), 4u);
  for (const auto& v : la[0]) EXPECT_EQ(v.z, 0);
  for (const auto& v : a.vertices()) {
    double last = -1;
    for (const auto* n : v->neighbours) {
      double angle = zanthor::polarAngle(*v, *n);
      EXPECT_GE(angle, last);
      last = angle;
    }
  }
}

TEST(LoopHandles, NullHandlesAreIgnored) {
  PolygonSetAddEdge(nullptr, 0, 0, 0, 1, 0, 0, 0, 0);
  PolygonSetGetPolygon(nullptr, &Recorder::callback);
  PolygonSetDelete(nullptr);
  PolygonSetHandle set = PolygonSetCreate();
  PolygonSetAddEdge(set, 0, 0, 0, 1, 0, 0, 0, 0);
  PolygonSetAddEdge(set, 1, 0, 0, 0, 1, 0, 0, 0);
  PolygonSetAddEdge(set, 0, 1, 0, 0, 0, 0, 0, 0);
  PolygonSetGetPolygon(set, nullptr);  // loops found, nobody to tell
  PolygonSetDelete(set);
}

}  // namespace
