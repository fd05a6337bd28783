// The mesh in the frame of a picked triangle and its development: sparse
// stiffness assembly, conjugate gradients preconditioned by the sparse Cholesky factor.
#include "MeshDevelopment.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <utility>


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
    n = normalized(cross(d2, minus(p3, p1)));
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
    std::set<std::pair<int, int>> seen;
    const int count = static_cast<int>(nodes.size());
    for (const bar& b : bars) {
        if (b.first < 0 || b.second < 0 || b.first >= count || b.second >= count) continue;
        if (!(barLength(nodes, b, true) > 0)) continue;
        if (!seen.insert({std::min(b.first, b.second), std::max(b.first, b.second)}).second) continue;
        kept.push_back(b);
    }
    return kept;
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

        // A node without a bar leaves its two columns empty: nothing holds it.
        std::vector<char> held(static_cast<std::size_t>(nodeCount), 0);
        for (const bar& b : bars) held[static_cast<std::size_t>(b.first)] = held[static_cast<std::size_t>(b.second)] = 1;
        for (int i = 0; i < nodeCount; ++i)
            if (!held[static_cast<std::size_t>(i)]) {
                outcome.status = DevelopmentStatus::EmptyColumn;
                outcome.badNode = i;
                return outcome;
            }

        std::vector<double> rest(bars.size());
        double restTotal = 0;
        for (std::size_t k = 0; k < bars.size(); ++k) {
            rest[k] = barLength(nodes, bars[k], true);
            restTotal += rest[k];
        }

        std::vector<Eigen::Triplet<double, int>> entries;
        entries.reserve(bars.size() * 16 + 4);
        SparseMatrix K(H, H);
        Vector F(H), X(H);
        for (int iteration = 1; iteration <= iterations; ++iteration) {
            outcome.iteration = iteration;
            entries.clear();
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
                const int u[4] = {2 * b.first, 2 * b.first + 1, 2 * b.second, 2 * b.second + 1};
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) entries.emplace_back(u[i], u[j], c[i] * c[j] / L);
                const double s = rest[k] / L - 1;
                F[u[0]] -= s * cx;
                F[u[1]] -= s * cy;
                F[u[2]] += s * cx;
                F[u[3]] += s * cy;
            }
            K.setFromTriplets(entries.begin(), entries.end());
            double kmax = 0;
            for (int j = 0; j < K.outerSize(); ++j)
                for (SparseMatrix::InnerIterator it(K, j); it; ++it) kmax = std::max(kmax, std::fabs(it.value()));
            for (int f : {fixedA, fixedB})
                for (int u : {2 * f, 2 * f + 1}) K.coeffRef(u, u) += kmax * kPinFactor;
            K.makeCompressed();

            Preconditioner M;
            M.compute(K);
            if (M.info() != Eigen::Success) {
                outcome.status = DevelopmentStatus::NotPositive;
                return outcome;
            }
            int limit = 500;
            double tolerance = 1e-6;
            const auto result = solvePcg(F, K, X, M, limit, tolerance);
            if (result == PcgResult::NotPositive) {
                outcome.status = DevelopmentStatus::NotPositive;
                return outcome;
            }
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
            if (report) report(iteration, step);
        }
    } catch (const std::bad_alloc&) {
        outcome.status = DevelopmentStatus::OutOfMemory;
    }
    return outcome;
}

}  // namespace tessary
