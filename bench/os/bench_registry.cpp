// The registry work of an install (host discovery, the product key, the
// demand-load keys of two host products) on a store that also holds 40 000
// keys of other programs, as sibling keys elsewhere or beside the host's
// release keys. Each run starts from the store file as another program left
// it, so the file is read (and parsed) afresh, as in a new installer process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/file.h"
#include "os/registry.h"

namespace fs = std::filesystem;
using os::RegistryKey;
using os::RegistryRoot;

namespace {

const wchar_t kAcadRoot[] = L"SOFTWARE\\Autodesk\\AutoCAD";
const wchar_t kProductKey[] = L"SOFTWARE\\砺衡信息\\qbKestrum";

// A store with two host products and `keys` sibling keys of another program,
// under `where` (escaped path), each with one value.
std::string storeText(int keys, const std::string& where) {
  std::string text = "quorbel-registry 1\n";
  for (const char* product : {"R16.2\\\\ACAD-4001:804", "R17.0\\\\ACAD-5001:804"}) {
    text += "K\tM\tSOFTWARE\\\\Autodesk\\\\AutoCAD\\\\" + std::string(product) + "\n";
    text += "S\tProductName\tHost\nS\tAcadLocation\t/opt/host/\n";
  }
  for (int i = 0; i < keys; ++i) {
    text += "K\tM\t" + where + "\\\\Key" + std::to_string(i) + "\n";
    text += "S\tData\tvalue of another program " + std::to_string(i) + "\n";
  }
  return text;
}

void installWork(benchmark::State& state) {
  std::size_t products = 0;
  auto root = RegistryKey::open(RegistryRoot::machine, kAcadRoot);
  if (!root) state.SkipWithError("no host root key");
  std::vector<std::wstring> productPaths;
  for (const std::wstring& release : root->subkeys()) {
    if (release.empty() || release[0] != L'R') continue;
    auto r = RegistryKey::open(RegistryRoot::machine, std::wstring(kAcadRoot) + L"\\" + release);
    if (!r) continue;
    for (const std::wstring& product : r->subkeys()) {
      std::wstring path = std::wstring(kAcadRoot) + L"\\" + release + L"\\" + product;
      auto p = RegistryKey::open(RegistryRoot::machine, path);
      if (p && p->get_text(L"ProductName") && p->get_text(L"AcadLocation")) {
        productPaths.push_back(path);
        ++products;
      }
    }
  }
  benchmark::DoNotOptimize(RegistryKey::open(RegistryRoot::machine, kProductKey));
  auto key = RegistryKey::create(RegistryRoot::machine, kProductKey);
  bool ok = key && key->set_text(L"InstallPath", L"/opt/qbKestrum/") &&
            key->set_text(L"Version", L"V2011.09.20");
  for (const std::wstring& path : productPaths) {
    auto demand = RegistryKey::create(RegistryRoot::machine, path + L"\\Applications\\qbKestrum");
    ok = ok && demand && demand->set_number(L"LOADCTRLS", 2) &&
         demand->set_text(L"LOADER", L"/opt/qbKestrum/R16.x/Dunvale.so") &&
         demand->set_text(L"DESCRIPTION", L"砺衡绘匠宝 V2011.06.06");
  }
  if (!ok || products != 2) state.SkipWithError("the install's registry work failed");
}

void BM_InstallRegistryWork(benchmark::State& state, const std::string& where) {
  char pattern[] = "/tmp/bench_registry_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  setenv("QB_REGISTRY_DIR", folder.c_str(), 1);
  const std::string text = storeText(static_cast<int>(state.range(0)), where);
  for (auto _ : state) {
    state.PauseTiming();
    os::write_file(os::registry_file(), text);  // as another program left it
    state.ResumeTiming();
    installWork(state);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(os::registry_file())) / 1e6;
  fs::remove_all(folder);
}

BENCHMARK_CAPTURE(BM_InstallRegistryWork, SiblingsElsewhere, std::string("SOFTWARE\\\\Classes"))
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstallRegistryWork, SiblingsOfTheReleaseKeys,
                  std::string("SOFTWARE\\\\Autodesk\\\\AutoCAD"))
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
