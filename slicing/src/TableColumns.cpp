// qbTableColumnDel, qbTableColumnCompute and qbTableColumnTotal: commands on
// tables drawn as lines and texts.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "BridgeHandles.h"
#include "Commands.h"
#include "EntityWindow.h"
#include "NumberText.h"
#include "TableColumns.h"

namespace skarnet {

namespace {

struct LinePoints {
  double s[3];
  double e[3];
};

std::optional<LinePoints> linePoints(ObjectIdHandle id) {
  OpenObject e(id, false);
  if (!e.is(typeDbLine)) return std::nullopt;
  LinePoints p;
  LineStartPoint(e.get(), p.s);
  LineEndPoint(e.get(), p.e);
  return p;
}

// The tolerance is 1e-6. A zero-length line counts as both horizontal and vertical, so
// deleteColumn puts it in both lists.
bool horizontal(const LinePoints& p) { return std::fabs(p.s[1] - p.e[1]) < 1e-6; }
bool vertical(const LinePoints& p) { return std::fabs(p.s[0] - p.e[0]) < 1e-6; }

bool moveEntity(DbObjectHandle entity, double dx) {
  Matrix m;
  const double v[3] = {dx, 0, 0};
  m.translation(v);
  return EntityTransformBy(entity, m.get());
}

// The numeric value of a text entity, when its whole string is one number.
std::optional<double> numericText(DbObjectHandle text) {
  return numericValue(textString(text, 64));
}

}  // namespace

// Any code other than A, S, M or D returns x unchanged; D with v equal to 0 gives an infinity or
// NaN.
double columnResult(double x, wchar_t op, double v) {
  switch (op) {
    case L'A': return x + v;
    case L'S': return x - v;
    case L'M': return x * v;
    case L'D': return x / v;
    default: return x;
  }
}

std::optional<long long> computeColumnValue(double x, wchar_t op, double v) {
  return roundedInteger(columnResult(x, op, v));
}

// A non-finite result, such as 1e308 M 10, gives none, which the compute command counts as
// refused.
std::optional<std::wstring> computeColumnText(double x, wchar_t op, double v) {
  const double r = columnResult(x, op, v);
  if (!std::isfinite(r)) return std::nullopt;
  return roundedText(r);
}

// Deletes column k of one table.
void deleteColumn(const IdSet& table, int k) {
  // Column k lies between the sorted vertical lines k-1 and k (counted from 0), so at least k+1
  // verticals are needed; k=3 needs four.
  if (k < 1) return;
  struct Line {
    ObjectIdHandle id;
    LinePoints p;
  };
  std::vector<Line> hs, vs;
  std::vector<ObjectIdHandle> others;
  for (ObjectIdHandle id : table) {
    auto p = linePoints(id);
    if (!p) {
      others.push_back(id);
      continue;
    }
    if (horizontal(*p)) hs.push_back({id, *p});
    if (vertical(*p)) vs.push_back({id, *p});
  }
  if (static_cast<std::size_t>(k) + 1 > vs.size()) return;
  // Both sorts go by the start point only, and stable_sort keeps the set order for lines that tie.
  std::stable_sort(hs.begin(), hs.end(), [](const Line& a, const Line& b) { return a.p.s[1] < b.p.s[1]; });
  std::stable_sort(vs.begin(), vs.end(), [](const Line& a, const Line& b) { return a.p.s[0] < b.p.s[0]; });
  const Line& left = vs[static_cast<std::size_t>(k) - 1];
  const Line& right = vs[static_cast<std::size_t>(k)];
  // With verticals at x = 0, 10, 25 and 40 and k=2, xL=10, xR=25 and w=15.
  const double xL = left.p.s[0], xR = right.p.s[0], w = std::fabs(xR - xL);

  // The border is opened first: when it cannot be written nothing changes.
  OpenObject border(left.id, true);
  if (!border) return;

  for (ObjectIdHandle id : others) {
    OpenObject t(id, true);
    if (!t.is(typeDbText)) continue;
    double p[3];
    // Texts in column 1, and texts with default alignment, are placed by their position; all other
    // texts are placed by their alignment point.
    if (k == 1 || TextIsDefaultAlignment(t.get())) TextPosition(t.get(), p);
    else TextAlignmentPoint(t.get(), p);
    const double x = p[0];
    // Texts strictly inside the column are erased; texts at or right of xR (within 1e-6) move left
    // by w; texts at or left of xL stay where they are.
    if (xL < x && x < xR) EraseDbObject(t.get());
    else if (x > xR || std::fabs(x - xR) < 1e-6) moveEntity(t.get(), -w);
  }
  EraseDbObject(border.get());
  border.close();
  // The right border and every line further right move left by w, so in the example the lines at
  // 25 and 40 end up at 10 and 25. The erased left border is skipped by id.
  for (const Line& v : vs) {
    if (v.id == left.id || !(v.p.s[0] > xL)) continue;
    OpenObject e(v.id, true);
    if (e) moveEntity(e.get(), -w);
  }
  // Every horizontal line is shortened by w at its end with the larger x; when both ends share x,
  // the start point moves.
  for (const Line& h : hs) {
    OpenObject e(h.id, true);
    if (!e) continue;
    if (h.p.s[0] < h.p.e[0]) {
      const double p[3] = {h.p.e[0] - w, h.p.e[1], h.p.e[2]};
      LineSetEndPoint(e.get(), p);
    } else {
      const double p[3] = {h.p.s[0] - w, h.p.s[1], h.p.s[2]};
      LineSetStartPoint(e.get(), p);
    }
  }
}

void cmdTableColumnDel() {
  SelectionSet selection;
  if (selectEntities(L"\n请选择表:", selection) != DUNVALE_RTNORM) return;
  int k = 0;
  if (qbGetInt(L"\n请输入删除列:", &k) != DUNVALE_RTNORM) return;
  IdSet all, lines;
  const long n = selection.length();
  for (long i = 0; i < n; ++i) {
    IdCell id = selection.id(i);
    OpenObject e(id.get(), false);
    if (!e) continue;
    if (e.is(typeDbLine)) lines.insert(cloneCell(id.get()));
    e.close();
    all.insert(std::move(id));
  }
  selection.free();
  // The windows take each table from this copy of the selection.
  IdSet pool = all.copy();

  // Each round handles one table: the one under the highest remaining horizontal line. The command
  // ends when no horizontal line is left.
  while (!lines.empty()) {
    ObjectIdHandle top = nullptr;
    LinePoints topPoints{};
    for (ObjectIdHandle id : lines) {
      auto p = linePoints(id);
      if (!p || !horizontal(*p)) continue;
      if (!top || p->s[1] > topPoints.s[1]) {
        top = id;
        topPoints = *p;
      }
    }
    if (!top) return;
    const double* L = topPoints.s[0] <= topPoints.e[0] ? topPoints.s : topPoints.e;
    const double* R = topPoints.s[0] <= topPoints.e[0] ? topPoints.e : topPoints.s;
    std::optional<double> bottom;
    {
      OpenObject topLine(top, false);
      for (ObjectIdHandle id : lines) {
        if (!topLine) break;
        OpenObject other(id, false);
        if (!other.is(typeDbLine)) continue;
        double* points = nullptr;
        int count = 0;
        // Only a line that meets the top line in exactly one point, at the x of its right end,
        // counts as the right border; the y of its other end becomes the table's bottom.
        if (!EntityIntersectWith1(other.get(), topLine.get(), 0, &points, &count)) continue;
        const double ix = points[0], iy = points[1];
        FreePointArray(points);
        if (count != 1 || std::fabs(ix - R[0]) >= 1e-6) continue;
        double s[3], e[3];
        LineStartPoint(other.get(), s);
        LineEndPoint(other.get(), e);
        bottom = std::fabs(s[1] - iy) < 1e-6 ? e[1] : s[1];
        break;
      }
    }
    // When no right border is found, the command ends and the tables still left are not changed.
    if (!bottom) return;
    // The window reaches 2 units past each edge; a top line from (0,100) to (50,100) with a bottom
    // at 20 gives (-2,102) to (52,18).
    const double tl[2] = {L[0] - 2, L[1] + 2}, br[2] = {R[0] + 2, *bottom - 2};
    IdSet table;
    takeEntitiesInWindow(tl, br, table, pool);
    // Ids of this table leave the line list, so later rounds look for tables only among the lines
    // that remain.
    for (ObjectIdHandle id : table) {
      all.erase(id);
      lines.erase(id);
    }
    // The top line always leaves, so that every round makes progress.
    lines.erase(top);
    deleteColumn(table, k);
  }
}

void cmdTableColumnCompute() {
  SelectionSet selection;
  if (selectEntities(L"\n请选择表中可以进行运算的列:", selection) != DUNVALE_RTNORM) return;
  qbInitGet(1, L"A S M D");
  wchar_t op[DUNVALE_REPLY_CHARS] = {0};
  if (qbGetKword(L"\n加(A)减(S)乘(M)除(D)[A/S/M/D]:", op) != DUNVALE_RTNORM) return;
  double v = 0;
  if (qbGetReal(L"\n输入数值:", &v) != DUNVALE_RTNORM) return;
  const wchar_t code = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(op[0])));
  // Dividing by zero is refused before any cell is touched.
  if (code == L'D' && v == 0) return;
  const long n = selection.length();
  long refused = 0;  // cells whose result is not a number stay as they were
  for (long i = 0; i < n; ++i) {
    IdCell id = selection.id(i);
    OpenObject t(id.get(), true);
    // Non-text entities and texts that are not a single number are skipped without being counted;
    // only non-finite results raise the refused count.
    if (!t.is(typeDbText)) continue;
    auto x = numericText(t.get());
    if (!x) continue;
    const std::optional<std::wstring> r = computeColumnText(*x, code, v);
    if (!r) {
      ++refused;
      continue;
    }
    double p[3];
    TextPosition(t.get(), p);
    TextSetPosition(t.get(), p);
    TextSetString(t.get(), r->c_str());
    TextSetHorizontalMode(t.get(), 2);
    EntitySetColorIndex(t.get(), 11);
  }
  if (refused > 0) qbPrintf(L"\n有%ld个数值的结果超出范围，未改动", refused);
}

// Every text that reads as one number is summed and everything else is ignored, so a selection
// without numbers writes a total of 0.
void cmdTableColumnTotal() {
  SelectionSet selection;
  if (selectEntities(L"\n请选择表中进行求和的列:\n", selection) != DUNVALE_RTNORM) return;
  double at[3] = {0, 0, 0};
  if (askPoint(nullptr, L"\n点选求和数值的插入点\n", at) != DUNVALE_RTNORM) return;
  const long n = selection.length();
  if (n <= 0) return;
  double total = 0;
  for (long i = 0; i < n; ++i) {
    IdCell id = selection.id(i);
    OpenObject t(id.get(), false);
    if (!t.is(typeDbText)) continue;
    if (auto x = numericText(t.get())) total += *x;
  }
  selection.free();
  // A total past the range of numbers (texts of 1e308, "inf") has no number
  // to write.
  const std::optional<std::wstring> shown = totalText(total);
  if (!shown) {
    qbPrintf(L"%ls", L"\n合计超出范围，未生成文本");
    return;
  }
  // The total text is 300 units high.
  NewObject text(TextCreate2(at, shown->c_str(), nullObjectId, 300, 0));
  if (!text) return;
  EntitySetColorIndex(text.get(), 11);
  text.append();
}

}  // namespace skarnet
