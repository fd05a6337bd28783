// The peak memory of loading each store a user can hand us, as the toolbox
// loads it: the XML tree and the store's own records built from it. Per
// store, a minimal file (the baseline: what every load costs however small
// the file), a large file written like the shipped one, the densest content
// within the XML reader's fixed allowance of 4 MB and the densest content it
// reads at its limit (nine times the file's size beyond the allowance, for
// the tree alone). Each run is a new process (PeakMemory.h). Counters:
// file_MB; peak_MB, the growth of the peak resident set during the load;
// baseline_MB; peak_per_file, (peak_MB - baseline_MB) / file_MB.
// Goal: every readable case within ten times its file beyond the baseline
// (and the reader's allowance, which only small files fill).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../PeakMemory.h"
#include "../XmlFiles.h"
#include "ScaleSettings.h"
#include "SectionInternal.h"
#include "SectionLibraries.h"
#include "VantrelStore.h"
#include "morvask/AppConfig.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"
#include "os/notice.h"

namespace skarnet {
// The slicing plug-in shows its messages through the host; none is wanted here.
void showMessage(std::wstring_view, std::wstring_view) {}
}  // namespace skarnet

namespace {

using qb_bench::XmlFile;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string numbered(const std::string& before, const std::string& after, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += before + std::to_string(i) + after;
  return text;
}

// A store: where its file goes in a folder, how the toolbox loads it from
// that folder (true when it read), its files.
struct Store {
  std::string file;
  std::function<bool(const XmlFile&)> load;
  std::string minimal;
  std::function<std::string()> large;
  // The densest content: the document's head, body and tail, the body of
  // `allowanceItems` or `limitItems` items.
  std::string head, tail;
  std::function<std::string(std::size_t)> items;
  std::size_t allowanceItems, limitItems;
};

// True when the library read, or was refused for the memory its sections
// would take (said as the XML reader says its own limit): that load's peak
// is measured too.
bool loadCustomLibrary(const XmlFile& file) {
  const std::wstring data = os::from_utf8(file.folder().string()) + L"/";
  loadSectionLibrariesFrom(data + L"no-library/", data);
  const std::vector<std::string> said = os::notice_record();
  return customLibraryWritable || std::any_of(said.begin(), said.end(), [](const std::string& text) {
           return text.find("holds more sections than its size allows") != std::string::npos;
         });
}

// Loads the custom library, changes its first section (adds one to an empty
// library) and writes it, as a run that changed one section does at unload.
bool writeCustomLibrary(const XmlFile& file) {
  if (!loadCustomLibrary(file) || !customLibraryWritable) return false;
  const auto changed = std::find_if(customSections.begin(), customSections.end(),
                                    [](const auto& entry) { return !entry.second.empty(); });
  if (changed != customSections.end() && !changed->second.front().params.empty()) {
    changed->second.front().params.front().value += 1;
  } else {
    LibrarySection added;
    added.type = L"矩形";
    added.name = L"70x80";
    added.params = {{L"b", 70}, {L"h", 80}};
    addLibrarySection(customSections, added);
  }
  return saveCustomSectionsTo(os::from_utf8(file.folder().string()) + L"/");
}

// A file refused for its sections' memory (said on standard error) counts
// as well: its peak is the reading and the refusal.
bool loadSectionPlugInLibrary(const XmlFile& file) {
  section_library::loadFrom(file.folder());
  return true;
}

// The same, and the user library written back at once (the plug-in's save).
bool loadAndSaveSectionPlugInLibrary(const XmlFile& file) {
  loadSectionPlugInLibrary(file);
  if (section_library::userSections().empty()) return false;
  section_library::saveUserSectionsTo(file.folder());
  return true;
}

bool loadDrawingSettings(const XmlFile& file) {
  XmlNode& node = vantrel::SettingsNode();
  vantrel::LoadIfEmpty(node, file.path());
  return !node.name.empty();
}

// The same and the rows the settings dialog reads from the node, which stays.
bool loadDrawingSettingsRows(const XmlFile& file) {
  if (!loadDrawingSettings(file)) return false;
  const std::vector<vantrel::CategoryRow> rows = vantrel::ReadCategoryRows(vantrel::SettingsNode());
  benchmark::DoNotOptimize(rows.data());
  return true;
}

// The settings dialog's OK: the rows as shown (made for the call, as the
// dialog makes them from its grid), the scale changed, written back under
// the file's lock over what the file holds then.
bool writeDrawingSettings(const XmlFile& file) {
  if (!loadDrawingSettings(file)) return false;
  return vantrel::WriteBack(vantrel::SettingsNode(), file.path(), 250,
                            vantrel::ReadCategoryRows(vantrel::SettingsNode()));
}

// The same when another program wrote the file after this one read it (the
// same content as a new file put in its place): the write-back reads it anew.
bool writeChangedDrawingSettings(const XmlFile& file) {
  if (!loadDrawingSettings(file)) return false;
  std::vector<vantrel::CategoryRow> rows = vantrel::ReadCategoryRows(vantrel::SettingsNode());
  const std::filesystem::path other = file.file().string() + ".other";
  std::filesystem::copy_file(file.file(), other);
  std::filesystem::rename(other, file.file());
  return vantrel::WriteBack(vantrel::SettingsNode(), file.path(), 250, std::move(rows));
}

bool loadScaleSettings(const XmlFile& file) {
  skarnet::setScaleSettingsFolder(file.folder());
  int rows = 0;
  double scale = 0;
  skarnet::readScaleSettings(rows, scale);
  return true;
}

// A new scale written under the file's lock into what it holds.
bool writeScaleSettings(const XmlFile& file) {
  skarnet::setScaleSettingsFolder(file.folder());
  return skarnet::changeScaleSettings(250.0, std::nullopt);
}

bool loadAppSettings(const XmlFile& file) {
  ::setenv("QB_CONFIG_DIR", file.folder().c_str(), 1);
  return !AppConfigReadString(L"s", L"k", L"").empty();
}

// The store read, a value changed and the batch merged under the lock into
// what the file holds then.
bool writeAppSettings(const XmlFile& file) {
  return loadAppSettings(file) && AppConfigWriteString(L"s", L"k", L"w") && AppConfigFlush();
}

bool loadModule(const XmlFile& file) {
  // As the module library reads each module file.
  auto node = std::make_unique<XmlNode>();
  return node->ReadFile(file.path());
}

std::string shipped(const char* name) { return qb_bench::fileText(std::filesystem::path(QB_SOURCE_DIR) / "data" / name); }

// The shipped file's lines between its first and last line, `times` over.
std::string shippedRepeated(const char* name, std::size_t times) {
  const std::string text = shipped(name);
  const std::size_t bodyStart = text.find('\n', text.find("?>") + 2) + 1;
  const std::size_t bodyFrom = text.find('\n', bodyStart) + 1;
  const std::size_t bodyTo = text.rfind('\n', text.size() - 2) + 1;
  return text.substr(0, bodyFrom) + qb_bench::repeated(text.substr(bodyFrom, bodyTo - bodyFrom), times) +
         text.substr(bodyTo);
}

// Vantrel.xml: the shipped file enlarged, or empty categories.
Store drawingSettingsStore(std::function<bool(const XmlFile&)> work) {
  return {"Vantrel.xml", std::move(work), "<drawingSettings drawingScale=\"100\"/>",
          [] { return shippedRepeated("Vantrel.xml", 5'000); }, "<drawingSettings drawingScale=\"100\">",
          "</drawingSettings>", [](std::size_t n) { return qb_bench::repeated("<c/>", n); }, 15'000, 300'000};
}

// ScalePara.xml: the shipped file's rows element over and over, or empty
// elements.
Store scaleSettingsStore(std::function<bool(const XmlFile&)> work) {
  return {"ScalePara.xml", std::move(work), shipped("ScalePara.xml"),
          [] { return shippedRepeated("ScalePara.xml", 30'000); }, "<ScalePara drawingScale=\"100\">",
          "</ScalePara>", [](std::size_t n) { return qb_bench::repeated("<a/>", n); }, 20'000, 60'000};
}

// settings.xml: 1 200 sections of 250 entries, or entries of a key alone.
Store appSettingsStore(std::function<bool(const XmlFile&)> work) {
  return {"settings.xml", std::move(work),
          "<settings><section name=\"s\"><entry key=\"k\" value=\"v\"/></section></settings>",
          [] {
            std::string text = kDeclaration + "<settings>\n";
            for (int s = 0; s < 1'200; ++s)
              text += "  <section name=\"section" + std::to_string(s) + "\">\n" +
                      numbered("    <entry key=\"key", "\" value=\"a value of the key\"/>\n", 250) + "  </section>\n";
            return text + "<section name=\"s\"><entry key=\"k\" value=\"v\"/></section></settings>\n";
          },
          "<settings><section name=\"s\"><entry key=\"k\" value=\"v\"/>", "</section></settings>",
          [](std::size_t n) { return numbered("<entry key=\"", "\"/>", n); }, 20'000, 300'000};
}

const std::map<std::string, Store>& stores() {
  static const std::map<std::string, Store> all = {
      {"CustomSections",
       {"Sections/截面库_自定义.xml", loadCustomLibrary, "<自定义><工字钢/></自定义>",
        [] { return qb_bench::largeSectionLibrary(200'000); }, "<自定义><g>", "</g></自定义>",
        [](std::size_t n) { return qb_bench::repeated("<s/>", n); }, 20'000, 1'000'000}},
      {"SectionPlugIn",
       {"Sections/截面库_自定义.xml", loadSectionPlugInLibrary,
        "<自定义><工字钢><section name=\"a\" type=\"工字钢\"/></工字钢></自定义>",
        [] { return qb_bench::largeSectionLibrary(200'000); }, "<自定义><g>", "</g></自定义>",
        [](std::size_t n) { return qb_bench::repeated("<s/>", n); }, 20'000, 1'000'000}},
      {"Vantrel", drawingSettingsStore(loadDrawingSettings)},
      {"VantrelDialogRows", drawingSettingsStore(loadDrawingSettingsRows)},
      {"VantrelWriteBack", drawingSettingsStore(writeDrawingSettings)},
      {"VantrelWriteBackChanged", drawingSettingsStore(writeChangedDrawingSettings)},
      {"ScalePara", scaleSettingsStore(loadScaleSettings)},
      {"ScaleParaWrite", scaleSettingsStore(writeScaleSettings)},
      {"AppSettings", appSettingsStore(loadAppSettings)},
      {"AppSettingsWrite", appSettingsStore(writeAppSettings)},
      {"Module",
       {"Modules/柱脚.xml", loadModule, "<Modules TypeName=\"a\"/>",
        [] { return shippedRepeated("Modules/柱脚.xml", 2'000); }, "<Modules TypeName=\"a\">", "</Modules>",
        [](std::size_t n) { return qb_bench::repeated("<a/>", n); }, 20'000, 1'000'000}},
  };
  return all;
}

double baselineOf(const std::string& name) {
  static std::map<std::string, double> known;
  if (!known.count(name)) {
    const Store& store = stores().at(name);
    XmlFile file(store.minimal, store.file);
    known[name] = qb_bench::baselineMB([&] { return store.load(file); });
  }
  return known[name];
}

enum class Case { baseline, large, withinAllowance, atLimit };

void BM_StorePeakMemory(benchmark::State& state, const std::string& name, Case kind) {
  const Store& store = stores().at(name);
  const double baseline = baselineOf(name);  // before the case's file is made
  std::string text;
  switch (kind) {
    case Case::baseline: text = store.minimal; break;
    case Case::large: text = store.large(); break;
    case Case::withinAllowance: text = store.head + store.items(store.allowanceItems) + store.tail; break;
    case Case::atLimit: text = qb_bench::atReaderLimit(store.head, store.items(store.limitItems), store.tail); break;
  }
  XmlFile file(text, store.file);
  text = std::string();
  auto work = [&] { return store.load(file); };
  if (kind != Case::baseline) return qb_bench::measurePeak(state, file.size(), baseline, work);
  qb_bench::measurePeak(state, file.size(), work);
  state.counters["baseline_MB"] = baseline;
}

// The densest content `store` itself loads, found like atReaderLimit: for a
// store that holds records beside the tree within the reader's limit, the
// shortest comment with which its load succeeds (each try in a child
// process, as the load changes what the process holds).
std::string atStoreLimit(const Store& store) {
  const std::string body = store.items(store.limitItems);
  auto loads = [&](std::size_t padding) {
    XmlFile file(qb_bench::padded(store.head, body, store.tail, padding), store.file);
    return qb_bench::peakGrowthMB([&] { return store.load(file); }).has_value();
  };
  std::size_t low = 0, high = body.size() + 1;
  while (!loads(high))
    if ((high *= 2) > (std::size_t(64) << 20)) return std::string();  // loads at no size
  while (high - low > std::max<std::size_t>(high / 100, 1)) {
    const std::size_t middle = low + (high - low) / 2;
    (loads(middle) ? high : low) = middle;
  }
  return qb_bench::padded(store.head, body, store.tail, high);
}

void BM_StoreAtItsLimit(benchmark::State& state, const std::string& name) {
  const Store& store = stores().at(name);
  const double baseline = baselineOf(name);
  XmlFile file(atStoreLimit(store), store.file);
  qb_bench::measurePeak(state, file.size(), baseline, [&] { return store.load(file); });
}

// The same cases for a store whose limit is its own.
#define STORE_CASES_OWN_LIMIT(store)                                                                \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_Baseline, #store, Case::baseline)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_Large, #store, Case::large)->Iterations(1);         \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_DenseWithinAllowance, #store, Case::withinAllowance) \
      ->Iterations(1);                                                                              \
  BENCHMARK_CAPTURE(BM_StoreAtItsLimit, store##_DenseAtLimit, #store)->Iterations(1)

// The custom library's write after a load (CustomSections_LargeWrite): the
// peak of loading the large library, changing one section and writing it,
// beyond the same for a library of one section.
void BM_CustomSectionsWritePeakMemory(benchmark::State& state) {
  const auto baseline = [] {
    XmlFile file("<自定义><工字钢><section name=\"a\" type=\"工字钢\"><h>1</h></section></工字钢></自定义>",
                 stores().at("CustomSections").file);
    return qb_bench::baselineMB([&] { return writeCustomLibrary(file); });
  }();
  XmlFile file(stores().at("CustomSections").large(), stores().at("CustomSections").file);
  qb_bench::measurePeak(state, file.size(), baseline, [&] { return writeCustomLibrary(file); });
}

// The section plug-in's user library, large, loaded and written back: the
// peak of both beyond the same for a minimal file; written_MB, the size of
// the file written.
void BM_SectionPlugInSave(benchmark::State& state) {
  const std::string name = "Sections/截面库_自定义.xml";
  double baseline = 0;
  {
    XmlFile minimal(stores().at("SectionPlugIn").minimal, name);
    baseline = qb_bench::baselineMB([&] { return loadAndSaveSectionPlugInLibrary(minimal); });
  }
  XmlFile file(qb_bench::largeSectionLibrary(200'000), name);
  const double read = file.size();
  qb_bench::measurePeak(state, read, baseline, [&] { return loadAndSaveSectionPlugInLibrary(file); });
  state.counters["written_MB"] = file.size() / 1e6;
}

#define STORE_CASES(store)                                                                          \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_Baseline, #store, Case::baseline)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_Large, #store, Case::large)->Iterations(1);         \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_DenseWithinAllowance, #store, Case::withinAllowance) \
      ->Iterations(1);                                                                              \
  BENCHMARK_CAPTURE(BM_StorePeakMemory, store##_DenseAtLimit, #store, Case::atLimit)->Iterations(1)

STORE_CASES(CustomSections);
BENCHMARK(BM_CustomSectionsWritePeakMemory)->Name("BM_StorePeakMemory/CustomSections_LargeWrite")->Iterations(1);
STORE_CASES(SectionPlugIn);
BENCHMARK(BM_SectionPlugInSave)->Name("BM_StorePeakMemory/SectionPlugIn_LargeSaved")->Iterations(1);
STORE_CASES_OWN_LIMIT(Vantrel);
STORE_CASES_OWN_LIMIT(VantrelDialogRows);
STORE_CASES_OWN_LIMIT(VantrelWriteBack);
STORE_CASES_OWN_LIMIT(VantrelWriteBackChanged);
STORE_CASES(ScalePara);
STORE_CASES(ScaleParaWrite);
STORE_CASES(AppSettings);
STORE_CASES(AppSettingsWrite);
STORE_CASES(Module);

}  // namespace
