// Triangle-mesh generation commands: triangulated grids of lines over curves
// and sweeps, circles across curve ends, and the outline of a flat network's
// closed cells.
#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Dunvale.h"
#include "EntityAccess.h"
#include "PolygonLoops.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

struct P3 {
    double x = 0, y = 0, z = 0;
};
using PointRow = std::vector<P3>;

// Each generator's division counts, kept between runs.
struct Divisions {
    int u = 10, v = 10;
};
Divisions byCurves, bySweep, bySweep2;

bool acceptedCurve(DbObjectHandle entity) {
    for (ClassDescriptor type : {typeDbLine, typeDbCircle, typeDbArc, typeDbEllipse, typeDbSpline, typeDbPolyline,
                                 typeDb2dPolyline, typeDb3dPolyline})
        if (IsKindOf(entity, type)) return true;
    return false;
}

// Most divisions in one direction, and of a whole mesh (U x V cells, three
// lines each): beyond them a mesh is more lines than a drawing can take in
// reasonable time.
constexpr int kMaxDivisions = 10000;
constexpr long long kMaxCells = 100000;

// Asks U and V; false when either prompt is cancelled or the counts are too
// many (told). Each count is kept for the next run as soon as its own prompt
// accepts it, so a U entered before V is cancelled or refused is offered
// again; a refused count is not kept.
bool askDivisions(Divisions& d) {
    for (int* value : {&d.u, &d.v}) {
        const bool isU = value == &d.u;
        wchar_t prompt[64];
        std::swprintf(prompt, 64, isU ? L"\nU分段数目<%d>:" : L"\nV分段数目<%d>:", *value);
        int answer = *value;
        if (qbGetInt(prompt, &answer) == DUNVALE_RTCAN) return false;
        if (answer < 2) answer = 2;
        if (answer > kMaxDivisions) {
            qbPrintf(L"\n分段数目太多:%d>%d", answer, kMaxDivisions);
            return false;
        }
        if (!isU && static_cast<long long>(d.u) * answer > kMaxCells) {
            qbPrintf(L"\n网格太密:%d×%d>%lld", d.u, answer, kMaxCells);
            return false;
        }
        *value = answer;
    }
    return true;
}

void appendLine(const P3& a, const P3& b) {
    const double s[3] = {a.x, a.y, a.z}, e[3] = {b.x, b.y, b.z};
    if (DbObjectHandle line = LineCreate(s, e)) AppendEntityToCurDbs1(line);
}

// N + 1 points at equal distances along the curve; a point the curve cannot
// give stops the row short, so callers leave it out.
PointRow divideCurveByLength(DbObjectHandle curve, int n) {
    PointRow row;
    double from = 0, to = 0, d0 = 0, d1 = 0;
    if (!CurveStartParam(curve, &from) || !CurveEndParam(curve, &to) || !CurveDistAtParam(curve, from, &d0) ||
        !CurveDistAtParam(curve, to, &d1) || n < 0)
        return row;
    const double step = (d1 - d0) / n;
    double p[3];
    if (!CurveStartPoint(curve, p)) return row;
    row.push_back({p[0], p[1], p[2]});
    double distance = d0;
    for (int i = 1; i < n; ++i) {
        distance += step;
        if (!CurvePointAtDist(curve, distance, p)) return row;
        row.push_back({p[0], p[1], p[2]});
    }
    if (n > 0) {
        if (!CurveEndPoint(curve, p)) return row;
        row.push_back({p[0], p[1], p[2]});
    }
    return row;
}

// The curve's length along its parameters; 0 when the curve cannot tell.
double curveLength(DbObjectHandle curve) {
    double from = 0, to = 0, d0 = 0, d1 = 0;
    if (!CurveStartParam(curve, &from) || !CurveEndParam(curve, &to) || !CurveDistAtParam(curve, from, &d0) ||
        !CurveDistAtParam(curve, to, &d1))
        return 0;
    return std::fabs(d1 - d0);
}

double distance(const P3& a, const P3& b) { return std::hypot(std::hypot(a.x - b.x, a.y - b.y), a.z - b.z); }

// Twice the area of the triangle, without overflow for storable points.
double doubleArea(const P3& a, const P3& b, const P3& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return std::hypot(std::hypot(uy * vz - uz * vy, uz * vx - ux * vz), ux * vy - uy * vx);
}

// Draws the triangle strips over the rows: for each row the lines between
// its consecutive points, then, towards a following row of the same length,
// a rung at every index and a diagonal from point j + 1 to point j of the
// next row. Lines of no length (the rows of a curve shrunk to a point, as at
// the apex of a cone) are left out. Nothing is drawn, and the reason told,
// when a point lies beyond the drawing's range or no triangle of the strips
// has an area (curves of zero length, or all on one another).
void drawTriangleStrips(const std::vector<PointRow>& rows) {
    std::vector<std::pair<P3, P3>> lines;
    double extent = 0;
    for (const PointRow& row : rows)
        for (const P3& p : row) {
            const double point[3] = {p.x, p.y, p.z};
            if (!storablePoint(point)) {
                printText(L"\n点的坐标超出范围，未绘制网格");
                return;
            }
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
    // Lengths and areas below these, against the mesh's size, are none.
    const double zeroLength = extent * 1e-12;
    bool anyArea = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PointRow& row = rows[r];
        for (std::size_t j = 0; j + 1 < row.size(); ++j) lines.emplace_back(row[j], row[j + 1]);
        if (r + 1 >= rows.size() || rows[r + 1].size() != row.size()) continue;
        const PointRow& next = rows[r + 1];
        for (std::size_t j = 0; j < row.size(); ++j) {
            lines.emplace_back(row[j], next[j]);
            if (j + 1 >= row.size()) continue;
            lines.emplace_back(row[j + 1], next[j]);
            const double size = std::max(distance(row[j], next[j + 1]), distance(row[j + 1], next[j]));
            if (doubleArea(row[j], row[j + 1], next[j]) > zeroLength * size ||
                doubleArea(row[j + 1], next[j + 1], next[j]) > zeroLength * size)
                anyArea = true;
        }
    }
    if (!anyArea) {
        printText(L"\n所选曲线长度为0或相互重合，不能生成网格");
        return;
    }
    for (const auto& [a, b] : lines)
        if (distance(a, b) > zeroLength) appendLine(a, b);
}

// Columns of the rows (column k = point k of every row), each resampled
// through a spline into v + 1 points; columns that do not divide are left out.
std::vector<PointRow> resampledColumns(const std::vector<PointRow>& rows, int u, int v) {
    std::vector<PointRow> columns;
    for (int k = 0; k <= u; ++k) {
        std::vector<double> fit;
        for (const PointRow& row : rows) {
            const P3& p = row[static_cast<std::size_t>(k)];
            fit.insert(fit.end(), {p.x, p.y, p.z});
        }
        DbObjectHandle spline = SplineCreate1(fit.data(), static_cast<int>(rows.size()), 4, 0);
        if (!spline) continue;
        PointRow column = divideCurveByLength(spline, v);
        FreeDbObject(spline);
        if (static_cast<int>(column.size()) == v + 1) columns.push_back(std::move(column));
    }
    return columns;
}

// The first entity of a selection asked with the prompt, opened for reading
// when it is an accepted curve.
DbObjectHandle askCurve(const wchar_t* prompt) {
    ToolSelection selection;
    if (!selection.select(prompt, false)) return nullptr;
    IdCell id(selection.idAt(0));
    if (!id.get()) return nullptr;
    DbObjectHandle entity = OpenDbEntity(id.get(), false);
    if (entity && !acceptedCurve(entity)) {
        CloseDbObject(entity);
        return nullptr;
    }
    return entity;
}

bool transformBy(DbObjectHandle entity, MatrixHandle matrix) {
    const bool ok = matrix && EntityTransformBy(entity, matrix);
    if (matrix) FreeMatrix(matrix);
    return ok;
}

MatrixHandle translation(double x, double y, double z) {
    MatrixHandle m = CreateMatrix(nullptr);
    const double v[3] = {x, y, z};
    if (m) MatrixSetToTranslation(m, v);
    return m;
}

// The rows of the profile carried along the path; false when a curve call
// or a transformation fails.
bool sweepRows(DbObjectHandle profile, const double base[3], DbObjectHandle path, int u, int v,
               std::vector<PointRow>& rows) {
    double from = 0, to = 0, d0 = 0, d1 = 0;
    if (!CurveStartParam(path, &from) || !CurveEndParam(path, &to) || !CurveDistAtParam(path, from, &d0) ||
        !CurveDistAtParam(path, to, &d1))
        return false;
    const double step = (d1 - d0) / v;
    double t0[3];
    if (!CurveFirstDeriv1(path, from, t0)) return false;
    for (int k = 0; k <= v; ++k) {
        if (k == 0) {
            PointRow row = divideCurveByLength(profile, u);
            if (static_cast<int>(row.size()) == u + 1) rows.push_back(std::move(row));
            continue;
        }
        double t[3], p[3];
        if (k < v) {
            double param = 0;
            if (!CurveParamAtDist(path, d0 + k * step, &param) || !CurveFirstDeriv1(path, param, t) ||
                !CurvePointAtParam(path, param, p))
                return false;
        } else if (!CurveFirstDeriv1(path, to, t) || !CurveEndPoint(path, p)) {
            return false;
        }
        DbObjectHandle copy = DbObjectClone(profile);
        if (!copy) return false;
        const bool moved = transformBy(copy, translation(-base[0], -base[1], -base[2])) &&
                           transformBy(copy, MatrixVecRoToVec(t0, t)) &&
                           transformBy(copy, translation(base[0], base[1], base[2])) &&
                           transformBy(copy, translation(p[0] - base[0], p[1] - base[1], p[2] - base[2]));
        PointRow row;
        if (moved) row = divideCurveByLength(copy, u);
        FreeDbObject(copy);
        if (!moved) return false;
        if (static_cast<int>(row.size()) == u + 1) rows.push_back(std::move(row));
    }
    return true;
}

void sweep(Divisions& d, bool throughSplines) {
    if (!askDivisions(d)) return;
    DbObjectHandle profile = askCurve(L"\n选择扫略曲线:");
    if (!profile) return;
    double base[3];
    if (askPoint(nullptr, L"\n扫略曲线基点:", base) != DUNVALE_RTNORM) {
        CloseDbObject(profile);
        return;
    }
    ucsToWcs(base);
    DbObjectHandle path = askCurve(L"\n选择扫略路径:");
    if (!path) {
        CloseDbObject(profile);
        return;
    }
    // A profile or a path of no length sweeps no surface.
    if (!(curveLength(profile) > 0) || !(curveLength(path) > 0)) {
        CloseDbObject(path);
        CloseDbObject(profile);
        printText(L"\n所选曲线长度为0或相互重合，不能生成网格");
        return;
    }
    std::vector<PointRow> rows;
    const bool ok = sweepRows(profile, base, path, d.u, d.v, rows);
    CloseDbObject(path);
    CloseDbObject(profile);
    if (!ok || rows.size() < 2) return;
    if (throughSplines) drawTriangleStrips(resampledColumns(rows, d.u, d.v));
    else drawTriangleStrips(rows);
}

// A circle across the curve at the parameter; nothing where the curve has
// no direction (a curve of zero length).
void tangentCircle(DbObjectHandle curve, double param, double radius) {
    double t[3], p[3];
    if (!CurveFirstDeriv1(curve, param, t) || !CurvePointAtParam(curve, param, p)) return;
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (!(length > 1e-12) || !std::isfinite(length)) return;
    const double normal[3] = {t[0] / length, t[1] / length, t[2] / length};
    DbObjectHandle circle = CircleCreate2(p, normal, radius);
    if (!circle) return;
    // A circle reaching beyond the drawing's range is not drawn.
    const double none[3] = {0, 0, 0};
    if (storableAfter(circle, none)) {
        AppendEntityToCurDbs1(circle);
    } else {
        FreeDbObject(circle);
        printText(L"\n圆超出范围，未绘制");
    }
}

// The regions of one run of qbPlaneMeshFigure and the points being collected.
std::vector<PointRow> regionList;
PointRow collected;

void regionCellCallback(int event, double x, double y, double z, int) {
    if (event == 1) {
        collected.push_back({x, y, z});
    } else if (event == 0) {
        if (collected.size() >= 3) regionList.push_back(collected);
        collected.clear();
    }
}

struct Segment {
    P3 a, b;
    int uses = 1;
};

bool samePoint(const P3& p, const P3& q) {
    return std::fabs(p.x - q.x) < 1e-8 && std::fabs(p.y - q.y) < 1e-8 && std::fabs(p.z - q.z) < 1e-8;
}

}  // namespace

void cmdGenTriMeshByCurves() {
    if (!askDivisions(byCurves)) return;
    qbPrintf(L"\n依次选择曲线:");
    std::vector<DbObjectHandle> curves;
    for (;;) {
        ToolSelection selection;
        if (!selection.select(nullptr, false)) break;
        for (long i = 0, n = selection.size(); i < n; ++i) {
            IdCell id(selection.idAt(i));
            OpenedEntity entity(id.get(), false);
            if (!entity || !acceptedCurve(entity.get())) continue;
            if (DbObjectHandle clone = DbObjectClone(entity.get())) curves.push_back(clone);
            break;
        }
    }
    std::vector<PointRow> rows;
    for (DbObjectHandle curve : curves) {
        if (curves.size() >= 2) {
            PointRow row = divideCurveByLength(curve, byCurves.u);
            if (static_cast<int>(row.size()) == byCurves.u + 1) rows.push_back(std::move(row));
        }
        FreeDbObject(curve);
    }
    if (rows.size() < 2) return;
    drawTriangleStrips(resampledColumns(rows, byCurves.u, byCurves.v));
}

void cmdGenTriMeshBySweep() { sweep(bySweep, true); }

void cmdGenTriMeshBySweep2() { sweep(bySweep2, false); }

void cmdCurveEndPointTangent() {
    double radius = 0;
    if (qbGetReal(L"\n输入半径:", &radius) != DUNVALE_RTNORM) return;
    if (radius <= 0) radius = 1;
    if (!storable(radius)) {
        printText(L"\n半径太大");
        return;
    }
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        if (!id.get() || id.get() == nullObjectId) continue;
        OpenedEntity curve(id.get(), false);
        if (!curve || !acceptedCurve(curve.get())) continue;
        double from = 0, to = 0;
        if (CurveStartParam(curve.get(), &from)) tangentCircle(curve.get(), from, radius);
        if (CurveEndParam(curve.get(), &to)) tangentCircle(curve.get(), to, radius);
    }
}

void cmdPlaneMeshFigure() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    PolygonSetHandle set = PolygonSetCreate();
    if (!set) return;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        OpenedEntity line(id.get(), false);
        if (!line || !IsKindOf(line.get(), typeDbLine)) continue;
        double s[3], e[3];
        LineStartPoint(line.get(), s);
        LineEndPoint(line.get(), e);
        PolygonSetAddEdge(set, s[0], s[1], s[2], e[0], e[1], e[2], 0, 0);
    }
    selection.release();
    // Every run finds its own regions: the list starts empty.
    regionList.clear();
    collected.clear();
    const auto started = std::chrono::steady_clock::now();
    PolygonSetGetPolygon(set, regionCellCallback);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    qbPrintf(L"\n寻找结束,共找到%d个区域,费时:%d毫秒", static_cast<int>(regionList.size()), static_cast<int>(ms));
    std::vector<Segment> segments;
    for (const PointRow& region : regionList)
        for (std::size_t k = 0; k < region.size(); ++k) {
            const P3& a = region[k];
            const P3& b = region[(k + 1) % region.size()];
            bool found = false;
            for (Segment& s : segments)
                if ((samePoint(s.a, a) && samePoint(s.b, b)) || (samePoint(s.a, b) && samePoint(s.b, a))) {
                    ++s.uses;
                    found = true;
                    break;
                }
            if (!found) segments.push_back({a, b, 1});
        }
    for (const Segment& s : segments)
        if (s.uses == 1) appendLine(s.a, s.b);
    PolygonSetDelete(set);
    regionList.clear();
}

}  // namespace tessary
