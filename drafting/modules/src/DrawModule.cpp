// drawModule, the drag sampler, the module text style and point picking.
#include "DrawModule.h"

#include "Dunvale.h"
#include "EntityContainer.h"
#include "ModuleLibrary.h"
#include "ModuleRun.h"
#include "Pliskow.h"
#include "ToolCommands.h"
#include "qbEntity.h"

namespace tessary {

namespace {

// The selection set being dragged and the drag's base point (world).
struct DragState {
    // A zero pair means no set is being dragged. dragTranslateSampler then skips the redraw step,
    // and dragPass resets the pair to zero after every drag.
    long set[2] = {0, 0};
    double base[3] = {0, 0, 0};
} g_drag;

// The module dialog and the single-category dialog each fill in their own request (pending, name,
// count). dialogRoad in DrawCommands.cpp reads it after the dialog returns, clears pending and
// asks for count points.
PointPickRequest g_moduleDialogRequest;
PointPickRequest g_singleDialogRequest;

const wchar_t kTextStyle[] = L"qb_文字样式";

// Frees each handle and empties the vector, so no handle can be freed twice.
void freeIds(std::vector<ObjectIdHandle>& ids) {
    for (ObjectIdHandle id : ids) FreeObjectId(id);
    ids.clear();
}

// Opens every entity for write, applies `action` and closes it again.
template <class Action>
void forEachEntity(const std::vector<ObjectIdHandle>& ids, Action action) {
    for (ObjectIdHandle id : ids) {
        // Opened for write. An entity that fails to open is skipped, and the next id is still
        // processed.
        DbObjectHandle entity = OpenDbEntity(id, true);
        if (!entity) continue;
        action(entity);
        CloseDbObject(entity);
    }
}

// One pass with a single point input: evaluate, append, drag. True when the
// drag was accepted (a new pass follows). What the run reports is printed once
// for each copy placed: by the first pass before its drag (so it is told even
// when that drag is cancelled), by a later one when its copy is placed, not
// for the copy that follows the cursor after the last placement (the same
// module and inputs, erased at the cancel). A pass that made nothing to place
// prints it at once.
bool dragPass(XmlNode& module, XmlNode& output, xExpression& context, XmlNode& settings,
              const InputRecord& record, bool first) {
    // ids collects only the entities that really reached the database; they are later either moved
    // to the picked point or erased.
    DataBaseHandle db = CurrentDataBase();
    std::vector<ObjectIdHandle> ids;
    std::vector<std::wstring> report;
    {
        // The run lives only in this block. Its entities are added to the database here, and only
        // their ids and the report outlive it.
        ModuleRun run(context, settings);
        run.run(output);
        report = runReport(module.GetProperty(L"Name"), run);
        for (qbEntityBase& entity : *run.container) {
            ObjectIdHandle id = AddPliskowDataBase(&entity, db);
            if (!id) continue;
            // An id equal to nullObjectId is freed and dropped, so every id kept names a real
            // entity.
            if (ObjectIdEqual(id, nullObjectId)) {
                FreeObjectId(id);
                continue;
            }
            ids.push_back(id);
        }
    }
    auto print = [&report] {
        for (const std::wstring& line : report) qbPrintf(L"%ls", line.c_str());
    };
    // With no ids the report is printed and false ends drawModule's loop. Otherwise only the first
    // pass prints here; later passes print after an accepted drag.
    if (ids.empty() || first) print();
    if (ids.empty()) return false;

    // The first successful qbSSAdd gets nullptr and starts a new set; later ones add to it. An id
    // without a name stays out of the set but is still moved or erased below.
    long set[2] = {0, 0};
    bool haveSet = false;
    for (ObjectIdHandle id : ids) {
        long name[2] = {0, 0};
        if (!qbGetAdsName(name, id)) continue;
        long out[2] = {0, 0};
        if (qbSSAdd(name, haveSet ? set : nullptr, out) == DUNVALE_RTNORM) {
            set[0] = out[0];
            set[1] = out[1];
            haveSet = true;
        }
    }
    // The drag offset is measured from the input's current value, taken as the base point.
    const xPoint3D base = record.value->toPoint();
    // Filled before qbDragGen, because dragTranslateSampler reads g_drag on every cursor move.
    g_drag.set[0] = set[0];
    g_drag.set[1] = set[1];
    g_drag.base[0] = base.x;
    g_drag.base[1] = base.y;
    g_drag.base[2] = base.z;
    double picked[3] = {0, 0, 0};
    const std::wstring prompt = L"\n" + record.caption + L":";
    // Without a selection set there is nothing to drag, so the pass acts as if cancelled and
    // erases what it added.
    const int result = haveSet ? qbDragGen(set, prompt.c_str(), 0, dragTranslateSampler, picked)
                               : DUNVALE_RTCAN;
    bool accepted = false;
    // picked comes back in user coordinates and is converted to world in place; a failed
    // conversion also counts as a cancel.
    if (result == DUNVALE_RTNORM && ucsToWcs(picked)) {
        // Example: base (10,0,0) and picked (15,2,0) give a move of (5,2,0) for every entity.
        const double move[3] = {picked[0] - base.x, picked[1] - base.y, picked[2] - base.z};
        MatrixHandle matrix = CreateMatrix(nullptr);
        if (matrix) {
            MatrixSetToTranslation(matrix, move);
            forEachEntity(ids, [&](DbObjectHandle entity) {
                EntityTransformBy(entity, matrix);
                // A moved hatch computes its pattern lines again.
                if (IsKindOf(entity, typeDbHatch)) HatchEvaluateHatch(entity, false);
            });
            FreeMatrix(matrix);
        }
        accepted = true;
        if (!first) print();
    } else {
        // Cancel or failure: the copy that was following the cursor is erased from the drawing.
        forEachEntity(ids, [](DbObjectHandle entity) { EraseDbObject(entity); });
    }
    freeIds(ids);
    if (haveSet) qbSSFree(set);
    // Cleared so that a later sampler call sees no set and redraws nothing.
    g_drag.set[0] = g_drag.set[1] = 0;
    return accepted;
}

}  // namespace

// Items without a value are skipped. Each value is cloned, so the records own their values apart
// from the items.
InputRecords recordsOf(const InputItems& items) {
    InputRecords records;
    for (const auto& item : items) {
        if (!item->value) continue;
        InputRecord record;
        record.value.reset(item->value->Clone());
        record.name = item->name;
        record.type = item->type;
        record.caption = item->caption;
        record.disabled = item->disabled;
        records.push_back(std::move(record));
    }
    return records;
}

void ensureModuleTextStyle(DataBaseHandle database) {
    DbObjectHandle table = nullptr;
    // Does nothing without a database or a readable text style table. The table is closed before
    // TextStyleAdd runs.
    if (!database || !TextStyleTable(database, &table, false) || !table) return;
    const bool has = TextStyleTableHas1(table, kTextStyle);
    CloseDbObject(table);
    if (!has) TextStyleAdd(database, L"romans.shx", L"hztxt.shx", kTextStyle);
}

// Each call redraws every entity of the dragged set in mode 2, then returns an identity matrix
// with the translation in its last column. Example: base (10,0,0) and cursor (12,3,0) in world
// give column (2,3,0).
int dragTranslateSampler(const double cursor[3], double matrix[4][4]) {
    long count = 0;
    if (g_drag.set[0] || g_drag.set[1]) {
        qbSSLength(g_drag.set, &count);
        for (long i = 0; i < count; ++i) {
            long name[2] = {0, 0};
            if (qbSSName(g_drag.set, i, name) == DUNVALE_RTNORM) qbRedraw(name, 2);
        }
    }
    double world[3] = {cursor[0], cursor[1], cursor[2]};
    ucsToWcs(world);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
    for (int i = 0; i < 3; ++i) matrix[i][3] = world[i] - g_drag.base[i];
    return DUNVALE_RTNORM;
}

void drawModule(XmlNode* module, const InputRecords& records) {
    // The text style is ensured first, so a null module still gets it.
    ensureModuleTextStyle(CurrentDataBase());
    if (!module) return;
    XmlNode settings;
    std::wstring scaleText;
    // Without readable drawing settings nothing is drawn.
    if (!readDrawingSettings(settings, scaleText)) return;

    xExpression context;
    // Each record value is cloned into the context, followed by drawingMode, M_PI and the drawing
    // scale read from the settings.
    for (const InputRecord& record : records) context.AddVariant(record.value->Clone());
    context.AddVariant(new xInt(L"drawingMode", 1));
    context.AddVariant(new xReal(L"M_PI", kScriptPi));
    context.AddVariant(new xReal(L"drawingScale", drawingScaleOf(scaleText)));

    XmlNode* output = childNamed(*module, L"Output");
    XmlNode* input = childNamed(*module, L"Input");
    if (!output || !input || records.empty()) return;

    // toAsk counts the enabled point inputs. Exactly one selects the drag placement; two or more
    // select points asked on the command line.
    int toAsk = 0;
    for (const InputRecord& record : records)
        if (record.type == L"point" && !record.disabled) ++toAsk;
    if (toAsk == 0) return;

    const std::wstring moduleName = module->GetProperty(L"Name");
    // The loop has no exit of its own. Drawing ends only when a prompt is refused, a conversion
    // fails or a drag is not accepted, and first is true on the first pass only.
    for (bool first = true;; first = false) {
        bool havePrevious = false;
        double previous[3] = {0, 0, 0};  // the previous point as picked (user coordinates)
        for (const InputRecord& record : records) {
            if (record.type != L"point" || record.disabled) continue;
            // With a single point input only that record is handled; the break skips any remaining
            // records.
            if (toAsk == 1) {
                if (!dragPass(*module, *output, context, settings, record, first)) return;
                break;
            }
            const std::wstring prompt = L"\n" + record.caption + L":";
            double point[3] = {0, 0, 0};
            // From the second point on, the previous pick in user coordinates is passed as the
            // base point of the prompt.
            if (qbGetPoint(havePrevious ? previous : nullptr, prompt.c_str(), point) != DUNVALE_RTNORM)
                return;
            std::copy(point, point + 3, previous);
            havePrevious = true;
            if (!ucsToWcs(point)) return;
            // The picked point, converted to world, is added to the context under the input's
            // name.
            context.AddVariant(new xPoint(record.name, point[0], point[1], point[2]));
        }
        // With two or more points the module runs once per pass after all points are given, and
        // its entities go straight into the drawing without a drag.
        if (toAsk >= 2) {
            ModuleRun run(context, settings);
            run.run(*output);
            reportRun(moduleName, run);
            AddEntitiesToCADDataBase(run.container, CurrentDataBase());
        }
    }
}

PointPickRequest& moduleDialogPickRequest() { return g_moduleDialogRequest; }
PointPickRequest& singleDialogPickRequest() { return g_singleDialogRequest; }

// A count of zero or less returns true with no points. On any failure points is emptied, so the
// caller never gets a partial list.
bool pickPoints(int count, std::vector<xPoint3D>& points) {
    points.clear();
    double previous[3] = {0, 0, 0};
    for (int i = 1; i <= count; ++i) {
        const std::wstring prompt = L"\n输入第" + std::to_wstring(i) + L"个点:";
        double point[3] = {0, 0, 0};
        // From the second point on, the previous pick (user coordinates) is offered as the base
        // point.
        if (qbGetPoint(i > 1 ? previous : nullptr, prompt.c_str(), point) != DUNVALE_RTNORM) {
            points.clear();
            return false;
        }
        std::copy(point, point + 3, previous);
        if (!ucsToWcs(point)) {
            points.clear();
            return false;
        }
        points.push_back(xPoint3D{point[0], point[1], point[2]});
    }
    return true;
}

}  // namespace tessary
