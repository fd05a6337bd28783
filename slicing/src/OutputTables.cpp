// qbOutputTables: the node and bar number drawings and the node coordinate
// and bar section tables of the component in the part table.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BridgeHandles.h"
#include "Commands.h"
#include "Model3D3S.h"
#include "NumberText.h"
#include "ScaleSettings.h"

namespace skarnet {

namespace {

constexpr double kWidthFactor = 0.8;
// Smallest drawing scale taken: sizes of a thousandth of a unit per unit
// of scale are as small as a drawing shows.
constexpr double kMinScale = 0.001;

// Entities of the running command left out because the drawing could not
// store them (told at the end).
int unstorableEntities = 0;

// Appends the entity when the drawing can store it; else counts it.
bool place(NewObject& entity) {
  if (!entity) return false;
  if (!storableEntity(entity.get())) {
    ++unstorableEntities;
    return false;
  }
  return entity.append();
}

// Where the ends of the appended lines lie, for the title of a drawing.
struct DrawnEnds {
  double sumX = 0;
  double minY = HUGE_VAL;
  int count = 0;
  void add(const double p[3]) {
    sumX += p[0];
    minY = std::min(minY, p[1]);
    ++count;
  }
};

NewObject newText(const double at[3], const std::wstring& text, double height, double rotation = 0) {
  NewObject t(TextCreate2(at, text.c_str(), nullObjectId, height, rotation));
  if (t) TextSetWidthFactor(t.get(), kWidthFactor);
  return t;
}

bool moveBy(DbObjectHandle entity, const double v[3]) {
  Matrix m;
  m.translation(v);
  return EntityTransformBy(entity, m.get());
}

void appendLine(const double a[3], const double b[3]) {
  NewObject line(LineCreate(a, b));
  place(line);
}

// The title under a number drawing with its double underline.
void drawTitle(const std::wstring& text, const DrawnEnds& ends, double s) {
  if (ends.count == 0) return;
  const double at[3] = {ends.sumX / ends.count, ends.minY - 14 * s, 0};
  NewObject title = newText(at, text, 7 * s);
  if (!title) return;
  double lo[3], hi[3];
  if (EntityGeomExtents(title.get(), lo, hi)) {
    const double x1 = lo[0] - 2 * s, x2 = hi[0] + 2 * s, y = lo[1] - 2 * s;
    NewObject band(PolylineCreate2(2));
    if (band) {
      const double p1[2] = {x1, y}, p2[2] = {x2, y};
      PolylineAddVertexAt(band.get(), 0, p1, 0, 0.75 * s, 0.75 * s);
      PolylineAddVertexAt(band.get(), 1, p2, 0, 0.75 * s, 0.75 * s);
      PolylineSetConstantWidth(band.get(), 0.75 * s);
      EntitySetColorIndex(band.get(), 100);
    }
    const double a[3] = {x1, y - 1.2 * s, 0}, b[3] = {x2, y - 1.2 * s, 0};
    NewObject under(LineCreate(a, b));
    if (under) EntitySetColorIndex(under.get(), 100);
    place(under);
    place(band);
  }
  place(title);
}

// Column boundaries of a table from its corner.
std::vector<double> columnBounds(int columns, double x, double s) {
  std::vector<double> b{x};
  for (int c = 0; c < columns; ++c) {
    const double w = c == 0 ? 15 * s : (c == 1 && columns == 3 ? 30 * s : 23 * s);
    b.push_back(b.back() + w);
  }
  return b;
}

// One row of texts: one text at the first column and clones of it.
void drawRow(const std::vector<std::wstring>& cells, const std::vector<double>& bounds, double y, double s) {
  const double first[3] = {bounds[0] + 3 * s, y, 0};
  NewObject text = newText(first, cells.empty() ? std::wstring() : cells[0], 3 * s);
  if (!text) return;
  for (std::size_t c = 1; c < cells.size() && c + 1 < bounds.size(); ++c) {
    NewObject copy(DbObjectClone(text.get()));
    if (!copy) continue;
    const double at[3] = {bounds[c] + 3 * s, y, 0};
    if (TextSetString(copy.get(), cells[c].c_str()) && TextSetPosition(copy.get(), at)) place(copy);
  }
  place(text);
}

// Draws the frame and the header row of a table; `texts` holds the title and
// the header texts. False without drawing when there are more header texts
// than columns.
bool drawTable(int columns, const double corner[3], int rows, const std::vector<std::wstring>& texts,
               double s) {
  if (texts.empty() || static_cast<int>(texts.size()) - 1 > columns) return false;
  const std::vector<double> b = columnBounds(columns, corner[0], s);
  const double top = corner[1], bottom = corner[1] - 5 * s * (rows + 1);
  for (double x : b) {
    const double p[3] = {x, top, 0}, q[3] = {x, bottom, 0};
    appendLine(p, q);
  }
  for (int i = 0; i < rows + 2; ++i) {
    const double y = top - 5 * s * i;
    const double p[3] = {b.front(), y, 0}, q[3] = {b.back(), y, 0};
    appendLine(p, q);
  }
  drawRow(std::vector<std::wstring>(texts.begin() + 1, texts.end()), b, top - 4 * s, s);
  return true;
}

// Draws the data in pages of `rows` rows, the corner moving `shift` to the
// right after every full page.
void drawPagedTable(const std::vector<std::wstring>& header, const std::vector<std::vector<std::wstring>>& data,
                    double corner[3], int rows, double shift, double s) {
  const int columns = static_cast<int>(header.size()) - 1;
  std::size_t next = 0;
  while (next < data.size()) {
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(rows), data.size() - next);
    if (!drawTable(columns, corner, static_cast<int>(count), header, s)) return;
    const std::vector<double> b = columnBounds(columns, corner[0], s);
    for (std::size_t i = 0; i < count; ++i)
      drawRow(data[next + i], b, corner[1] - 9 * s - 5 * s * static_cast<double>(i), s);
    next += count;
    if (count == static_cast<std::size_t>(rows)) corner[0] += shift;
  }
}

// The length of (dx, dy, dz). Far-out nodes overflow the sum of squares:
// their length is taken scaled by the largest part, and reads as a real.
double barLength(double dx, double dy, double dz) {
  const double squares = dx * dx + dy * dy + dz * dz;
  if (std::isfinite(squares)) return std::sqrt(squares);
  const double largest = std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)});
  if (!std::isfinite(largest)) return largest;  // inf, or nan
  const double x = dx / largest, y = dy / largest, z = dz / largest;
  return largest * std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void cmdOutputTables() {
  ModelStore& model = modelStore();
  if (model.parts.empty() || model.bars.empty()) {
    showMessage(L"没有可用数据\n请确保加载正确\n", L"数据错误");
    return;
  }
  wchar_t nameBuffer[DUNVALE_REPLY_CHARS] = {0};
  if (qbGetString(0, L"\n-请输入构件名称: \n", nameBuffer) != DUNVALE_RTNORM) return;
  const std::wstring name = nameBuffer;

  int storedRows = kDefaultRows;
  double storedScale = kDefaultScale;
  readScaleSettings(storedRows, storedScale);
  // A value out of range is told and asked for again; an empty answer
  // keeps the stored one.
  double s = storedScale;
  for (;;) {
    double answer = 0;
    const int rc = qbGetReal(format(L"\n-请确定绘图比例<%ls>: ", scaleText(storedScale).c_str()).c_str(), &answer);
    if (rc == DUNVALE_RTCAN) return;
    if (rc != DUNVALE_RTNORM) break;
    if (answer >= kMinScale && answer <= kMaxSetting) {
      s = answer;
      break;
    }
    qbPrintf(L"%ls", L"\n绘图比例应在0.001到1000000000之间");
  }
  int rows = storedRows;
  for (;;) {
    int answer = 0;
    const int rc = qbGetInt(format(L"\n-请确定表格行数<%d>: ", storedRows).c_str(), &answer);
    if (rc == DUNVALE_RTCAN) return;
    if (rc != DUNVALE_RTNORM) break;
    if (answer >= 1 && answer <= kMaxSetting) {
      rows = answer;
      break;
    }
    qbPrintf(L"%ls", L"\n表格行数应在1到1000000000之间");
  }
  // Only what the user changed: another run may have stored the other value.
  if (s != storedScale || rows != storedRows)
    changeScaleSettings(s != storedScale ? std::optional<double>(s) : std::nullopt,
                        rows != storedRows ? std::optional<int>(rows) : std::nullopt);
  unstorableEntities = 0;
  struct Report {
    ~Report() {
      if (unstorableEntities > 0) qbPrintf(L"\n有%d个对象超出图形范围,未绘制", unstorableEntities);
    }
  } report;

  // Node number drawing.
  double base[3];
  if (askPoint(nullptr, L"\n请选择节点图相对基准点", base) != DUNVALE_RTNORM) return;
  std::set<int> numberedNodes;
  DrawnEnds ends;
  for (const auto& [id, part] : model.parts) {
    const std::pair<int, const Point3*> nodes[2] = {{part.firstNode, &part.firstEnd},
                                                    {part.secondNode, &part.secondEnd}};
    for (const auto& [node, at] : nodes) {
      if (!numberedNodes.insert(node).second) continue;
      NewObject t = newText(at->data(), std::to_wstring(node), 3 * s);
      if (t && moveBy(t.get(), base)) place(t);
    }
    NewObject line(LineCreate(part.firstEnd.data(), part.secondEnd.data()));
    if (!line || !moveBy(line.get(), base)) continue;
    double a[3], b[3];
    LineStartPoint(line.get(), a);
    LineEndPoint(line.get(), b);
    if (place(line)) {
      ends.add(a);
      ends.add(b);
    }
  }
  drawTitle(name + L"节点编号图", ends, s);

  // Bar number drawing.
  if (askPoint(nullptr, L"\n请选择杆件图相对基准点", base) != DUNVALE_RTNORM) return;
  std::set<int> numberedBars;
  ends = DrawnEnds();
  for (const auto& [id, part] : model.parts) {
    NewObject line(LineCreate(part.firstEnd.data(), part.secondEnd.data()));
    if (!line || !moveBy(line.get(), base)) continue;
    double a[3], b[3];
    LineStartPoint(line.get(), a);
    LineEndPoint(line.get(), b);
    if (!place(line)) continue;
    ends.add(a);
    ends.add(b);
    if (!numberedBars.insert(id).second) continue;
    double d[3] = {part.secondEnd[0] - part.firstEnd[0], part.secondEnd[1] - part.firstEnd[1],
                   part.secondEnd[2] - part.firstEnd[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len > 0)
      for (double& c : d) c /= len;
    const double angle = std::acos(std::min(1.0, std::fabs(d[0])));
    const bool same = (d[0] > 0 && d[1] > 0) || (d[0] < 0 && d[1] < 0);
    const double rotation = same ? angle : -angle;
    const double shift[3] = {(same ? -1 : 1) * std::sin(angle) * 0.5 * s, std::cos(angle) * 0.5 * s, 0};
    const double mid[3] = {(part.firstEnd[0] + part.secondEnd[0]) / 2, (part.firstEnd[1] + part.secondEnd[1]) / 2,
                           (part.firstEnd[2] + part.secondEnd[2]) / 2};
    NewObject t = newText(mid, std::to_wstring(id), 3 * s, rotation);
    if (!t) continue;
    TextSetHorizontalMode(t.get(), 1);
    TextSetAlignmentPoint(t.get(), mid);
    if (!moveBy(t.get(), shift) || !moveBy(t.get(), base)) continue;
    TextAdjustAlignment(t.get(), CurrentDataBase());
    place(t);
  }
  drawTitle(name + L"杆件编号图", ends, s);

  // Node coordinate table.
  double corner[3];
  if (askPoint(nullptr, L"\n请选择节点表相对基准点", corner) != DUNVALE_RTNORM) return;
  {
    const double at[3] = {corner[0], corner[1] + s, 0};
    NewObject title = newText(at, name + L"节点坐标表", 3 * s);
    place(title);
  }
  std::vector<std::vector<std::wstring>> nodeRows;
  for (int node : numberedNodes) {
    auto it = model.nodes.find(node);
    if (it == model.nodes.end()) continue;
    nodeRows.push_back({std::to_wstring(node) + L" ", roundedText(it->second[0]) + L" ",
                        roundedText(it->second[1]) + L" ", roundedText(it->second[2]) + L" "});
  }
  drawPagedTable({name + L"节点坐标表", L"节点编号", L"节点X坐标(mm)", L"节点Y坐标(mm)", L"节点Z坐标(mm)"},
                 nodeRows, corner, rows, 90 * s, s);

  // Bar section table.
  if (askPoint(nullptr, L"\n请选择杆件表相对基准点", corner) != DUNVALE_RTNORM) return;
  {
    const double at[3] = {corner[0], corner[1] + s, 0};
    NewObject title = newText(at, name + L"杆件截面表", 3 * s);
    place(title);
  }
  std::vector<std::vector<std::wstring>> barRows;
  for (int id : numberedBars) {
    auto it = model.bars.find(id);
    if (it == model.bars.end()) continue;
    const BarRecord& bar = it->second;
    std::wstring section = bar.sectionName.str();
    if (auto at = section.find(L"热钢管"); at != std::wstring::npos) section.replace(at, 3, L"圆管");
    const double dx = bar.secondPoint[0] - bar.firstPoint[0], dy = bar.secondPoint[1] - bar.firstPoint[1],
                 dz = bar.secondPoint[2] - bar.firstPoint[2];
    const double length = std::floor(barLength(dx, dy, dz) + 0.5);
    barRows.push_back({std::to_wstring(id), section, roundedText(length)});
  }
  drawPagedTable({name + L"杆件截面表", L"杆件编号", L"杆件截面", L"节间长度(mm)"}, barRows, corner, rows, 70 * s, s);
}

}  // namespace skarnet
