// The mesh in the frame of a picked triangle and its development: sparse
// stiffness assembly on a pattern fixed once, conjugate gradients
// preconditioned by the matrix's Cholesky factor (pattern analysed once,
// factorised numerically in every iteration), and the fold check.
#include "MeshDevelopment.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>


namespace tessary {

namespace {

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Vector = Eigen::VectorXd;
// The preconditioner is the sparse Cholesky factor of the matrix itself
// (fill-reducing order): on the ill-conditioned systems of a projected mesh
// an incomplete factor leaves the solve at its step limit, the complete one
// converges in a step or two and reports a pivot that is not positive.
using Preconditioner = Eigen::SimplicialLLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

constexpr double kNodeTolerance = 1e-8;
// The pin of a fixed node: the largest entry times 1e15 taken as a float.
constexpr double kPinFactor = 999999986991104.0;

MeshPoint minus(const MeshPoint& a, const MeshPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const MeshPoint& a, const MeshPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const MeshPoint& a) { return std::sqrt(dot(a, a)); }
MeshPoint cross(const MeshPoint& a, const MeshPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
MeshPoint normalized(const MeshPoint& a) {
    const double l = length(a);
    return l > 0 ? MeshPoint{a.x / l, a.y / l, a.z / l} : a;
}

enum class PcgResult { Converged, NotConverged, NotPositive };

// Preconditioned conjugate gradients from x: `limit` and `tolerance` come back
// as the steps taken and the relative residual reached. A step whose
// curvature p.Ap is not positive stops the solve.
PcgResult solvePcg(const Vector& b, const SparseMatrix& A, Vector& x, const Preconditioner& M, int& limit,
                   double& tolerance) {
    double normb = b.norm();
    Vector r = b - A * x;
    if (normb == 0.0) normb = 1;
    double resid = r.norm() / normb;
    if (resid <= tolerance) {
        tolerance = resid;
        limit = 0;
        return PcgResult::Converged;
    }
    Vector p(b.size()), z(b.size()), q(b.size());
    double rhoPrev = 0;
    for (int i = 1; i <= limit; ++i) {
        z = M.solve(r);
        const double rho = r.dot(z);
        if (i == 1) p = z;
        else p = z + (rho / rhoPrev) * p;
        q = A * p;
        const double curvature = p.dot(q);
        if (!(curvature > 0)) return PcgResult::NotPositive;
        const double alpha = rho / curvature;
        x += alpha * p;
        r -= alpha * q;
        resid = r.norm() / normb;
        if (resid <= tolerance) {
            tolerance = resid;
            limit = i;
            return PcgResult::Converged;
        }
        rhoPrev = rho;
    }
    tolerance = resid;
    return PcgResult::NotConverged;
}

double barLength(const std::vector<MeshPoint>& points, const bar& b, bool withZ) {
    const MeshPoint d = minus(points[static_cast<std::size_t>(b.second)], points[static_cast<std::size_t>(b.first)]);
    return std::sqrt(d.x * d.x + d.y * d.y + (withZ ? d.z * d.z : 0.0));
}

}  // namespace

MeshStruct::MeshStruct(const MeshPoint& p1, const MeshPoint& p2, const MeshPoint& p3) : origin(p1) {
    const MeshPoint d2 = minus(p2, p1);
    e1 = normalized(d2);
    // The cross product of the differences overflows in its length for
    // coordinates beyond about 1e77: both are scaled by one power of two
    // first, which changes no digit of the normal.
    const MeshPoint d3 = minus(p3, p1);
    const double largest = std::max({std::fabs(d2.x), std::fabs(d2.y), std::fabs(d2.z), std::fabs(d3.x),
                                     std::fabs(d3.y), std::fabs(d3.z)});
    const double f = largest > 0 && std::isfinite(largest) ? std::ldexp(1.0, -std::ilogb(largest)) : 1.0;
    n = normalized(cross({d2.x * f, d2.y * f, d2.z * f}, {d3.x * f, d3.y * f, d3.z * f}));
    e2 = normalized(cross(n, e1));
    p1Local = {0, 0, 0};
    p2Local = {length(d2), 0, 0};
    nodes.reserve(15000);
    bars.reserve(50000);
}

MeshPoint MeshStruct::toLocal(const MeshPoint& world) const {
    const MeshPoint d = minus(world, origin);
    return {dot(d, e1), dot(d, e2), dot(d, n)};
}

MeshPoint MeshStruct::meshLocalToWorld(const MeshPoint& p) const {
    return {p.x * e1.x + p.y * e2.x + p.z * n.x, p.x * e1.y + p.y * e2.y + p.z * n.y,
            p.x * e1.z + p.y * e2.z + p.z * n.z};
}

MeshPoint MeshStruct::toWorld(const MeshPoint& local) const {
    const MeshPoint r = meshLocalToWorld(local);
    return {origin.x + r.x, origin.y + r.y, origin.z + r.z};
}

int MeshStruct::findNode(const MeshPoint& p) const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const MeshPoint& q = nodes[i];
        if (std::fabs(q.x - p.x) < kNodeTolerance && std::fabs(q.y - p.y) < kNodeTolerance &&
            std::fabs(q.z - p.z) < kNodeTolerance)
            return static_cast<int>(i);
    }
    return -1;
}

void MeshStruct::addMeshLine(const MeshPoint& start, const MeshPoint& end) {
    int index[2];
    const MeshPoint ends[2] = {toLocal(start), toLocal(end)};
    for (int k = 0; k < 2; ++k) {
        index[k] = findNode(ends[k]);
        if (index[k] < 0) {
            nodes.push_back(ends[k]);
            index[k] = static_cast<int>(nodes.size()) - 1;
        }
    }
    bars.push_back({index[0], index[1]});
}

std::vector<bar> usableBars(const std::vector<bar>& bars, const std::vector<MeshPoint>& nodes) {
    std::vector<bar> kept;
    kept.reserve(bars.size());
    const int count = static_cast<int>(nodes.size());
    for (const bar& b : bars) {
        if (b.first < 0 || b.second < 0 || b.first >= count || b.second >= count) continue;
        if (!(barLength(nodes, b, true) > 0)) continue;
        kept.push_back(b);
    }
    return kept;
}

namespace {

// The stiffness matrix with a pattern fixed before the first iteration: every
// bar's 4 x 4 block and every diagonal, whether or not a bar contributes this
// time round. Each bar knows the 16 places of its block in the value array,
// so an iteration only refills values and the factorisation reuses the
// analysis of the pattern.
struct FixedPatternMatrix {
    SparseMatrix K;
    std::vector<int> blockSlots;  // 16 per bar, row by row of the block
    std::vector<int> diagonalSlots;

    FixedPatternMatrix(int H, const std::vector<bar>& bars) : K(H, H) {
        std::vector<Eigen::Triplet<double, int>> entries;
        entries.reserve(bars.size() * 16 + static_cast<std::size_t>(H));
        for (const bar& b : bars) {
            const int u[4] = {2 * b.first, 2 * b.first + 1, 2 * b.second, 2 * b.second + 1};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) entries.emplace_back(u[i], u[j], 0.0);
        }
        for (int d = 0; d < H; ++d) entries.emplace_back(d, d, 0.0);
        K.setFromTriplets(entries.begin(), entries.end());
        K.makeCompressed();
        blockSlots.reserve(bars.size() * 16);
        for (const bar& b : bars) {
            const int u[4] = {2 * b.first, 2 * b.first + 1, 2 * b.second, 2 * b.second + 1};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) blockSlots.push_back(slot(u[i], u[j]));
        }
        diagonalSlots.resize(static_cast<std::size_t>(H));
        for (int d = 0; d < H; ++d) diagonalSlots[static_cast<std::size_t>(d)] = slot(d, d);
    }

    // Index into the value array of entry (row, column), which the pattern holds.
    int slot(int row, int column) const {
        const int* rows = K.innerIndexPtr();
        const int* begin = rows + K.outerIndexPtr()[column];
        const int* end = rows + K.outerIndexPtr()[column + 1];
        return static_cast<int>(std::lower_bound(begin, end, row) - rows);
    }
};

}  // namespace

int foldedEdges(const std::vector<bar>& bars, const std::vector<MeshPoint>& positions) {
    const int count = static_cast<int>(positions.size());
    std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(count));
    for (const bar& b : bars) {
        if (b.first < 0 || b.second < 0 || b.first >= count || b.second >= count || b.first == b.second) continue;
        neighbours[static_cast<std::size_t>(b.first)].push_back(b.second);
        neighbours[static_cast<std::size_t>(b.second)].push_back(b.first);
    }
    for (auto& n : neighbours) {
        std::sort(n.begin(), n.end());
        n.erase(std::unique(n.begin(), n.end()), n.end());
    }
    auto side = [&](int a, int b, int c) {
        const MeshPoint& pa = positions[static_cast<std::size_t>(a)];
        const MeshPoint& pb = positions[static_cast<std::size_t>(b)];
        const MeshPoint& pc = positions[static_cast<std::size_t>(c)];
        const double ux = pb.x - pa.x, uy = pb.y - pa.y, vx = pc.x - pa.x, vy = pc.y - pa.y;
        const double area = ux * vy - uy * vx;
        // Sliver triangles lie on neither side.
        const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
        return std::fabs(area) > 1e-9 * scale ? (area > 0 ? 1 : -1) : 0;
    };
    int folded = 0;
    std::vector<int> common;
    for (int a = 0; a < count; ++a)
        for (int b : neighbours[static_cast<std::size_t>(a)]) {
            if (b <= a) continue;
            // The triangles on edge (a, b): the nodes joined to both ends.
            common.clear();
            const auto& na = neighbours[static_cast<std::size_t>(a)];
            const auto& nb = neighbours[static_cast<std::size_t>(b)];
            std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
            // An edge inside the mesh has a triangle on each side; in a
            // development the two lie on opposite sides of it.
            if (common.size() != 2) continue;
            if (side(a, b, common[0]) * side(a, b, common[1]) > 0) ++folded;
        }
    return folded;
}

DevelopmentOutcome developPositions(const std::vector<MeshPoint>& nodes, const std::vector<bar>& allBars, int fixedA,
                                    int fixedB, int iterations, std::vector<MeshPoint>& positions,
                                    const std::function<void(int, const DevelopmentStep&)>& report) {
    DevelopmentOutcome outcome;
    try {
        const std::vector<bar> bars = usableBars(allBars, nodes);
        const int nodeCount = static_cast<int>(nodes.size());
        const int H = 2 * nodeCount;
        positions = nodes;
        for (MeshPoint& p : positions) p.z = 0;
        for (const bar& b : allBars)
            if (b.first >= 0 && b.second >= 0 && b.first < nodeCount && b.second < nodeCount &&
                !(barLength(nodes, b, true) > 0))
                ++outcome.zeroLengthBars;

        // A node without a bar has nothing to hold it: it stays where the
        // projection put it (its unknowns pinned) and is counted.
        std::vector<char> held(static_cast<std::size_t>(nodeCount), 0);
        for (const bar& b : bars) held[static_cast<std::size_t>(b.first)] = held[static_cast<std::size_t>(b.second)] = 1;
        for (int i = 0; i < nodeCount; ++i)
            if (!held[static_cast<std::size_t>(i)]) ++outcome.isolatedNodes;

        std::vector<double> rest(bars.size());
        double restTotal = 0;
        for (std::size_t k = 0; k < bars.size(); ++k) {
            rest[k] = barLength(nodes, bars[k], true);
            restTotal += rest[k];
        }

        FixedPatternMatrix matrix(H, bars);
        SparseMatrix& K = matrix.K;
        double* values = K.valuePtr();
        const std::size_t valueCount = static_cast<std::size_t>(K.nonZeros());
        Preconditioner M;
        M.analyzePattern(K);
        Vector F(H), X(H);
        for (int iteration = 1; iteration <= iterations; ++iteration) {
            outcome.iteration = iteration;
            std::fill(values, values + valueCount, 0.0);
            F.setZero();
            X.setZero();
            for (std::size_t k = 0; k < bars.size(); ++k) {
                const bar& b = bars[k];
                const MeshPoint& pa = positions[static_cast<std::size_t>(b.first)];
                const MeshPoint& pb = positions[static_cast<std::size_t>(b.second)];
                const double dx = pb.x - pa.x, dy = pb.y - pa.y;
                const double L = std::sqrt(dx * dx + dy * dy);
                // A bar folded to a point has no direction this time round.
                if (!(L > 0)) continue;
                const double cx = dx / L, cy = dy / L;
                const double c[4] = {-cx, -cy, cx, cy};
                const int* slots = &matrix.blockSlots[k * 16];
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) values[slots[4 * i + j]] += c[i] * c[j] / L;
                const int u[4] = {2 * b.first, 2 * b.first + 1, 2 * b.second, 2 * b.second + 1};
                const double s = rest[k] / L - 1;
                F[u[0]] -= s * cx;
                F[u[1]] -= s * cy;
                F[u[2]] += s * cx;
                F[u[3]] += s * cy;
            }
            double kmax = 0;
            for (std::size_t v = 0; v < valueCount; ++v) kmax = std::max(kmax, std::fabs(values[v]));
            for (int f : {fixedA, fixedB})
                for (int u : {2 * f, 2 * f + 1}) values[matrix.diagonalSlots[static_cast<std::size_t>(u)]] += kmax * kPinFactor;
            // An unknown that no bar reaches this time round (an isolated
            // node, or one whose bars all project to a point) keeps its place.
            for (int d = 0; d < H; ++d) {
                double& diagonal = values[matrix.diagonalSlots[static_cast<std::size_t>(d)]];
                if (diagonal == 0) diagonal = 1;
            }

            // A matrix that is not positive: counted with it are the bars the
            // projection turned (nearly) into points, the usual cause.
            auto notPositive = [&] {
                outcome.status = DevelopmentStatus::NotPositive;
                for (std::size_t k = 0; k < bars.size(); ++k)
                    if (!(barLength(positions, bars[k], false) > 1e-6 * rest[k])) ++outcome.pointBars;
                return outcome;
            };
            M.factorize(K);
            if (M.info() != Eigen::Success) return notPositive();
            int limit = 500;
            double tolerance = 1e-6;
            const auto result = solvePcg(F, K, X, M, limit, tolerance);
            if (result == PcgResult::NotPositive) return notPositive();
            for (int p = 0; p < nodeCount; ++p) {
                positions[static_cast<std::size_t>(p)].x += X[2 * p];
                positions[static_cast<std::size_t>(p)].y += X[2 * p + 1];
            }
            DevelopmentStep step;
            step.subIterations = limit;
            step.restTotal = restTotal;
            for (std::size_t k = 0; k < bars.size(); ++k) {
                const double L = barLength(positions, bars[k], false);
                step.currentTotal += L;
                const double difference = std::fabs(L - rest[k]);
                if (difference > step.largestDifference) {
                    step.largestDifference = difference;
                    step.largestPercent = difference / rest[k] * 100;
                }
            }
            outcome.largestPercent = step.largestPercent;
            if (report) report(iteration, step);
        }
        outcome.foldedEdges = foldedEdges(bars, positions);
    } catch (const std::bad_alloc&) {
        outcome.status = DevelopmentStatus::OutOfMemory;
    }
    return outcome;
}

}  // namespace tessary
