// Selections, id cells and entity access shared by the tool commands.
#include "EntityAccess.h"

#include <cmath>
#include <exception>
#include <new>

#include "Morvask.h"
#include "os/codepage.h"

namespace tessary {

// The old id is freed through reset before the other's id is taken. The other cell is left empty
// so that only one cell frees the id. Self-assignment does nothing.
IdCell& IdCell::operator=(IdCell&& other) noexcept {
    if (this != &other) {
        reset(other.id_);
        other.id_ = nullptr;
    }
    return *this;
}

// The caller takes over the id, and this cell then frees nothing.
ObjectIdHandle IdCell::release() {
    ObjectIdHandle id = id_;
    id_ = nullptr;
    return id;
}

void IdCell::reset(ObjectIdHandle id) {
    // Null and nullObjectId are never freed; any other id is freed once, before it is replaced.
    if (id_ && id_ != nullObjectId) FreeObjectId(id_);
    id_ = id;
}

void OpenObject::close() {
    // Closing twice is harmless, because the handle is cleared after the first close.
    if (object_) CloseDbObject(object_);
    object_ = nullptr;
}

bool ToolSelection::select(const wchar_t* prompt, bool pickFirst) {
    // An earlier selection is freed first, so select can be called again on the same holder.
    release();
    // Mode "I" takes the pick-first set. When pickFirst is false, the error status is set directly
    // so that the prompt below runs.
    int status = pickFirst ? qbSSGet(L"I", nullptr, nullptr, nullptr, set_) : DUNVALE_RTERROR;
    // Only an error from the pick-first attempt leads to prompting; a cancel there falls through
    // to the status check and returns false.
    if (status == DUNVALE_RTERROR) {
        if (prompt) {
            const wchar_t* prompts[2] = {prompt, L""};
            status = qbSSGet(L":$", prompts, nullptr, nullptr, set_);
        } else {
            status = qbSSGet(nullptr, nullptr, nullptr, nullptr, set_);
        }
    }
    if (status != DUNVALE_RTNORM) return false;
    // held_ is set before the length is read, so an empty or unreadable set is still freed by
    // release.
    held_ = true;
    long length = 0;
    if (qbSSLength(set_, &length) != DUNVALE_RTNORM || length < 1) {
        release();
        return false;
    }
    size_ = length;
    return true;
}

// Each call makes a new id cell that the caller must free, for instance by holding it in an
// IdCell.
ObjectIdHandle ToolSelection::idAt(long index) const {
    if (!held_) return nullptr;
    long name[2] = {0, 0};
    if (qbSSName(set_, index, name) != DUNVALE_RTNORM) return nullptr;
    ObjectIdHandle id = nullptr;
    if (!GetObjectId(&id, name)) return nullptr;
    return id;
}

DbObjectHandle ToolSelection::openAt(long index, bool forWrite) const {
    // The id cell is freed on return, after the entity has been opened.
    IdCell id(idAt(index));
    if (!id) return nullptr;
    return OpenDbEntity(id.get(), forWrite);
}

void ToolSelection::release() {
    if (held_) qbSSFree(set_);
    held_ = false;
    size_ = 0;
}

// IsKindOf must return exactly 1; a null entity or a null type gives false.
bool isKind(DbObjectHandle entity, ClassDescriptor type) { return entity && type && IsKindOf(entity, type) == 1; }

bool isCurve(DbObjectHandle entity) {
    for (ClassDescriptor type : {typeDbLine, typeDbCircle, typeDbArc, typeDbEllipse, typeDbSpline, typeDbPolyline,
                                 typeDb2dPolyline, typeDb3dPolyline})
        if (isKind(entity, type)) return true;
    return false;
}

void printText(const std::wstring& text) { qbPrintf(L"%ls", text.c_str()); }

void guardedToolCommand(const wchar_t* commandName, void (*body)()) {
    // What the command changed before the failure stays; the user is told
    // that it stopped and why.
    std::wstring reason;
    // Handlers are tried in order. bad_alloc is caught before std::exception, from which it
    // derives, and xExpressionError keeps its own message. An empty what() text becomes the
    // unknown-error text.
    try {
        body();
        return;
    } catch (const std::bad_alloc&) {
        reason = L"内存不足";
    } catch (const xExpressionError& error) {
        reason = error.message();
    } catch (const std::exception& error) {
        reason = os::from_utf8(error.what());
        if (reason.empty()) reason = L"未知错误";
    } catch (...) {
        reason = L"未知错误";
    }
    // Printing the failure is itself guarded, so an exception from qbPrintf does not leave the
    // command either.
    try {
        qbPrintf(L"\n命令%ls执行失败：%ls", commandName ? commandName : L"", reason.c_str());
    } catch (...) {
    }
}

bool storable(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxStorable; }

bool storablePoint(const double point[3]) {
    return storable(point[0]) && storable(point[1]) && storable(point[2]);
}

int askPoint(const double* basePoint, const wchar_t* prompt, double point[3]) {
    const int status = qbGetPoint(basePoint, prompt, point);
    // Only a normal answer is checked; other statuses are returned unchanged.
    if (status == DUNVALE_RTNORM && !storablePoint(point)) {
        printText(L"\n点的坐标超出范围");
        return DUNVALE_RTCAN;
    }
    return status;
}

bool storableAfter(DbObjectHandle entity, const double offset[3], double factor, const double base[3]) {
    double corners[2][3];
    // Only the two extent corners are moved. Each coordinate becomes (c - base) * factor + base +
    // offset; for example, corner 10 with base 2, factor 3 and offset 1 gives 27.
    if (!entity || !EntityGeomExtents(entity, corners[0], corners[1])) return true;
    for (auto& c : corners)
        for (int k = 0; k < 3; ++k) {
            const double b = base ? base[k] : 0;
            c[k] = (c[k] - b) * factor + b + offset[k];
        }
    return storablePoint(corners[0]) && storablePoint(corners[1]);
}

std::wstring numberText(double value) { return lexical_cast<std::wstring>(value); }
std::wstring numberText(int value) { return lexical_cast<std::wstring>(value); }

void sendToCurrentDocument(const wchar_t* text) {
    DocManagerHandle manager = GetDocManager();
    if (!manager) return;
    DocManagerSendStringToExecute(manager, GetCurDocument(manager), text);
}

}  // namespace tessary

namespace tessary {

ObjectIdHandle findOrAddLayer(const std::wstring& name, DataBaseHandle database) {
    DbObjectHandle table = nullptr;
    // The layer table is opened for write so that a record can be added; every path after this
    // closes it.
    if (!LayerTable(database, &table, true) || !table) return nullptr;
    ObjectIdHandle id = nullptr;
    if (LayerTableHas(table, name.c_str())) {
        DbObjectHandle record = nullptr;
        if (LayerTableRecordAt(table, name.c_str(), &record, false) && record) {
            id = DbObjectId(record);
            // The existing record is closed once its id has been taken.
            CloseDbObject(record);
        }
    } else if (DbObjectHandle record = CreateLayerTableRecord()) {
        // An added record belongs to the database and is only closed. A record that was not added
        // is freed, and null is returned.
        if (LayerTableRecordSetName(record, name.c_str()) && LayerTableAdd2(table, record, &id)) {
            CloseDbObject(record);
        } else {
            FreeDbObject(record);
            id = nullptr;
        }
    }
    CloseDbObject(table);
    return id;
}

}  // namespace tessary
