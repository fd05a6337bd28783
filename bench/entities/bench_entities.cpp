// Interpreting modules into an entity container, the way the script-drawing
// plug-in draws them: every module of the shipped Modules folder (loose module
// files and the modules of its archives) and the benchmark's own modules.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <minizip/unzip.h>
#ifdef QB_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "../PeakMemory.h"
#include "EntityContainer.h"
#include "Morvask.h"
#include "ScriptDeclarations.h"
#include "ScriptValues.h"
#include "entityOutput.h"
#include "os/codepage.h"

#if __has_include("SectionManager.h")
#include "SectionManager.h"
#define BENCH_WITH_SECTIONS 1
#else
#define BENCH_WITH_SECTIONS 0
#endif

namespace fs = std::filesystem;

namespace {

struct ModuleRun {
    XmlNode module;
    const XmlNode* settings;
};

XmlNode& drawingSettings() {
    static XmlNode settings;
    return settings;
}

// The plug-in's value of a points input: an array of the points of its
// default, written as (x,y),(x,y),...
xVariant* pointList(XmlNode& declaration) {
    auto* list = new xArray(declaration.GetProperty(L"name"));
    const std::wstring& text = declaration.GetProperty(L"defaultValue");
    for (std::size_t open = text.find(L'('); open != std::wstring::npos; open = text.find(L'(', open + 1)) {
        const std::size_t close = text.find(L')', open);
        if (close == std::wstring::npos) break;
        std::vector<std::wstring> pieces;
        split_vector(pieces, text.substr(open + 1, close - open - 1), L',', true);
        const double x = pieces.size() > 0 ? lexical_cast<double>(pieces[0], 0.0) : 0;
        const double y = pieces.size() > 1 ? lexical_cast<double>(pieces[1], 0.0) : 0;
        list->items.emplace_back(new xPoint(std::wstring(), x, y, 0));
    }
    return list;
}

// One drawing: inputs with their defaults, the drawing variables, every
// statement of Output until a terminate; then the interpreter is destroyed
// with its container.
void interpretModule(benchmark::State& state, const std::shared_ptr<ModuleRun>& run) {
    const XmlNode* input = nullptr;
    const XmlNode* output = nullptr;
    for (const XmlNode& child : run->module.children) {
        if (child.name == L"Input") input = &child;
        if (child.name == L"Output") output = &child;
    }
    if (!output) {
        state.SkipWithError("module without Output");
        return;
    }
    XmlNode settings = *run->settings;
    XmlNode statements = *output;
    std::vector<XmlNode> declarations = input ? input->children : std::vector<XmlNode>();
    std::int64_t entities = 0;
    for (auto _ : state) {
        xExpression expression;
        for (XmlNode& declaration : declarations) {
            xVariant* value = declaration.name == L"points" ? pointList(declaration)
                                                            : ProcessXmlInput(declaration);
            // The plug-in selects a choice's default text.
            if (value && value->IsKindOf("ListString"))
                static_cast<ListString*>(value)->SetSelectString(declaration.GetProperty(L"defaultValue"));
            expression.AddVariant(value);
        }
        expression.AddVariant(new xInt(L"drawingMode", 0));
        expression.AddVariant(new xReal(L"M_PI", 3.14159265358979323846));
        expression.AddVariant(new xReal(L"drawingScale", 100));
        expression.AddVariant(new xReal(L"blockScale", 1));
        entityOutput interpreter(expression, settings, nullptr);
        for (XmlNode& statement : statements.children)
            if (interpreter.Parse(statement) == prTerminate) break;
        entities = interpreter.container->size();
        benchmark::DoNotOptimize(interpreter.container->maxX);
    }
    state.counters["entities"] = static_cast<double>(entities);
}

std::vector<fs::path> filesIn(const fs::path& folder, const char* extension) {
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return files;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The module files inside a ZIP archive, as text.
std::vector<std::pair<std::string, std::wstring>> zipEntries(const fs::path& zip) {
    std::vector<std::pair<std::string, std::wstring>> entries;
    unzFile archive = unzOpen64(zip.c_str());
    if (!archive) return entries;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[512] = {};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (info.uncompressed_size == 0 || unzOpenCurrentFile(archive) != UNZ_OK) continue;
        std::string text(static_cast<std::size_t>(info.uncompressed_size), '\0');
        const int got = unzReadCurrentFile(archive, text.data(), static_cast<unsigned>(text.size()));
        unzCloseCurrentFile(archive);
        if (got > 0) entries.emplace_back(name, os::from_utf8(text.substr(0, static_cast<std::size_t>(got))));
    }
    unzClose(archive);
    return entries;
}

void registerModules(const std::string& label, const XmlNode& root) {
    for (const XmlNode& module : root.children) {
        const std::wstring& name = module.GetProperty(L"Name");
        if (module.name != L"Module" || name.empty()) continue;
        auto run = std::make_shared<ModuleRun>(ModuleRun{module, &drawingSettings()});
        benchmark::RegisterBenchmark(("Interpret/" + label + "/" + os::to_utf8(name)).c_str(),
                                     [run](benchmark::State& state) { interpretModule(state, run); });
    }
}

fs::path& scratchFolder() {
    static fs::path folder;
    return folder;
}

void removeScratch() {
    std::error_code ignored;
    fs::remove_all(scratchFolder(), ignored);
}

// A Modules folder as the plug-in leaves it after start-up: the loose module
// files, and a module archive (*.qbb, bytes at even offsets complemented) for
// every ZIP.
int registerAll() {
    drawingSettings().ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml");
#if BENCH_WITH_SECTIONS
    section_manager::init();
#endif
    const fs::path shipped = fs::path(QB_SOURCE_DIR) / "data" / "Modules";
    scratchFolder() = fs::temp_directory_path() / ("bench_entities_" + std::to_string(getpid()));
    fs::create_directories(scratchFolder() / "Modules");
    std::atexit(removeScratch);
    for (const fs::path& file : filesIn(shipped, ".xml"))
        fs::copy_file(file, scratchFolder() / "Modules" / file.filename(), fs::copy_options::overwrite_existing);
    for (const fs::path& zip : filesIn(shipped, ".zip")) {
        std::string bytes = readBytes(zip);
        for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
        fs::path archive = scratchFolder() / "Modules" / zip.filename();
        archive.replace_extension(".qbb");
        std::ofstream(archive, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    interpreter::setLibraryFolder(scratchFolder());
    entityOutput::ClearRefModuleInfo();

    for (const fs::path& folder : {shipped, fs::path(QB_BENCH_DATA) / "Modules"}) {
        for (const fs::path& file : filesIn(folder, ".xml")) {
            XmlNode root;
            if (root.ReadFile(os::from_utf8(file.string()))) registerModules(file.filename().string(), root);
        }
    }
    for (const fs::path& zip : filesIn(shipped, ".zip")) {
        for (const auto& [name, text] : zipEntries(zip)) {
            XmlNode root;
            if (root.ReadMemory(text)) registerModules(zip.filename().string() + "/" + os::to_utf8(os::from_gbk(name)), root);
        }
    }
    return 0;
}

const int g_registered = registerAll();

// A toolbox function in a text evaluated again and again, beside muparser
// (when built with it) evaluating the same text parsed once.
void BM_EvalToolboxMax(benchmark::State& state) {
    xExpression expression;
    expression.AddVariant(new xReal(L"a", 3.5));
    expression.AddVariant(new xReal(L"b", 7.25));
    const std::wstring text = L"max(a,b)";
    for (auto _ : state) {
        xVariantPointer value = expression.Eval(text);
        benchmark::DoNotOptimize(value.get());
    }
}
BENCHMARK(BM_EvalToolboxMax);

void BM_EvalDoubleToolboxMax(benchmark::State& state) {
    xExpression expression;
    expression.AddVariant(new xReal(L"a", 3.5));
    expression.AddVariant(new xReal(L"b", 7.25));
    const std::wstring text = L"max(a,b)";
    for (auto _ : state) {
        double value = expression.EvalDouble(text);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_EvalDoubleToolboxMax);

// Modules that would fill the memory within the statement budget: a text
// doubled in an endless loop, and a list of copies of the longest text grown
// for ever. Each run stops at a bound on values (ValueLimits.h) with a
// message; the goal is a run that ends within seconds, the process staying
// under 500 MB. Counters: the peak resident size of the process (MB) and the
// bound on all values together (MB).
void hungryModule(benchmark::State& state, const std::wstring& statements) {
    XmlNode output;
    if (!output.ReadMemory(L"<Output>" + statements + L"</Output>")) {
        state.SkipWithError("bad module");
        return;
    }
    bool stopped = true;
    for (auto _ : state) {
        xExpression expression;
        expression.AddVariant(new xReal(L"drawingScale", 1));
        entityOutput run(expression, drawingSettings(), nullptr);
        for (XmlNode& statement : output.children)
            if (run.Parse(statement) == prTerminate) break;
        stopped = stopped && run.container->messages.size() == 1 &&
                  run.container->messages.front() == interpreter::kMemoryMessage;
        entityOutput::TakeStatementFailures();
    }
    if (!stopped) state.SkipWithError("the run did not stop at a bound on values");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["value_bound_MB"] = static_cast<double>(value_limits::maxValueBytes() >> 20);
}

void BM_TextDoubledForEver(benchmark::State& state) {
    hungryModule(state, L"<string name=\"s\" value=\"'ab'\"/>"
                        L"<while condition=\"1\"><while condition=\"1\"><string name=\"s\" value=\"s + s\"/></while></while>");
}
BENCHMARK(BM_TextDoubledForEver)->Unit(benchmark::kMillisecond);

void BM_CopiesOfTheLongestTextForEver(benchmark::State& state) {
    hungryModule(state, L"<string name=\"s\" value=\"'ab'\"/><int name=\"i\" value=\"0\"/>"
                        L"<while condition=\"i &lt; 19\"><string name=\"s\" value=\"s + s\"/><int name=\"i\" value=\"i + 1\"/></while>"
                        L"<array name=\"a\"/><while condition=\"1\"><while condition=\"1\"><void expression=\"a.add(s)\"/></while></while>");
}
BENCHMARK(BM_CopiesOfTheLongestTextForEver)->Unit(benchmark::kMillisecond);

// A material table of a number of rows (1000 a pass of an inner loop) under
// the run's entity ceiling of 10^6: 16k rows (some 144k entities) are drawn,
// 160k rows (1.44 million) and a million rows are refused before any entity of
// the table is made. Counters: the peak memory the run takes (MB, measured in
// a forked child), the entities drawn, and the rows. Goal: a refused table
// costs its rows, not its entities (it took 2.9 GB at a million rows).
void BM_TableOverTheCeiling(benchmark::State& state) {
    const long long rows = state.range(0);
    XmlNode output;
    if (!output.ReadMemory(
            L"<Output><matTable name=\"T\" insertPoint=\"Point(0,0)\"/><matMember name=\"'GZ-1'\"/>"
            L"<int name=\"i\" value=\"0\"/><while condition=\"i &lt; " + std::to_wstring(rows / 1000) + L"\">"
            L"<int name=\"j\" value=\"0\"/><while condition=\"j &lt; 1000\"><int name=\"j\" value=\"j + 1\"/>"
            L"<matPart name=\"'P'\" spec=\"'-10x200'\" length=\"1000\" quantity=\"1\" weight=\"15.7\" material=\"'Q235'\"/>"
            L"</while><int name=\"i\" value=\"i + 1\"/></while><endMatMember/><endMatTable/></Output>")) {
        state.SkipWithError("bad module");
        return;
    }
    double peak = 0;
    long long drawn = -1;
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) break;
        const auto grown = qb_bench::peakGrowthMB([&] {
            xExpression expression;
            expression.AddVariant(new xReal(L"drawingScale", 1));
            entityOutput run(expression, drawingSettings(), nullptr);
            for (XmlNode& statement : output.children)
                if (run.Parse(statement) == prTerminate) break;
            const long long size = run.container->size();
            const bool sent = write(pipeEnds[1], &size, sizeof size) == static_cast<ssize_t>(sizeof size);
            entityOutput::TakeStatementFailures();
            return sent;
        });
        close(pipeEnds[1]);
        if (!grown || read(pipeEnds[0], &drawn, sizeof drawn) != static_cast<ssize_t>(sizeof drawn)) {
            close(pipeEnds[0]);
            state.SkipWithError("the run failed");
            return;
        }
        close(pipeEnds[0]);
        peak = *grown;
    }
    state.counters["peak_MB"] = peak;
    state.counters["entities"] = static_cast<double>(drawn);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_TableOverTheCeiling)->Arg(16000)->Arg(160000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef QB_HAVE_MUPARSER
void BM_MuparserMax(benchmark::State& state) {
    double a = 3.5;
    double b = 7.25;
    try {
        mu::Parser parser;
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.SetExpr("max(a,b)");
        benchmark::DoNotOptimize(parser.Eval());  // the first Eval compiles the text
        for (auto _ : state) {
            double value = parser.Eval();
            benchmark::DoNotOptimize(value);
        }
    } catch (const mu::Parser::exception_type& e) {
        state.SkipWithError(e.GetMsg().c_str());
    }
}
BENCHMARK(BM_MuparserMax);
#endif

}  // namespace
