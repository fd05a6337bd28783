// Development of triangle meshes over a half cylinder, quads each split into
// two triangles: 10 000 triangles (100 x 50 quads; goal: one second for five
// iterations) and 100 000 triangles (500 x 100 quads; goal: four seconds for
// five iterations).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "MeshDevelopment.h"

namespace {

struct Mesh {
    std::vector<tessary::MeshPoint> nodes;
    std::vector<tessary::bar> bars;
};

// columns x rows quads over a half cylinder of radius 1000 and height 2000.
Mesh halfCylinder(int columns, int rows) {
    Mesh m;
    const double pi = 3.14159265358979323846;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const double t = pi * 0.9 * c / columns;
            m.nodes.push_back({1000 * std::cos(t), 1000 * std::sin(t), 2000.0 * r / rows});
        }
    auto node = [&](int r, int c) { return r * (columns + 1) + c; };
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            if (c < columns) m.bars.push_back({node(r, c), node(r, c + 1)});
            if (r < rows) m.bars.push_back({node(r, c), node(r + 1, c)});
            if (r < rows && c < columns) m.bars.push_back({node(r, c + 1), node(r + 1, c)});
        }
    return m;
}

// The mesh in the frame of its middle facet, as the command builds it.
tessary::MeshStruct frame(const Mesh& m, int columns) {
    const int mid = columns / 2;
    tessary::MeshStruct mesh(m.nodes[mid], m.nodes[mid + columns + 1], m.nodes[mid + 1]);
    mesh.nodes.reserve(m.nodes.size());
    for (const auto& p : m.nodes) mesh.nodes.push_back(mesh.toLocal(p));
    mesh.bars = m.bars;
    return mesh;
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// columns x rows quads, five iterations.
void developHalfCylinder(benchmark::State& state, int columns, int rows) {
    const Mesh m = halfCylinder(columns, rows);
    const tessary::MeshStruct mesh = frame(m, columns);
    const int a = columns / 2, b = a + columns + 1;
    std::vector<tessary::MeshPoint> positions;
    const long before = peakResidentKiB();
    double width = 0;
    int subIterations = 0;
    for (auto _ : state) {
        const auto outcome = tessary::developPositions(mesh.nodes, mesh.bars, a, b, 5, positions,
                                                       [&](int, const tessary::DevelopmentStep& s) { subIterations += s.subIterations; });
        if (outcome.status != tessary::DevelopmentStatus::Done) state.SkipWithError("development failed");
        width = std::hypot(positions[columns].x - positions[0].x, positions[columns].y - positions[0].y);
        benchmark::DoNotOptimize(positions.data());
    }
    const double expected = columns * 2 * 1000 * std::sin(3.14159265358979323846 * 0.9 / columns / 2);
    state.counters["pcg_steps"] = subIterations;
    state.counters["triangles"] = 2.0 * columns * rows;
    state.counters["nodes"] = static_cast<double>(mesh.nodes.size());
    state.counters["width_error"] = std::fabs(width - expected);
    state.counters["peak_rss_MiB"] = peakResidentKiB() / 1024.0;
    state.counters["rss_growth_MiB"] = (peakResidentKiB() - before) / 1024.0;
}

void BM_DevelopTenThousandTriangles(benchmark::State& state) { developHalfCylinder(state, 100, 50); }
BENCHMARK(BM_DevelopTenThousandTriangles)->Unit(benchmark::kMillisecond);

void BM_DevelopHundredThousandTriangles(benchmark::State& state) { developHalfCylinder(state, 500, 100); }
BENCHMARK(BM_DevelopHundredThousandTriangles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
