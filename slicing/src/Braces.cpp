// qbBraces and qbGenerateBraces: braces over the cells of chord layers, the
// cells found by the polygon loops library.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>
#include <vector>

#include "Braces.h"
#include "BridgeHandles.h"
#include "Commands.h"
#include "Model3D3S.h"
#include "PolygonLoops.h"

namespace skarnet {

// The height of the running qbBraces (negated for downward braces).
double braceHeight = 0;

namespace {

struct ChordCell {
  std::vector<Point3> vertices;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

std::vector<Point3> cellVertices;
// Cells of the running qbBraces whose apex the drawing could not store.
int unstorableApexes = 0;
std::vector<ChordCell> chordCells;
double boxMinX, boxMinY, boxMaxX, boxMaxY;

void resetBox() {
  boxMinX = boxMinY = std::numeric_limits<double>::infinity();
  boxMaxX = boxMaxY = -std::numeric_limits<double>::infinity();
}

void appendLine(const Point3& a, const Point3& b) {
  NewObject line(LineCreate(a.data(), b.data()));
  line.append();
}

// Lines of a selection as segments of a polygon set.
void addLines(SelectionSet& selection, PolygonSetHandle set) {
  const long n = selection.length();
  for (long i = 0; i < n; ++i) {
    IdCell id = selection.id(i);
    OpenObject e(id.get(), false);
    if (!e.is(typeDbLine)) continue;
    double s[3], t[3];
    LineStartPoint(e.get(), s);
    LineEndPoint(e.get(), t);
    PolygonSetAddEdge(set, s[0], s[1], s[2], t[0], t[1], t[2], 0, 0);
  }
}

struct PolygonSetOwner {
  PolygonSetHandle set = PolygonSetCreate();
  ~PolygonSetOwner() { PolygonSetDelete(set); }
};

}  // namespace

// Draws the pyramid of the cell reported so far.
void braceCellCallback(int event, double x, double y, double z, int) {
  if (event == 1) {
    cellVertices.push_back({x, y, z});
    return;
  }
  if (event != 0) return;
  const std::vector<Point3> v = std::move(cellVertices);
  cellVertices.clear();
  const std::size_t n = v.size();
  if (n < 3) return;
  Point3 c{0, 0, 0};
  for (const Point3& p : v)
    for (int k = 0; k < 3; ++k) c[k] += p[k] / static_cast<double>(n);
  const double e1[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
  const double e2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
  double N[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                 e1[0] * e2[1] - e1[1] * e2[0]};
  if (N[2] < 0)
    for (double& d : N) d = -d;
  const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  const double l2 = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
  // Three collinear first vertices give no plane: the cell gets no pyramid.
  if (!(len > 1e-12 * l1 * l2) || !std::isfinite(len)) return;
  const Point3 apex{c[0] + braceHeight * N[0] / len, c[1] + braceHeight * N[1] / len,
                    c[2] + braceHeight * N[2] / len};
  // An apex beyond what the drawing stores (a far cell and a tall height)
  // gives no braces; the cells left out are told at the end.
  if (!storablePoint(apex.data())) {
    ++unstorableApexes;
    return;
  }
  for (const Point3& p : v) appendLine(p, apex);
}

// Collects the cells of chord layer 1.
void chordCellCallback(int event, double x, double y, double z, int) {
  if (event == 1) {
    cellVertices.push_back({x, y, z});
    boxMinX = std::min(boxMinX, x);
    boxMinY = std::min(boxMinY, y);
    boxMaxX = std::max(boxMaxX, x);
    boxMaxY = std::max(boxMaxY, y);
    return;
  }
  if (event != 0) return;
  chordCells.push_back({std::move(cellVertices), boxMinX, boxMinY, boxMaxX, boxMaxY});
  cellVertices.clear();
  resetBox();
}

void cmdBraces() {
  SelectionSet selection;
  if (selectEntities(L"\n请选择弦层:", selection) != DUNVALE_RTNORM) return;
  double height = 0;
  if (qbGetReal(L"\n输入高度:", &height) != DUNVALE_RTNORM) return;
  // A height the drawing cannot store makes no apex: told, as a point would be.
  if (!storable(height)) {
    qbPrintf(L"%ls", L"\n点的坐标超出范围");
    return;
  }
  braceHeight = height;
  unstorableApexes = 0;
  qbInitGet(1, L"U D");
  wchar_t answer[DUNVALE_REPLY_CHARS] = {0};
  if (qbGetKword(L"\n向上(U)或者向下(D)生成[U/D]:", answer) != DUNVALE_RTNORM) return;
  if (!(std::towlower(static_cast<wint_t>(answer[0])) == L'u' && answer[1] == 0)) braceHeight = -braceHeight;
  PolygonSetOwner set;
  addLines(selection, set.set);
  selection.free();
  cellVertices.clear();
  PolygonSetGetPolygon(set.set, braceCellCallback);
  cellVertices.clear();
  if (unstorableApexes > 0) qbPrintf(L"\n点的坐标超出范围: %d个网格未生成腹杆", unstorableApexes);
}

void cmdGenerateBraces() {
  SelectionSet first, second;
  if (selectEntities(L"\n请选择弦层1:", first) != DUNVALE_RTNORM) return;
  if (askSelection(L"\n请选择弦层2:", second) != DUNVALE_RTNORM) return;
  PolygonSetOwner set;
  addLines(first, set.set);
  first.free();
  cellVertices.clear();
  chordCells.clear();
  resetBox();
  PolygonSetGetPolygon(set.set, chordCellCallback);
  cellVertices.clear();

  std::vector<Point3> nodes;
  auto addNode = [&](const double p[3]) {
    for (const Point3& q : nodes)
      if (std::fabs(q[0] - p[0]) < 1e-6 && std::fabs(q[1] - p[1]) < 1e-6 && std::fabs(q[2] - p[2]) < 1e-6)
        return;
    nodes.push_back({p[0], p[1], p[2]});
  };
  const long n = second.length();
  for (long i = 0; i < n; ++i) {
    IdCell id = second.id(i);
    OpenObject e(id.get(), false);
    if (!e.is(typeDbLine)) continue;
    double s[3], t[3];
    LineStartPoint(e.get(), s);
    LineEndPoint(e.get(), t);
    addNode(t);
    addNode(s);
  }
  second.free();

  for (const Point3& p : nodes) {
    for (const ChordCell& cell : chordCells) {
      if (!(cell.minX < p[0] && p[0] < cell.maxX && cell.minY < p[1] && p[1] < cell.maxY)) continue;
      PolygonHandle polygon = PolygonCreate();
      for (const Point3& v : cell.vertices) PolygonAddPoint(polygon, v[0], v[1]);
      const bool in = PolygonIsPointIn(polygon, p[0], p[1]);
      PolygonDelete(polygon);
      if (!in) continue;
      for (const Point3& v : cell.vertices) appendLine(v, p);
      break;
    }
  }
  chordCells.clear();
}

}  // namespace skarnet
