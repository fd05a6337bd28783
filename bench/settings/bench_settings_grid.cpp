// The settings dialog shown over the settings of n categories: the grid
// filled with a row of eight cells per category, the dialog closed (no
// scripted user: it ends as cancelled). The grid used to number
// every cell again at each row and cell it took, time in n squared (2 000
// rows 0.39 s, 8 000 rows 8.6 s); it now numbers only what moved. Goal: four
// times the rows take about four times the time.
// Counters: rows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "../XmlFiles.h"
#include "CVantrelDlg.h"
#include "VantrelStore.h"
#include "VantrelGrid.h"
#include "os/codepage.h"
#include "ui/ui.h"

namespace {

std::string settingsFile(std::size_t categories) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drawingSettings drawingScale=\"100\">\n";
  for (std::size_t i = 0; i < categories; ++i)
    text += "  <category name=\"类别" + std::to_string(i) + "\" layer=\"层" + std::to_string(i) +
            "\" color=\"" + std::to_string(1 + i % 254) +
            "\" lineStyle=\"实线\" lineWidthBase=\"0.25\" lineWidthType=\"细\" textHeight=\"3.5\""
            " textWidthFactor=\"0.7\"/>\n";
  return text + "</drawingSettings>\n";
}

void BM_SettingsDialogRows(benchmark::State& state) {
  // Memory let go stays in the process from one iteration to the next: on
  // this machine a page touched for the first time costs tens of
  // microseconds, which would otherwise weigh on the larger cases only
  // (glibc hands back a heap top larger than its trim threshold).
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  const auto rows = static_cast<std::size_t>(state.range(0));
  qb_bench::XmlFile file(settingsFile(rows), "Vantrel.xml");
  ui::resetDialogLayer();
  // The file is read once: a dialog over a node that holds categories does
  // not read it again (the reader's own time is bench_morvask's), and the
  // cancelled dialog leaves the node as it was.
  XmlNode node;
  vantrel::LoadIfEmpty(node, file.path());
  for (auto _ : state) {
    vantrel::CVantrelDlg dialog(node, file.path());
    dialog.runModal();
    if (!dialog.grid() || dialog.grid()->rowCount() != static_cast<int>(rows))
      state.SkipWithError("the grid does not hold a row per category");
  }
  ui::resetDialogLayer();
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_SettingsDialogRows)->Arg(2000)->Arg(8000)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace
