// Building a standard shape and computing all its section properties and
// closed-form values, as a section statement or a preview does per shape.

#include <benchmark/benchmark.h>

#include "GeAngleIronRegion.h"
#include "GeRollingHShape.h"
#include "SectionProperties.h"

namespace {

void BM_RollingHShapeBuildAndProperties(benchmark::State& state)
{
    for (auto _ : state) {
        GeRollingHShape h(200, 100, 5.5, 8, 8);
        calcSectionProperties(h);
        double torsion = 0;
        h.GetTorsionConstant(torsion);
        benchmark::DoNotOptimize(h.Zpx);
        benchmark::DoNotOptimize(torsion);
    }
}
BENCHMARK(BM_RollingHShapeBuildAndProperties);

void BM_AngleBuildAndProperties(benchmark::State& state)
{
    for (auto _ : state) {
        GeAngleIronRegion angle;
        angle.B = 25;
        angle.b = 16;
        angle.t = 3;
        angle.r1 = 1;
        angle.r = 3.5;
        calcSectionProperties(angle);
        double torsion = 0;
        double shearX = 0;
        double shearY = 0;
        angle.GetTorsionConstant(torsion);
        angle.GetShearAreaX(shearX);
        angle.GetShearAreaY(shearY);
        benchmark::DoNotOptimize(angle.Zpy);
        benchmark::DoNotOptimize(torsion + shearX + shearY);
    }
}
BENCHMARK(BM_AngleBuildAndProperties);

}  // namespace
