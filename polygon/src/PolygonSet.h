#pragma once
// The segment network behind a PolygonSetHandle and its loop finder.
#include <cstdint>
#include <memory>
#include <vector>

namespace zanthor {

// Endpoints closer than this on every axis are one vertex.
constexpr double kMergeTolerance = 0.001;
// Full turn used by the polar angle (kept as the library has always used it).
constexpr double kFullTurn = 6.283185307178386;
// A walk round a face is abandoned after this many steps.
constexpr int kMaxSteps = 100;

struct PolygonVertex {
  double x = 0, y = 0, z = 0;
  int tag = 0;
  int serial = 0;
  std::vector<PolygonVertex*> neighbours;
  int index = 0;  // position in the set's creation order
};

// A copy of a vertex as reported in a loop.
struct LoopVertex {
  double x, y, z;
  int tag;
  int serial;
};
using Loop = std::vector<LoopVertex>;

// Polar angle of `n` around `c` in [0, kFullTurn); z plays no part. A
// neighbour straight above or below `c` (same x and y) has no direction in the
// plan and gets angle 0, as does any input that yields no number (NaN), so the
// neighbour order stays well defined.
double polarAngle(const PolygonVertex& c, const PolygonVertex& n);

// Reserves two consecutive serial numbers and returns the lower one.
int reserveSerials();

class PolygonSet {
 public:
  void addSegment(double x1, double y1, double z1, double x2, double y2, double z2, int tag1,
                  int tag2);
  // Sorts the neighbours and returns every bounded face of the network (up to
  // kMaxSteps + 1 vertices) in the order they are reported: first the minimal
  // loops the walk from each vertex finds, in their order, then the faces
  // that walk misses (behind dangling segments, round islands, after a
  // finished vertex), in the order of their earliest vertex.
  std::vector<Loop> findLoops();

  const std::vector<std::unique_ptr<PolygonVertex>>& vertices() const { return vertices_; }

 private:
  // Grid cell of the vertex lookup: a cube of kCellSize on each side.
  struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  // One cell in use: its vertices form a list in creation order through
  // nextInCell_, from head to tail.
  struct CellSlot {
    CellKey key;
    int head = -1;  // -1: slot free
    int tail = -1;
  };

  PolygonVertex* vertexAt(double x, double y, double z, int tag, int serial);
  PolygonVertex* findCoincident(double x, double y, double z) const;
  const CellSlot* findCell(const CellKey& key) const;
  void indexVertex(int index, const CellKey& key);
  void sortNeighbours();
  std::vector<Loop> traceLoops() const;
  // Rings of vertices, stored one after the other.
  struct Rings {
    std::vector<const PolygonVertex*> vertices;
    std::vector<std::size_t> starts;  // per ring: where the next ring begins
    void add(const std::vector<const PolygonVertex*>& ring);
    std::size_t count() const { return starts.size(); }
    std::size_t begin(std::size_t r) const { return r == 0 ? 0 : starts[r - 1]; }
    std::size_t size(std::size_t r) const { return starts[r] - begin(r); }
  };
  // Rings round the faces of the network: `bounded` those round a bounded
  // face (clockwise), `outlines` those round a connected part or an island
  // from outside (counterclockwise).
  // `ringOfHalfEdge` gives, for each side of each segment (half-edge
  // firstHalfEdge[v] + k runs from vertex v to its k-th neighbour), the ring
  // that runs along it: the index of a bounded ring, outlineRing(index) of an
  // outline ring, or kNoRing.
  struct Faces {
    Rings bounded;
    Rings outlines;
    std::vector<std::size_t> firstHalfEdge;
    std::vector<std::ptrdiff_t> ringOfHalfEdge;
    static constexpr std::ptrdiff_t kNoRing = -1;
    static std::ptrdiff_t outlineRing(std::size_t index) { return -2 - static_cast<std::ptrdiff_t>(index); }
    static std::size_t outlineIndex(std::ptrdiff_t ring) { return static_cast<std::size_t>(-2 - ring); }
  };
  Faces traceFaces() const;

  std::vector<std::unique_ptr<PolygonVertex>> vertices_;  // in creation order
  // Vertices with every coordinate within kGridLimit, by grid cell (an open
  // addressing table of a power-of-two size, at most half full); the others
  // that are finite (far out) are listed apart.
  std::vector<CellSlot> cells_;
  std::size_t cellsUsed_ = 0;
  std::vector<int> nextInCell_;  // per vertex: the next vertex of its cell, or -1
  std::vector<int> unindexed_;
};

// Removes every loop that holds all vertices of another loop or that has a
// vertex of another loop strictly inside it; returns the rest in reporting
// order (the reverse of `loops`' order).
std::vector<Loop> keepMinimalLoops(std::vector<Loop> loops);

}  // namespace zanthor
