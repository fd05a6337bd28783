#pragma once
// Development of a triangle mesh drawn as bars into a flat pattern: the mesh
// in the local frame of a picked triangle, and the iterations that bring
// every bar back to its length in the mesh.
#include <functional>
#include <string>
#include <vector>

namespace tessary {

struct MeshPoint {
    double x = 0, y = 0, z = 0;
};

// A bar between two nodes (indices into the node list).
struct bar {
    int first = 0;
    int second = 0;
};

// The bar list of a structure model.
class StructInfo {
public:
    virtual ~StructInfo() = default;
    std::vector<bar> bars;
};

// A mesh in the frame of a triangle P1, P2, P3 (world points): origin P1,
// e1 along P1P2, n the triangle's normal, e2 = n x e1.
class MeshStruct : public StructInfo {
public:
    MeshStruct(const MeshPoint& p1, const MeshPoint& p2, const MeshPoint& p3);

    MeshPoint toLocal(const MeshPoint& world) const;
    MeshPoint toWorld(const MeshPoint& local) const;
    // The rotated part of toWorld (no origin added).
    MeshPoint meshLocalToWorld(const MeshPoint& local) const;

    // The first node within 1e-8 on every local coordinate, or -1.
    int findNode(const MeshPoint& local) const;
    // Adds a bar between two world points, reusing nodes found by findNode.
    void addMeshLine(const MeshPoint& start, const MeshPoint& end);

    MeshPoint origin, e1, e2, n;
    MeshPoint p1Local, p2Local;
    std::vector<MeshPoint> nodes;
};

// The report of one iteration.
struct DevelopmentStep {
    int subIterations = 0;
    double restTotal = 0;
    double currentTotal = 0;
    double largestDifference = 0;
    double largestPercent = 0;
};

enum class DevelopmentStatus {
    Done,
    NotPositive,   // the stiffness matrix lost positive definiteness
    OutOfMemory,
};

struct DevelopmentOutcome {
    DevelopmentStatus status = DevelopmentStatus::Done;
    int iteration = 0;        // the iteration that stopped (from 1)
    int zeroLengthBars = 0;   // bars of no length in the mesh, left out
    int isolatedNodes = 0;    // nodes no usable bar holds, left where projected
    double largestPercent = 0;  // the last iteration's largest bar difference, %
    int foldedEdges = 0;      // see foldedEdges
    int pointBars = 0;        // with NotPositive: bars of (nearly) no length in the plane
};

// The bars that take part: both indices inside the node list and a rest
// length above zero. A bar given twice (the same line selected twice) takes
// part twice, with twice its stiffness and force.
std::vector<bar> usableBars(const std::vector<bar>& bars, const std::vector<MeshPoint>& nodes);

// The inner edges of the mesh (two triangles of bars on them) whose two
// triangles lie on the same side of the edge in the plane at `positions`:
// the pattern is folded there, one triangle mirrored over the other. Zero
// for a true development.
int foldedEdges(const std::vector<bar>& bars, const std::vector<MeshPoint>& positions);

// Develops the nodes (local coordinates, z ignored) into the plane z = 0:
// positions start as the nodes projected onto the plane and are moved
// `iterations` times towards the state where every usable bar has its
// length in the mesh, the nodes fixedA and fixedB held in place. `report` is
// called after each iteration (1-based). The matrix is assembled sparse.
DevelopmentOutcome developPositions(const std::vector<MeshPoint>& nodes, const std::vector<bar>& bars,
                                    int fixedA, int fixedB, int iterations, std::vector<MeshPoint>& positions,
                                    const std::function<void(int, const DevelopmentStep&)>& report = {});

}  // namespace tessary
