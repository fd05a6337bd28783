// CreateSection of shipped templates and loading the standard section library.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "SectionFunctions.h"
#include "SectionInternal.h"
#include "SectionManager.h"

namespace {

// Times drawing a section from a shipped template and loading the standard library. Each template
// case loads the library from the source tree's data folder, looks up the template by type and the
// record by designation once, then times only CreateSection and FreeSection. Every case resets the
// library when it ends, so the next one starts empty.
std::filesystem::path dataDir() { return std::filesystem::path(QB_SOURCE_DIR) / "data"; }

void ignore(int, const wchar_t*, const wchar_t*, double, const wchar_t*) {}

void createFromTemplate(benchmark::State& state, const std::wstring& type,
                        const std::wstring& designation)
{
    section_library::reset();
    section_library::loadFrom(dataDir());
    XmlNode tmpl = section_manager::sectionTemplates.at(type);
    XmlNode element;
    // If several records share the designation, the last one wins; if none matches, element stays
    // a default XmlNode.
    for (const section& record : section_manager::gbSections.at(type))
        if (record.detailType == designation) element = record.toXml();
    for (auto _ : state) {
        // ignore discards every callback, so reporting adds nothing to the timing.
        SectionDrawing* drawing = CreateSection(tmpl, element, ignore);
        benchmark::DoNotOptimize(drawing);
        FreeSection(drawing);
    }
    section_library::reset();
}

void BM_CreateSectionRolledH(benchmark::State& state)
{
    createFromTemplate(state, L"热轧H型钢", L"HW200x200");
}
BENCHMARK(BM_CreateSectionRolledH)->Unit(benchmark::kMicrosecond);

void BM_CreateSectionAngle(benchmark::State& state)
{
    createFromTemplate(state, L"角钢", L"L50x5");
}
BENCHMARK(BM_CreateSectionAngle)->Unit(benchmark::kMicrosecond);

// The whole standard library, read as section_manager::init reads it.
void BM_LoadStandardLibrary(benchmark::State& state)
{
    for (auto _ : state) {
        // Reset before each load, so every iteration reads into empty tables rather than adding to
        // the previous load's.
        section_library::reset();
        section_library::loadFrom(dataDir());
        benchmark::DoNotOptimize(section_manager::gbSections.size());
    }
    section_library::reset();
}
BENCHMARK(BM_LoadStandardLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
