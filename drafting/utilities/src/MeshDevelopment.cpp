// Triangle-mesh development: qbDevelopTriMesh unfolds a mesh of lines into a
// flat pattern with node numbers before and after on layers of their own.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "Dunvale.h"
#include "MeshDevelopment.h"
#include "EntityAccess.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

// Picks a set of lines and three points, builds a mesh in the frame of the triangle those points
// span, unfolds it with developPositions and draws the result. The first two picks become the
// fixed nodes, at local (0,0,0) and (|P2−P1|,0,0), so they must coincide with mesh nodes. Drawing
// happens only when no triangle pair is folded and every developed point is storable; a large
// residual only warns. iterationCount outlives each run and becomes the default offered by the
// next prompt.
int iterationCount = 5;
// Largest bar difference, in per cent of the bar, of a development that
// counts as exact.
constexpr double kResidualPercent = 0.1;
// Most iterations of one run (each solves the whole mesh once).
constexpr int kMaxIterations = 1000;

MeshPoint minus(const MeshPoint& a, const MeshPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const MeshPoint& a, const MeshPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MeshPoint cross(const MeshPoint& a, const MeshPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back as it is rather than as NaN, so the collinearity test in developTriMesh
// sees a zero cross product.
MeshPoint unit(const MeshPoint& a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? MeshPoint{a.x / l, a.y / l, a.z / l} : a;
}

// The named layer of the database, created with the colour when missing: a
// new id cell, null when it cannot be made, nullObjectId without a table.
ObjectIdHandle ensureLayerId(const wchar_t* name, DataBaseHandle database, int colorIndex) {
    DbObjectHandle table = nullptr;
    if (!LayerTable(database, &table, true)) return nullObjectId;
    ObjectIdHandle id = nullptr;
    DbObjectHandle record = nullptr;
    if (LayerTableRecordAt(table, name, &record, false)) {
        id = DbObjectId(record);
        CloseDbObject(record);
    } else {
        record = CreateLayerTableRecord();
        if (record) {
            LayerTableRecordSetName(record, name);
            LayerTableRecordSetColorIndex(record, colorIndex);
            // The record is closed only after a successful add; if the add fails it is freed and
            // null is returned, which every caller treats as no layer.
            if (LayerTableAdd2(table, record, &id)) CloseDbObject(record);
            else {
                FreeDbObject(record);
                id = nullptr;
            }
        }
    }
    CloseDbObject(table);
    return id;
}

// Node numbers in the plane of the triangle, at the world points.
void drawNodeNumbers(const MeshStruct& mesh, const std::vector<MeshPoint>& points, ObjectIdHandle layer) {
    const double origin[3] = {0, 0, 0};
    const double x[3] = {mesh.e1.x, mesh.e1.y, mesh.e1.z};
    const double y[3] = {mesh.e2.x, mesh.e2.y, mesh.e2.z};
    const double z[3] = {mesh.n.x, mesh.n.y, mesh.n.z};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Labels count from one: node index 0 is labelled "1".
        const std::wstring label = std::to_wstring(i + 1);
        DbObjectHandle text = TextCreate2(origin, label.c_str(), nullObjectId, 0, 0);
        if (!text) continue;
        // The text is made at the origin and turned onto the triangle's axes first, so setting its
        // position afterwards moves it without leaving the triangle's plane.
        MatrixHandle matrix = CreateMatrix(nullptr);
        if (matrix) {
            MatrixSetCoordSystem(matrix, origin, x, y, z);
            EntityTransformBy(text, matrix);
            FreeMatrix(matrix);
        }
        const MeshPoint w = mesh.toWorld(points[i]);
        const double at[3] = {w.x, w.y, w.z};
        TextSetPosition(text, at);
        if (layer && layer != nullObjectId) EntitySetLayerId(text, layer);
        AppendEntityToCurDbs1(text);
    }
}

void drawDevelopment(const MeshStruct& mesh, const std::vector<MeshPoint>& positions) {
    DataBaseHandle database = CurrentDataBase();
    // Layers for the developed bars, the numbers before and the numbers after, with colours 1, 2
    // and 3.
    ObjectIdHandle layers[3] = {ensureLayerId(L"杆件_展开后", database, 1), ensureLayerId(L"编号_展开前", database, 2),
                                ensureLayerId(L"编号_展开后", database, 3)};
    const int count = static_cast<int>(positions.size());
    for (const bar& b : mesh.bars) {
        // A bar of no length (both ends on one node) was left out.
        if (b.first < 0 || b.second < 0 || b.first >= count || b.second >= count || b.first == b.second) continue;
        const MeshPoint s = mesh.toWorld(positions[static_cast<std::size_t>(b.first)]);
        const MeshPoint e = mesh.toWorld(positions[static_cast<std::size_t>(b.second)]);
        const double start[3] = {s.x, s.y, s.z}, end[3] = {e.x, e.y, e.z};
        DbObjectHandle line = LineCreate(start, end);
        if (!line) continue;
        if (layers[0] && layers[0] != nullObjectId) EntitySetLayerId(line, layers[0]);
        AppendEntityToCurDbs1(line);
    }
    // mesh.nodes keep their local z, so the first numbering lands on the original 3D nodes; the
    // developed positions have z 0 and lie in the triangle's plane.
    drawNodeNumbers(mesh, mesh.nodes, layers[1]);
    drawNodeNumbers(mesh, positions, layers[2]);
    for (ObjectIdHandle id : layers)
        if (id && id != nullObjectId) FreeObjectId(id);
}

void developMesh(MeshStruct& mesh) {
    // Nodes match when every local coordinate is within 1e-8, so a picked point off the mesh gives
    // -1 here.
    const int fixedA = mesh.findNode(mesh.p1Local);
    const int fixedB = mesh.findNode(mesh.p2Local);
    if (fixedA < 0 || fixedB < 0) {
        qbPrintf(L"\n%lf,%lf,%lf--%lf,%lf,%lf\n固定点必须在三角网格上", mesh.p1Local.x, mesh.p1Local.y, mesh.p1Local.z,
                 mesh.p2Local.x, mesh.p2Local.y, mesh.p2Local.z);
        return;
    }
    wchar_t prompt[64];
    std::swprintf(prompt, 64, L"\n迭代次数<%d>:", iterationCount);
    int asked = iterationCount;
    // Only cancel ends the command; any other status keeps whatever value `asked` holds
    // afterwards.
    if (qbGetInt(prompt, &asked) == DUNVALE_RTCAN) return;
    if (asked > kMaxIterations) {
        qbPrintf(L"\n迭代次数太多:%d>%d", asked, kMaxIterations);
        return;
    }
    // Stored before the check below, so an answer of 0 ends this run and also makes the next
    // prompt offer <0>.
    iterationCount = asked;
    if (iterationCount < 1) return;

    // The bars counted are those the development uses: a line of no length
    // is left out (and told), a line selected twice counts twice.
    const int nodeCount = static_cast<int>(mesh.nodes.size());
    // usableBars drops bars with an end out of range or of no length, so the difference from
    // mesh.bars counts the left-out lines.
    const int barCount = static_cast<int>(usableBars(mesh.bars, mesh.nodes).size());
    const int zeroLengthBars = static_cast<int>(mesh.bars.size()) - barCount;
    qbPrintf(L"\n节点数目:%d 单元数目:%d", nodeCount, barCount);
    if (nodeCount > 5000) {
        qbPrintf(L"\n节点数目太多,超过5000,请先分块展开.");
        return;
    }
    // The error is printed only when zero-length lines caused the shortage; otherwise the return
    // is silent.
    if (barCount < 3 || nodeCount < 3) {
        if (zeroLengthBars > 0) qbPrintf(L"\n错误：%d根杆件长度为0，其余杆件不足3根，无法展开。", zeroLengthBars);
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::time_point started = Clock::now();
    std::vector<MeshPoint> positions;
    const auto outcome = developPositions(
        mesh.nodes, mesh.bars, fixedA, fixedB, iterationCount, positions, [&](int i, const DevelopmentStep& step) {
            const long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
            qbPrintf(L"\n-------------------------------------------------------------\n第%d次迭代开始......", i);
            qbPrintf(L"第%d次迭代结束,子迭代%d次,节点坐标更新.耗时%d毫秒.\n\t\t原线段总长:%.3lf 现线段总长:%.3lf "
                     L"差值:%.3lf,单根线段最大差值%.3lf 比例:%.3lf%%",
                     i, step.subIterations, static_cast<int>(ms), step.restTotal, step.currentTotal,
                     step.restTotal - step.currentTotal, step.largestDifference, step.largestPercent);
            // Restarting the clock after each report makes every reported time cover one iteration
            // only, not the run so far.
            started = Clock::now();
        });
    switch (outcome.status) {
        case DevelopmentStatus::Done: break;
        case DevelopmentStatus::NotPositive:
            if (outcome.pointBars > 0)
                qbPrintf(L"\n错误：第%d次迭代有%d根杆件在投影中长度接近0（与所选三角形垂直），无法展开，请选择其他三角形。",
                         outcome.iteration, outcome.pointBars);
            else
                qbPrintf(L"\n错误：第%d次迭代的刚度矩阵不正定，网格不稳定，展开停止。", outcome.iteration);
            return;
        case DevelopmentStatus::OutOfMemory: qbPrintf(L"\n错误：内存不足，无法展开网格。"); return;
    }
    if (outcome.zeroLengthBars > 0 || outcome.isolatedNodes > 0)
        qbPrintf(L"\n已忽略%d根长度为0的杆件和%d个不在任何杆件上的节点（孤立节点留在投影位置）。",
                 outcome.zeroLengthBars, outcome.isolatedNodes);
    // Bar lengths alone cannot tell a triangle from its mirror image: a
    // pattern folded over itself is refused whatever its residual.
    if (outcome.foldedEdges > 0) {
        qbPrintf(L"\n错误：展开结果有%d处相邻三角形翻折重叠，不是有效的展开图，未绘制。", outcome.foldedEdges);
        return;
    }
    // Written as a negation so that a NaN percentage also warns; the pattern is still drawn after
    // the warning.
    if (!(outcome.largestPercent <= kResidualPercent)) {
        qbPrintf(L"\n警告：单根线段最大差值比例%.3lf%%超过%.1lf%%，网格不可展开，结果不是精确的展开图。",
                 outcome.largestPercent, kResidualPercent);
    }
    // Every point drawn must be one the drawing can store.
    for (const MeshPoint& p : positions) {
        const MeshPoint w = mesh.toWorld(p);
        const double at[3] = {w.x, w.y, w.z};
        // Checked on world coordinates, which are what the drawing stores; one bad point draws
        // nothing at all.
        if (!storablePoint(at)) {
            qbPrintf(L"\n点的坐标超出范围，展开结果未绘制。");
            return;
        }
    }
    drawDevelopment(mesh, positions);
}

void developTriMesh() {
    ToolSelection selection;
    if (!selection.select(L"\n选择三角网格:")) return;
    double p[3][3];
    if (askPoint(nullptr, L"\n在三角网格中选取一个三角形的第一个点(1/3):", p[0]) != DUNVALE_RTNORM) return;
    if (askPoint(p[0], L"\n此三角形的第二个点(2/3):", p[1]) != DUNVALE_RTNORM) return;
    if (askPoint(p[1], L"\n此三角形的第三个点(3/3):", p[2]) != DUNVALE_RTNORM) return;
    // Picks arrive in the user coordinate system and are turned into world coordinates, the system
    // the line endpoints are read in.
    for (auto& point : p) ucsToWcs(point);
    const MeshPoint P1{p[0][0], p[0][1], p[0][2]}, P2{p[1][0], p[1][1], p[1][2]}, P3{p[2][0], p[2][1], p[2][2]};
    const MeshPoint d2 = minus(P2, P1), d3 = minus(P3, P1);
    // The test is on the squared length, so points closer than 1e-4 count as one.
    if (dot(d2, d2) < 1e-8) {
        qbPrintf(L"\n错误：第一个点和第二个点不能重合！");
        return;
    }
    if (dot(d3, d3) < 1e-8) {
        qbPrintf(L"\n错误：第一个点和第三个点不能重合！");
        return;
    }
    // With unit vectors the cross product's length is the sine of the angle at P1, so the test
    // rejects angles whose sine is below 1e-8, whatever the triangle's size.
    const MeshPoint c = cross(unit(d2), unit(d3));
    if (std::sqrt(dot(c, c)) < 1e-8) {
        qbPrintf(L"\n错误：三个点必须不共线");
        return;
    }
    const long count = selection.size();
    // Fewer than three selected objects end the command silently, before any mesh is built.
    if (count <= 2) return;
    MeshStruct mesh(P1, P2, P3);
    for (long i = 0; i < count; ++i) {
        IdCell id(selection.idAt(i));
        if (!id.get() || id.get() == nullObjectId) continue;
        OpenedEntity entity(id.get(), false);
        if (!entity || !IsKindOf(entity.get(), typeDbLine)) continue;
        double s[3], e[3];
        LineStartPoint(entity.get(), s);
        LineEndPoint(entity.get(), e);
        // Ends within tolerance of an existing node reuse it, so shared ends join the lines; a
        // line selected twice still adds two bars.
        mesh.addMeshLine({s[0], s[1], s[2]}, {e[0], e[1], e[2]});
    }
    // The selection is given up before the solve, which may run for a long time.
    selection.release();
    developMesh(mesh);
}

}  // namespace

// Entry point: allocation failure and any other exception from the whole command are turned into a
// message here, so none leaves the command.
void runDevelopTriMesh() {
    try {
        developTriMesh();
    } catch (const std::bad_alloc&) {
        qbPrintf(L"\n错误：内存不足，无法展开网格。");
    } catch (...) {
        qbPrintf(L"\n错误：网格展开失败。");
    }
}

}  // namespace tessary
