// qbLoad3D3S, qbGetNodeInfo, qbGetSingleBarInfo and qbGetPartInfo: the model
// of a 3D3S text export drawn, queried and seen in the current view.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>

#include "PathText.h"
#include "BarIndex.h"
#include "BridgeHandles.h"
#include "Commands.h"
#include "Model3D3S.h"
#include "SliceDialogs.h"
#include "os/codepage.h"

namespace skarnet {

namespace {

bool near(const Point3& a, const double b[3]) {
  return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 && std::fabs(a[2] - b[2]) < 1e-6;
}

// Adds the layer with the colour index to the working drawing.
void addLayer(const std::wstring& name, int color) {
  DbObjectHandle table = nullptr;
  if (!LayerTable(CurrentDataBase(), &table, true)) return;
  DbObjectHandle record = CreateLayerTableRecord();
  if (record && LayerTableRecordSetName(record, name.c_str())) {
    LayerTableRecordSetColorIndex(record, color);
    if (LayerTableAdd1(table, record)) CloseDbObject(record);
    else FreeDbObject(record);
  } else {
    FreeDbObject(record);
  }
  CloseDbObject(table);
}

// The next layer colour: 33 further on, never 0.
int nextColor(int color) {
  color = (color + 33) % 256;
  return color == 0 ? 33 : color;
}

// A node the drawing can hold: every coordinate finite and within 1e100
// (beyond that, lengths and extents overflow and the drawing cannot be saved).
bool drawable(const Point3& p) {
  for (double c : p)
    if (!(std::fabs(c) <= 1e100)) return false;
  return true;
}

// Draws every bar of the model as a line on its layer; the number of bars
// that could not be drawn. Bars with a node that is not drawable are left
// out and their bad nodes put into `badNodes`.
std::size_t drawBars(const ModelStore& model, std::set<int>& badNodes) {
  int color = 33;
  std::size_t failed = 0;
  for (const auto& [id, bar] : model.bars) {
    const bool firstOk = drawable(bar.firstPoint), secondOk = drawable(bar.secondPoint);
    if (!firstOk || !secondOk) {
      if (!firstOk) badNodes.insert(bar.firstNode);
      if (!secondOk) badNodes.insert(bar.secondNode);
      ++failed;
      continue;
    }
    NewObject line(LineCreate(bar.firstPoint.data(), bar.secondPoint.data()));
    const std::wstring layer = bar.layer.empty() ? std::wstring(L"0") : bar.layer.str();
    bool named = line && EntitySetLayerName(line.get(), layer.c_str());
    if (line && !named) {
      addLayer(layer, color);
      named = EntitySetLayerName(line.get(), layer.c_str());
    }
    if (!named || !line.append()) {
      ++failed;
      continue;
    }
    color = nextColor(color);
  }
  return failed;
}

}  // namespace

std::size_t invalidGbkSequences(std::string_view bytes) {
  // Each line is read from its first byte beyond ASCII (the bytes before it
  // are whole characters) to its end; the texts found are decoded once each
  // (an export repeats its layer and section names), and each byte the
  // decoder cannot place (a broken pair, or a pair with no character) gives
  // one replacement character, counted for every line that holds it.
  std::unordered_map<std::string_view, std::size_t> tails;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    const auto high = std::find_if(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high != line.end()) ++tails[line.substr(static_cast<std::size_t>(high - line.begin()))];
    at = end + 1;
  }
  std::size_t invalid = 0;
  for (const auto& [tail, lines] : tails) {
    const std::wstring text = os::from_gbk(tail);
    invalid += lines * static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\uFFFD'));
  }
  return invalid;
}

bool multiByteUtf8(std::string_view bytes) {
  bool multiByte = false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Runs of ASCII are skipped eight bytes at a time.
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    std::uint32_t lowest = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, lowest = 0x10000;
    } else {
      return false;
    }
    if (end - p < length) return false;
    std::uint32_t value = c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    multiByte = true;
    p += length;
  }
  return multiByte;
}

void load3D3SFile(const std::wstring& path) {
  auto bytes = readExportBytes(toPath(path));
  if (!bytes) {
    showMessage(L"文件打开出错", L"错误");
    return;
  }
  // The export is written in code page 936, or re-saved in UTF-8. Which
  // one is decided from the whole file: valid UTF-8 with multi-byte
  // sequences is UTF-8 (a few GBK pairs may pass for it, a whole Chinese
  // file does not; names alone pass the GBK check too and would be wrong).
  // A file in neither loses its names and lines, so it is refused whole.
  std::string_view content = *bytes;
  ExportText text = ExportText::Gbk;
  if (multiByteUtf8(content)) {
    text = ExportText::Utf8;
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  } else if (const std::size_t invalid = invalidGbkSequences(content); invalid > 0) {
    showMessage(format(L"文件中有%d处不是GBK(936)编码的文字,文件的代码页似乎不对。\n请以GBK编码导出后再加载。",
                       static_cast<int>(std::min<std::size_t>(invalid, INT_MAX))),
                L"错误");
    return;
  }
  ModelStore& model = modelStore();
  read3D3S(content, model, text);
  std::set<int> badNodes;
  const std::size_t failed = drawBars(model, badNodes) + model.barsWithoutNodes;
  if (failed > 0) qbPrintf(L"\n有%d根杆件未能绘制", static_cast<int>(std::min<std::size_t>(failed, INT_MAX)));
  // Name the nodes that kept bars from being drawn (the first ten).
  int named = 0;
  for (int node : badNodes) {
    if (named++ == 10) {
      qbPrintf(L"\n另有%d个节点坐标无效", static_cast<int>(badNodes.size()) - 10);
      break;
    }
    qbPrintf(L"\n节点%d坐标无效(不是有限数或超出1e100)", node);
  }
}

void cmdLoad3D3S() {
  std::wstring path;
  if (!chooseExportFile(path)) return;
  load3D3SFile(path);
}

void cmdGetNodeInfo() {
  double p[3];
  if (qbGetPoint(nullptr, L"\n请选择节点", p) != DUNVALE_RTNORM) return;
  for (const auto& [id, node] : modelStore().nodes) {
    if (!near(node, p)) continue;
    showMessage(format(L"节点编号：%d\n x坐标：%.3f\n y坐标：%.3f\n z坐标：%.3f\n", id, p[0], p[1], p[2]),
                L"杆件查询");
    return;
  }
  showMessage(L"没有找到\n请正确加载3D3S文件", L"杆件编号查询");
}

void cmdGetSingleBarInfo() {
  SelectionSet selection;
  if (selectEntities(L"\n选择一根杆件:", selection) != DUNVALE_RTNORM) return;
  IdCell id = selection.id(0);
  double s[3], e[3];
  {
    OpenObject line(id.get(), false);
    if (!line.is(typeDbLine)) return;
    LineStartPoint(line.get(), s);
    LineEndPoint(line.get(), e);
  }
  const ModelStore& model = modelStore();
  if (model.bars.empty()) {
    showMessage(L"没有可用数据\n请确保加载正确\n", L"数据错误");
    return;
  }
  for (const auto& [bid, bar] : model.bars) {
    if ((near(bar.firstPoint, s) && near(bar.secondPoint, e)) ||
        (near(bar.firstPoint, e) && near(bar.secondPoint, s))) {
      showMessage(format(L"杆件编号：%d\n截面类型:%d\n截面序号:%d\n截面名称:%ls\n", bid, bar.sectionType,
                         bar.sectionIndex, bar.sectionName.c_str()),
                  L"杆件查询");
      return;
    }
  }
}

void cmdGetPartInfo() {
  ModelStore& model = modelStore();
  if (model.bars.empty()) {
    showMessage(L"没有可用数据\n请确保加载正确\n", L"数据错误");
    return;
  }
  SelectionSet selection;
  if (selectEntities(L"\n请选择要获取的图形:", selection) != DUNVALE_RTNORM) return;
  const long n = selection.length();
  if (n <= 0) return;
  struct Line {
    IdCell id;
    double s[3], e[3];
  };
  std::vector<Line> lines;
  double corner[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  int unusable = 0;
  for (long i = 0; i < n; ++i) {
    Line l;
    l.id = selection.id(i);
    OpenObject e(l.id.get(), false);
    if (!e.is(typeDbLine)) continue;
    LineStartPoint(e.get(), l.s);
    LineEndPoint(e.get(), l.e);
    // A line with an end that is not finite (or beyond 1e100) would make the
    // corner and the view of every other line unusable: it is left out.
    if (!drawable({l.s[0], l.s[1], l.s[2]}) || !drawable({l.e[0], l.e[1], l.e[2]})) {
      ++unusable;
      continue;
    }
    for (int k = 0; k < 3; ++k) corner[k] = std::min({corner[k], l.s[k], l.e[k]});
    e.close();
    lines.push_back(std::move(l));
  }
  if (unusable > 0) qbPrintf(L"\n有%d根线的端点坐标无效(不是有限数或超出1e100),未记录", unusable);
  model.parts.clear();
  if (lines.empty()) return;

  ViewInfo view;
  qbGetCurrentViewInfo(&view);
  Matrix m;
  const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  if (!MatrixSetToAlignCoordSys(m.get(), corner, view.horizontal, view.up, view.direction, origin, x, y, z))
    return;
  const BarEndIndex index(model.bars);
  for (const Line& l : lines) {
    const auto match = index.find(l.s, l.e);
    if (!match) continue;
    const BarRecord* found = match->bar;
    const int foundId = match->id;
    const bool reversed = match->reversed;
    NewObject clone;
    {
      OpenObject e(l.id.get(), false);
      if (!e) continue;
      clone = NewObject(DbObjectClone(e.get()));
    }
    if (!clone || !EntityTransformBy(clone.get(), m.get())) continue;
    double a[3], b[3];
    LineStartPoint(clone.get(), a);
    LineEndPoint(clone.get(), b);
    PartRecord part;
    part.firstNode = found->firstNode;
    part.secondNode = found->secondNode;
    const Point3 start{a[0], a[1], 0}, end{b[0], b[1], 0};
    part.firstEnd = reversed ? end : start;
    part.secondEnd = reversed ? start : end;
    model.parts[foundId] = part;
  }
}

}  // namespace skarnet
