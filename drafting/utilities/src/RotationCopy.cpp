// Rotated copy and paste: a group copied once with a base point and a
// direction, pasted at new base points turned towards a point or along a
// curve.
#include <algorithm>
#include <cmath>
#include <vector>

#include "EntityAccess.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

// The rotation source: copies in no database, normalised to the origin and
// +X, and the drawing they were copied from (their layers and styles refer
// to it, so they are pasted only there). The copies are freed when a new
// source replaces them, when the plug-in unloads and at exit.
struct RotationSource {
    std::vector<DbObjectHandle> copies;
    DataBaseHandle drawing = nullptr;

    RotationSource() = default;
    RotationSource(const RotationSource&) = delete;
    RotationSource& operator=(const RotationSource&) = delete;
    ~RotationSource() { clear(); }

    void clear() {
        for (DbObjectHandle copy : copies) FreeDbObject(copy);
        copies.clear();
        drawing = nullptr;
    }
};

RotationSource g_source;

const double kXAxis[3] = {1, 0, 0};

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void unitOrX(double v[3]) {
    const double l = length(v);
    if (l < 1e-6) {
        v[0] = 1, v[1] = 0, v[2] = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

// A point in world coordinates: the prompts answer in the user's.
int getWorldPoint(const double* base, const wchar_t* prompt, double out[3]) {
    const int status = askPoint(base, prompt, out);
    if (status == DUNVALE_RTNORM) ucsToWcs(out);
    return status;
}

void transform(DbObjectHandle entity, MatrixHandle first, MatrixHandle second) {
    EntityTransformBy(entity, first);
    EntityTransformBy(entity, second);
}

// A rotation from one direction to another, the identity for a null one.
MatrixHandle rotation(const double from[3], const double to[3], const double* check) {
    if (length(check) < 1e-6) return MatrixIdentity(CreateMatrix(nullptr));
    return MatrixVecRoToVec(from, to);
}

// True when the source may be pasted into the current drawing; prints why not.
bool sourceReady() {
    if (g_source.copies.empty()) {
        printText(L"\n未找到源，请先复制。");
        return false;
    }
    if (g_source.drawing != CurrentDataBase()) {
        printText(L"\n源来自另一图形，请在当前图形中重新复制。");
        return false;
    }
    return true;
}

void paste(const double base[3], const double unitDirection[3]) {
    MatrixHandle turn = rotation(kXAxis, unitDirection, unitDirection);
    MatrixHandle shift = MatrixSetToTranslation(CreateMatrix(nullptr), base);
    for (DbObjectHandle copy : g_source.copies) {
        DbObjectHandle fresh = DbObjectClone(copy);
        if (!fresh) continue;
        transform(fresh, turn, shift);
        AppendEntityToCurDbs1(fresh);
    }
    FreeMatrix(turn);
    FreeMatrix(shift);
}

}  // namespace

void clearRotationSource() { g_source.clear(); }

void cmdCopyRotationSource() {
    std::vector<DbObjectHandle> copies;
    {
        ToolSelection selection;
        if (!selection.select(L"\n选择:")) return;
        for (long i = 0; i < selection.size(); ++i) {
            OpenObject entity(selection.openAt(i, false));
            if (!entity) continue;
            if (DbObjectHandle copy = DbObjectClone(entity.get())) copies.push_back(copy);
        }
    }
    if (copies.empty()) return;
    double base[3] = {0, 0, 0}, towards[3] = {0, 0, 0};
    double picked[3] = {0, 0, 0};
    if (askPoint(nullptr, L"\n基点:", picked) != DUNVALE_RTNORM ||
        getWorldPoint(picked, L"\n方向点:", towards) != DUNVALE_RTNORM) {
        // A cancelled copy leaves the source as it was.
        for (DbObjectHandle copy : copies) FreeDbObject(copy);
        return;
    }
    std::copy(picked, picked + 3, base);
    ucsToWcs(base);
    const double minus[3] = {-base[0], -base[1], -base[2]};
    const double direction[3] = {towards[0] - base[0], towards[1] - base[1], towards[2] - base[2]};
    MatrixHandle shift = MatrixSetToTranslation(CreateMatrix(nullptr), minus);
    MatrixHandle turn = rotation(direction, kXAxis, direction);
    for (DbObjectHandle copy : copies) transform(copy, shift, turn);
    FreeMatrix(shift);
    FreeMatrix(turn);
    g_source.clear();
    g_source.copies = std::move(copies);
    g_source.drawing = CurrentDataBase();
}

void cmdPasteRotationSource1() {
    if (!sourceReady()) return;
    for (;;) {
        double picked[3], base[3], towards[3];
        if (askPoint(nullptr, L"\n基点:", picked) != DUNVALE_RTNORM) return;
        if (getWorldPoint(picked, L"\n方向点:", towards) != DUNVALE_RTNORM) return;
        std::copy(picked, picked + 3, base);
        ucsToWcs(base);
        double u[3] = {towards[0] - base[0], towards[1] - base[1], towards[2] - base[2]};
        unitOrX(u);
        paste(base, u);
    }
}

void cmdPasteRotationSource2() {
    if (!sourceReady()) return;
    double picked[3], towards[3];
    if (askPoint(nullptr, L"\n方向点:", picked) != DUNVALE_RTNORM) return;
    std::copy(picked, picked + 3, towards);
    ucsToWcs(towards);
    for (;;) {
        double base[3];
        if (getWorldPoint(picked, L"\n基点:", base) != DUNVALE_RTNORM) return;
        double u[3] = {towards[0] - base[0], towards[1] - base[1], towards[2] - base[2]};
        unitOrX(u);
        paste(base, u);
    }
}

void cmdPasteRotationSource3() {
    if (!sourceReady()) return;
    for (bool first = true;; first = false) {
        DbObjectHandle curve = nullptr;
        {
            // Only the first round takes the pick-first selection; later
            // rounds ask, so a selection without a curve cannot repeat.
            ToolSelection selection;
            if (!selection.select(L"\n选择曲线:", first)) return;
            for (long i = 0; i < selection.size() && !curve; ++i) {
                OpenObject entity(selection.openAt(i, false));
                if (entity && isCurve(entity.get())) curve = DbObjectClone(entity.get());
            }
        }
        if (!curve) {
            printText(L"\n未选择曲线");
            continue;
        }
        double base[3];
        if (getWorldPoint(nullptr, L"\n基点:", base) != DUNVALE_RTNORM) {
            FreeDbObject(curve);
            return;
        }
        double u[3];
        if (!CurveFirstDeriv2(curve, base, u)) {
            printText(L"\n获取方向不成功");
        } else {
            unitOrX(u);
            paste(base, u);
        }
        FreeDbObject(curve);
    }
}

}  // namespace tessary
