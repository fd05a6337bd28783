// Running a shipped template and calculating every property of its section
// (the work of one preview update in the section dialog).
#include <benchmark/benchmark.h>

#include <string>

#include "SectionProperties.h"
#include "TemplateInterpreter.h"
#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"

namespace {

XmlNode loadTemplate(const char* file) {
  XmlNode node;
  const std::string path = std::string(QB_SOURCE_DIR) + "/data/Templates/V2/" + file;
  node.ReadFile(std::wstring(path.begin(), path.end()));
  return node;
}

void calculate(benchmark::State& state, const char* file) {
  const XmlNode templ = loadTemplate(file);
  std::vector<std::pair<std::wstring, double>> values;
  // Each template input's default value is gathered once, outside the timed loop, so only the run
  // and the calculation are timed.
  for (const TemplateInput& in : templateInputs(templ)) values.emplace_back(in.name, in.defaultValue);
  for (auto _ : state) {
    // A new context and output on each iteration, so every timed run starts empty rather than
    // adding to the last run's entities.
    xExpression context;
    entityOutput output(context);
    runTemplate(templ, values, context, output);
    quorbel::SectionProperties p;
    p.curves = entitiesToCurves(output.container(), 0, 0, 0);
    // DoNotOptimize keeps the properties' result alive, so the compiler cannot drop the
    // calculation as unused.
    benchmark::DoNotOptimize(p.calculate());
  }
}

void BM_IBeam(benchmark::State& state) { calculate(state, "IBeam.xml"); }
void BM_Angle(benchmark::State& state) { calculate(state, "Angle.xml"); }
void BM_Pipe(benchmark::State& state) { calculate(state, "Pipe.xml"); }

}  // namespace

// Reported in milliseconds.
BENCHMARK(BM_IBeam)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Angle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipe)->Unit(benchmark::kMillisecond);
