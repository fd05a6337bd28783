// The peak memory of reading the module archives (*.qbb) of the Modules
// folder into the interpreter's cache, as a new interpreter does, per byte
// of the archive. The entries are stored (not deflated), so the archive's
// size is that of its module files. Each run is a new process
// (PeakMemory.h). Cases: a module file written like the shipped ones
// enlarged to 7.5 MB in one entry; 30 entries of empty elements (7.2 MB),
// each of which reads alone within the reader's allowance, which the
// entries of one archive share. Counters as in bench_store_memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "../PeakMemory.h"
#include "../XmlFiles.h"
#include "Morvask.h"
#include "entityOutput.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name, content;
};

// A module archive of the entries, stored: a ZIP archive written with
// minizip, every byte at an even offset complemented.
std::string storedArchive(const fs::path& scratch, const std::vector<Entry>& entries) {
  const fs::path zipPath = scratch / "scratch.zip";
  zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
  for (const Entry& entry : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1);
    zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::string bytes = qb_bench::fileText(zipPath);
  fs::remove(zipPath);
  for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
  return bytes;
}

// The archive as Modules/a.qbb of a library folder of its own.
class ArchiveFolder {
 public:
  explicit ArchiveFolder(const std::vector<Entry>& entries) : file_("", "Modules/a.qbb") {
    const fs::path modules = file_.folder() / "Modules";
    const std::string bytes = storedArchive(modules, entries);
    std::ofstream(modules / "a.qbb", std::ios::binary) << bytes;
    size_ = static_cast<double>(bytes.size());
  }
  const fs::path& folder() const { return file_.folder(); }
  double size() const { return size_; }

 private:
  qb_bench::XmlFile file_;
  double size_ = 0;
};

// A new interpreter over the folder reads its archives into its cache.
bool readArchives(const ArchiveFolder& archive) {
  interpreter::setLibraryFolder(archive.folder());
  entityOutput::ClearRefModuleInfo();
  xExpression expression;
  XmlNode settings;
  entityOutput run(expression, settings, nullptr);
  return true;
}

std::string shippedModule() {
  return qb_bench::fileText(fs::path(QB_SOURCE_DIR) / "data" / "Modules" / "柱脚.xml");
}

// The shipped module file's lines between its first and last, repeated to
// about `bytes`.
std::string enlargedModule(std::size_t bytes) {
  const std::string text = shippedModule();
  const std::size_t bodyFrom = text.find('\n', text.find('\n', text.find("?>") + 2) + 1) + 1;
  const std::size_t bodyTo = text.rfind('\n', text.size() - 2) + 1;
  const std::string body = text.substr(bodyFrom, bodyTo - bodyFrom);
  return text.substr(0, bodyFrom) + qb_bench::repeated(body, bytes / body.size()) + text.substr(bodyTo);
}

double baseline() {
  static const double known = [] {
    ArchiveFolder minimal(std::vector<Entry>{{"m.xml", "<Modules TypeName=\"a\"/>"}});
    return qb_bench::baselineMB([&] { return readArchives(minimal); });
  }();
  return known;
}

void measure(benchmark::State& state, const std::vector<Entry>& entries) {
  const double base = baseline();
  ArchiveFolder archive(entries);
  qb_bench::measurePeak(state, archive.size(), base, [&] { return readArchives(archive); });
}

void BM_ArchivePeakMemory_Large(benchmark::State& state) {
  measure(state, {{"large.xml", enlargedModule(7'500'000)}});
}

void BM_ArchivePeakMemory_DenseEntries(benchmark::State& state) {
  std::string dense = "<Modules TypeName=\"d\">";
  dense += qb_bench::repeated("<a/>", 60'000);
  dense += "</Modules>";
  std::vector<Entry> entries;
  for (int i = 0; i < 30; ++i) {
    std::string name = std::to_string(i);
    name.append(".xml");
    entries.push_back({std::move(name), dense});
  }
  measure(state, entries);
}

BENCHMARK(BM_ArchivePeakMemory_Large)->Iterations(1);
BENCHMARK(BM_ArchivePeakMemory_DenseEntries)->Iterations(1);

}  // namespace
