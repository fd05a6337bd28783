// qbBarProcess: the bar tables of the selection read into bar rows, the rows
// of one slice totalled and written to the slice's bar report.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>

#include "PathText.h"
#include "BarStatistics.h"
#include "Commands.h"
#include "EntityWindow.h"
#include "SkarnetState.h"
#include "SliceDialogs.h"
#include "SliceFiles.h"
#include "os/file.h"

namespace skarnet {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::wstring trimmed(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool writePiece(std::FILE* f, const std::wstring& piece) {
  const std::string bytes = pieceBytes(piece);
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Reads the row of the bar number at (x, y): the cells of `cells` in its row
// window, left to right; the cells leave `cells`.
bool readBarTable(const double numberPosition[3], IdSet& cells, BarRow& row) {
  // The row window runs from 1200 right and 400 above the bar number to 17700 right and 100 below
  // it. For example, a number at (1000, 5000) gives the window (2200, 5400) to (18700, 4900).
  const double x = numberPosition[0], y = numberPosition[1];
  const double tl[2] = {x + 1200, y + 400}, br[2] = {x + 17700, y - 100};
  IdSet taken;
  // Cells taken here leave `cells`, so a cell claimed by one row is never read again by the row of
  // another number.
  takeEntitiesInWindow(tl, br, taken, cells);
  struct Cell {
    ObjectIdHandle id;
    bool known;
    double x;
  };
  std::vector<Cell> sorted;
  for (ObjectIdHandle id : taken) {
    double p[3] = {0, 0, 0};
    OpenObject e(id, false);
    const bool known = e.is(typeDbText);
    if (known) TextPosition(e.get(), p);
    sorted.push_back({id, known, p[0]});
  }
  // Texts come first in x order, left to right; anything that is not a text goes after them. The
  // stable sort keeps non-texts in the order they were taken.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Cell& a, const Cell& b) {
    if (!a.known || !b.known) return a.known && !b.known;
    return a.x < b.x;
  });
  // Only a 5-cell row or an 8-cell row is accepted. Any other count fails this row and, through
  // collectBarRows, the whole table.
  if (sorted.size() != 5 && sorted.size() != 8) return false;
  std::vector<std::wstring> texts;
  for (const Cell& c : sorted) {
    OpenObject e(c.id, false);
    // A non-text in the window has already been counted above, so here it rejects the row rather
    // than being skipped.
    if (!e.is(typeDbText)) return false;
    std::wstring s = textString(e.get(), 64);
    if (s.empty()) return false;
    texts.push_back(trimmed(s));
  }
  // The row is built in a local, so `row` is left unchanged on every failing return above.
  BarRow r;
  // A 5-cell row keeps BarRow's defaults: "0" for the combined and weld lengths and "NUL" for the
  // bolt. rowPiece later prints these as blanks.
  if (texts.size() == 5) {
    r.spec = texts[0];
    r.theoreticalLength = texts[1];
    r.cuttingLength = texts[2];
    r.quantity = texts[3];
    r.weight = texts[4];
  } else {
    r.spec = texts[0];
    r.theoreticalLength = texts[1];
    r.combinedLength = texts[2];
    r.weldLength = texts[3];
    r.cuttingLength = texts[4];
    r.quantity = texts[5];
    r.weight = texts[6];
    r.bolt = texts[7];
  }
  row = std::move(r);
  return true;
}

// Reads the table below the header at (x, y) out of `texts` into `table`.
bool collectBarRows(IdSet& texts, const double header[3], std::map<std::wstring, BarRow>& table) {
  const double x = header[0], y = header[1];
  // Both windows share one top-left corner, 300 left of and 300 above the header, and reach 40300
  // below it. The number column ends 1400 to the right of the header, and the body ends 17900 to
  // the right.
  const double tl[2] = {x - 300, y - 300};
  const double numberBr[2] = {x + 1400, y - 40300};
  const double bodyBr[2] = {x + 17900, y - 40300};
  IdSet numbers, body;
  // The numbers are taken first, so they have already left `texts` when the body window is filled.
  // The body then holds only the row cells.
  takeEntitiesInWindow(tl, numberBr, numbers, texts);
  takeEntitiesInWindow(tl, bodyBr, body, texts);
  // readBarTable removes cells from this copy as rows claim them.
  IdSet cells = body.copy();
  for (ObjectIdHandle id : numbers) {
    double p[3] = {0, 0, 0};
    std::wstring number;
    {
      OpenObject e(id, false);
      if (!e.is(typeDbText)) continue;
      number = textString(e.get(), 256);
      TextPosition(e.get(), p);
    }
    // The totals row, which contains 总 计, has no bar row of its own.
    if (number.find(L"总 计") != std::wstring::npos) continue;
    BarRow row;
    // One bad row fails the whole table. Rows read before it stay in `table`.
    if (!readBarTable(p, cells, row)) return false;
    // A number met again, even in another table, replaces the earlier row.
    table[number] = std::move(row);
  }
  // A header with no numbers under it counts as a failure.
  return !table.empty();
}

}  // namespace

void barProcessOfSlice(const std::wstring& slice) {
  qbPrintf(L"%ls", L"请选择表，可以多次选择！\n");
  SelectionSet selection;
  // Any reply other than a normal selection ends the command.
  if (selectEntities(L"\n请选择选择表:", selection) != DUNVALE_RTNORM) return;

  {
    // The slice's .txt file must yield at least 512 bytes, or the command stops with a message.
    // File closes it when this block ends.
    auto path = slicePath(sliceFolder, slice + L".txt");
    File f(path ? std::fopen(path->c_str(), "rb") : nullptr);
    if (!f) {
      showMessage(L"打开文件出错");
      return;
    }
    char block[512];
    if (std::fread(block, 1, sizeof block, f.get()) != sizeof block) {
      showMessage(L"读取文件出错");
      return;
    }
  }
  auto barPath = slicePath(sliceFolder, L"bar." + slice);
  auto barBytes = barPath ? os::read_file(*barPath) : std::nullopt;
  if (!barBytes) {
    showMessage(L"打开文件出错");
    return;
  }
  // The bar.<slice> file lists the slice's bar numbers. A number listed more than once counts once
  // per listing in sliceStatistics.
  const std::vector<std::wstring> sliceBars = numberRecords(*barBytes);
  if (sliceBars.empty()) {
    showMessage(L"m读取数据失败！");
    return;
  }

  // Every selected text goes into one pool before any header is read. Each table's windows can
  // therefore draw on all texts, and texts claimed by one table leave the pool for the next.
  const long count = selection.length();
  if (count <= 0) return;
  IdSet texts;
  for (long i = 0; i < count; ++i) {
    IdCell id = selection.id(i);
    OpenObject e(id.get(), false);
    if (e.is(typeDbText)) {
      e.close();
      texts.insert(std::move(id));
    }
  }
  std::map<std::wstring, BarRow> table;
  for (long i = 0; i < count; ++i) {
    IdCell id = selection.id(i);
    double p[3] = {0, 0, 0};
    {
      OpenObject e(id.get(), false);
      // Only a text containing 杆件编号 is a table header.
      if (!e.is(typeDbText) || textString(e.get(), 256).find(L"杆件编号") == std::wstring::npos)
        continue;
      TextPosition(e.get(), p);
    }
    // Rows from all headers merge into `table`. Any failing table stops the command and no report
    // is written.
    if (!collectBarRows(texts, p, table)) {
      showMessage(L"您选择的表格有错误");
      return;
    }
  }
  selection.free();
  if (table.empty()) {
    showMessage(L"表项不正确，建议选择整表！");
    return;
  }

  BarStatistics stats = sliceStatistics(table, sliceBars);
  computeTotals(stats);

  auto reportPath = slicePath(sliceFolder, slice + L"_bar.txt");
  // Written beside the old report and put in its place once complete.
  os::AtomicFile report;
  // If slicePath gives no path, the report stays unopened and the command stops at the check
  // below.
  if (reportPath) report = os::AtomicFile(*reportPath);
  if (!report.is_open()) {
    showMessage(L"创建文件出错！");
    return;
  }
  const ReportPieces pieces = reportPieces(stats);
  std::FILE* f = report.stream();
  // Returning before commit means the new report is never put in place.
  if (!writePiece(f, pieces.count) || !writePiece(f, pieces.barHeader)) {
    showMessage(L"写入文件出错！");
    return;
  }
  // A failed row write is reported, and the remaining rows are still written.
  for (const std::wstring& row : pieces.rows)
    if (!writePiece(f, row)) showMessage(L"写入文件出错！ ");
  if (!writePiece(f, pieces.gap)) return;
  if (!writePiece(f, pieces.kinds) || !writePiece(f, pieces.specHeader)) {
    showMessage(L"写入文件出错！");
    return;
  }
  for (const std::wstring& spec : pieces.specs)
    if (!writePiece(f, spec)) showMessage(L"写入文件出错！将继续执行");
  if (!writePiece(f, pieces.boltHeader)) {
    showMessage(L"写入文件出错！将继续执行");
    return;
  }
  for (const std::wstring& bolt : pieces.bolts)
    if (!writePiece(f, bolt)) showMessage(L"写入文件出错 ！ 程序将继续");
  // The report takes the old one's place only when commit succeeds.
  const bool closed = report.commit();
  if (!closed) {
    showMessage(L"写入文件出错！");
    return;
  }
  showMessage(format(L"处理结果已保存：%ls\n%ls", pathText(*reportPath).c_str(), L"\n如不正确,建议重新操作！"));
}

void cmdBarProcess() {
  // The process runs on currentSliceNumber, and only when the dialog returns true.
  if (!runSliceNumberDialog(L"网架分片工具：杆处理")) return;
  barProcessOfSlice(currentSliceNumber);
}

}  // namespace skarnet
