// Visibility, lock and set-current commands: filter what model space shows by
// the selection's entities, layers, colours, line types or classes, lock the
// layers of a selection and make a picked entity's property current.
#include <cwctype>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "EntityAccess.h"
#include "Morvask.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

// Name buffers below hold one element more than this count and start zeroed, so the last element
// stays the terminator.
constexpr int kNameChars = 299;

// Lowers each character with std::towlower, which depends on the current locale; it lets
// "ByLayer", "BYLAYER" and "bylayer" compare equal.
std::wstring lowerCase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Walks the visible entities of model space of the current drawing, each
// opened for writing; the visitor may hide it.
void walkModelSpace(const std::function<void(DbObjectHandle)>& visit) {
    // The block table and the model-space record are opened for reading; each entity is opened for
    // writing so the visitor can change its visibility.
    void* table = nullptr;
    if (!BlockTable(CurrentDataBase(), &table, false) || !table) return;
    void* record = nullptr;
    if (!BlockTableRecordAt(table, L"*Model_Space", &record, false) || !record) {
        CloseDbObject(table);
        return;
    }
    if (void* iterator = BlockTableRecordIteratorNew(record)) {
        for (BlockTableRecordIteratorStart(iterator); !BlockTableRecordIteratorDone(iterator);
             BlockTableRecordIteratorStep(iterator)) {
            OpenObject entity(BlockTableRecordIteratorEntity(iterator, true));
            // Every entity the iterator yields reaches the visitor, hidden ones included: the
            // filters skip hidden ones themselves, while cmdShowAllEntities depends on reaching
            // them.
            if (entity) visit(entity.get());
        }
        BlockTableRecordIteratorDelete(iterator);
    }
    // The record is closed before the table, the reverse of the order they were opened in.
    CloseDbObject(record);
    CloseDbObject(table);
}

// Orders by the objects the ids refer to, not by cell pointers, so two cells for the same object
// count as one key.
struct IdLess {
    bool operator()(ObjectIdHandle a, ObjectIdHandle b) const { return ObjectIdLess(a, b); }
};

// A set of id cells that releases them when it goes.
class IdSet {
public:
    ~IdSet() {
        for (ObjectIdHandle id : ids_) FreeObjectId(id);
    }
    // The set takes ownership of the cell. A null cell is ignored, and a duplicate is freed at
    // once because the set keeps the first cell it got.
    void add(ObjectIdHandle id) {
        if (!id) return;
        if (!ids_.insert(id).second) FreeObjectId(id);
    }
    // Finds a cell for the same object even when it is a different cell from the stored one,
    // through IdLess.
    bool has(ObjectIdHandle id) const { return ids_.count(id) > 0; }
    bool empty() const { return ids_.empty(); }

private:
    std::set<ObjectIdHandle, IdLess> ids_;
};

// An index of 0 gives no key, so colour filters never hide such entities. An index of 256 reads
// the colour of the entity's layer. Only the low 24 bits are kept: 0xFF123456 becomes 0x123456.
std::optional<unsigned> colorKey(DbObjectHandle entity) {
    const int index = EntityColorIndex(entity);
    if (index == 0) return std::nullopt;
    unsigned value = 0;
    if (index == 256) {
        IdCell layer(EntityLayerId(entity));
        OpenObject record(layer ? OpenDbObject(layer.get(), false) : nullptr);
        if (!record) return std::nullopt;
        value = LayerTableRecordColor(record.get());
    } else {
        value = EntityColor(entity);
    }
    return value & 0xFFFFFFu;
}

// The line-type name of the entity, by layer resolved to its layer's line
// type; nothing when the entity has no line type.
std::optional<std::wstring> lineTypeKey(DbObjectHandle entity) {
    IdCell id(EntityLineTypeId(entity));
    // With no line-type id there is no key, so line-type filters leave the entity alone.
    if (!id || ObjectIdEqual(id.get(), nullObjectId)) return std::nullopt;
    wchar_t name[kNameChars + 1] = {0};
    EntityLineTypeName(entity, name, kNameChars);
    std::wstring key = name;
    // If the layer or its line type cannot be opened, the key stays the name as read, "bylayer" in
    // some case.
    if (lowerCase(key) == L"bylayer") {
        IdCell layer(EntityLayerId(entity));
        OpenObject record(layer ? OpenDbObject(layer.get(), false) : nullptr);
        if (record) {
            IdCell lineType(LayerTableRecordLineTypeId(record.get()));
            OpenObject lineTypeRecord(lineType ? OpenDbObject(lineType.get(), false) : nullptr);
            if (lineTypeRecord) {
                wchar_t layerName[kNameChars + 1] = {0};
                LinetypeTableRecordGetName(lineTypeRecord.get(), layerName, kNameChars);
                key = layerName;
            }
        }
    }
    return key;
}

enum class Filter { Show, Hide };

// Selection keys of one kind collected into a set; every visible model-space
// entity with a key is hidden when its key is absent (show) or present (hide).
template <typename Key, typename KeyOf>
void filterByKey(Filter filter, KeyOf keyOf, bool endWhenEmpty) {
    // The selection lives in its own scope, so it is finished before model space is opened for
    // writing.
    std::set<Key> keys;
    {
        ToolSelection selection;
        if (!selection.select()) return;
        for (long i = 0; i < selection.size(); ++i) {
            OpenObject entity(selection.openAt(i, false));
            if (!entity) continue;
            if (std::optional<Key> key = keyOf(entity.get())) keys.insert(*key);
        }
    }
    // When no key was collected, Show hides every keyed entity and Hide hides none; the class
    // filters pass true here to stop instead.
    if (endWhenEmpty && keys.empty()) return;
    walkModelSpace([&](DbObjectHandle entity) {
        if (!EntityVisibility(entity)) return;
        std::optional<Key> key = keyOf(entity);
        if (!key) return;
        const bool present = keys.count(*key) > 0;
        // Example, Show with keys {red}: a blue entity gives true != false, so it is hidden; a red
        // one gives true != true, so it stays. Hide with {red} hides only red.
        if ((filter == Filter::Show) != present) EntitySetVisibility(entity, false);
    });
}

// The same with id keys (the entities themselves or their layers).
void filterById(Filter filter, ObjectIdHandle (*idOf)(DbObjectHandle)) {
    // This has no empty-set stop, so Show with a selection that gave no ids hides every visible
    // entity that has one.
    IdSet keys;
    {
        ToolSelection selection;
        if (!selection.select()) return;
        for (long i = 0; i < selection.size(); ++i) {
            OpenObject entity(selection.openAt(i, false));
            if (entity) keys.add(idOf(entity.get()));
        }
    }
    walkModelSpace([&](DbObjectHandle entity) {
        if (!EntityVisibility(entity)) return;
        // The cell returned by idOf belongs to this IdCell; cells taken during selection are owned
        // by keys.
        IdCell id(idOf(entity));
        if (!id) return;
        const bool present = keys.has(id.get());
        if ((filter == Filter::Show) != present) EntitySetVisibility(entity, false);
    });
}

std::optional<std::wstring> selectedLineTypeKey(DbObjectHandle entity) {
    std::optional<std::wstring> key = lineTypeKey(entity);
    // A selected entity whose line type still reads bylayer (its layer's could not be resolved)
    // adds no key.
    if (key && lowerCase(*key) == L"bylayer") return std::nullopt;
    return key;
}

std::optional<ClassDescriptor> classKey(DbObjectHandle entity) { return IsA(entity); }

void filterByLineType(Filter filter) {
    std::set<std::wstring> keys;
    {
        ToolSelection selection;
        if (!selection.select()) return;
        for (long i = 0; i < selection.size(); ++i) {
            OpenObject entity(selection.openAt(i, false));
            if (!entity) continue;
            if (std::optional<std::wstring> key = selectedLineTypeKey(entity.get())) keys.insert(*key);
        }
    }
    // Keys come from selectedLineTypeKey, but the walk compares each entity's lineTypeKey, so a
    // by-layer entity matches through its layer's line type.
    if (keys.empty()) return;
    walkModelSpace([&](DbObjectHandle entity) {
        if (!EntityVisibility(entity)) return;
        std::optional<std::wstring> key = lineTypeKey(entity);
        if (!key) return;
        const bool present = keys.count(*key) > 0;
        if ((filter == Filter::Show) != present) EntitySetVisibility(entity, false);
    });
}

// The first entity of the tool selection opened for reading.
template <typename Work>
void withFirstSelected(Work work) {
    OpenObject entity;
    {
        ToolSelection selection;
        if (!selection.select()) return;
        // The entity is moved into the outer holder so it outlives the selection, and work runs
        // after the selection has ended.
        entity = OpenObject(selection.openAt(0, false));
    }
    if (entity) work(entity.get());
}

}  // namespace

void cmdShowAllEntities() {
    walkModelSpace([](DbObjectHandle entity) { EntitySetVisibility(entity, true); });
}

void cmdShowSelectedEntities() { filterById(Filter::Show, DbObjectId); }

void cmdHideSelectedEntities() {
    ToolSelection selection;
    if (!selection.select()) return;
    for (long i = 0; i < selection.size(); ++i) {
        // Only the selected entities are opened, for writing; model space is not walked.
        OpenObject entity(selection.openAt(i, true));
        if (entity) EntitySetVisibility(entity.get(), false);
    }
}

void cmdShowBySelectedLayers() { filterById(Filter::Show, EntityLayerId); }
void cmdHideBySelectedLayers() { filterById(Filter::Hide, EntityLayerId); }
void cmdShowBySelectedColors() { filterByKey<unsigned>(Filter::Show, colorKey, false); }
void cmdHideBySelectedColors() { filterByKey<unsigned>(Filter::Hide, colorKey, false); }
void cmdShowBySelectedLineTypes() { filterByLineType(Filter::Show); }
void cmdHideBySelectedLineTypes() { filterByLineType(Filter::Hide); }
void cmdShowBySelectedTypes() { filterByKey<ClassDescriptor>(Filter::Show, classKey, true); }
void cmdHideBySelectedTypes() { filterByKey<ClassDescriptor>(Filter::Hide, classKey, true); }

void cmdLockSelectedLayers() {
    // Arguments arrive only when this command was started from a menu item naming it; typed by
    // hand, it does nothing.
    std::wstring argument = lastMenuCommandArguments();
    trim(argument);
    if (argument.empty()) return;
    // Only the exact text "true" locks. Any other text unlocks, so a menu item ending in "  true "
    // locks after trimming, and one ending in "True" unlocks.
    const bool lock = argument == L"true";
    ToolSelection selection;
    if (!selection.select()) return;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, false));
        if (!entity) continue;
        IdCell layer(EntityLayerId(entity.get()));
        // Each layer record is opened for writing, once per selected entity, so a layer shared by
        // several entities is set again each time.
        OpenObject record(layer ? OpenDbObject(layer.get(), true) : nullptr);
        if (record) LayerTableRecordSetLocked(record.get(), lock);
    }
}

void cmdSetCurrentLayer() {
    withFirstSelected([](DbObjectHandle entity) {
        IdCell layer(EntityLayerId(entity));
        if (layer) DataBaseSetClayer(CurrentDataBase(), layer.get());
    });
}

void cmdSetCurrentDimStyle() {
    withFirstSelected([](DbObjectHandle entity) {
        for (ClassDescriptor type : {typeDbAlignedDimension, typeDbRotatedDimension, typeDb3PointAngularDimension,
                                     typeDb2LineAngularDimension, typeDbRadialDimension, typeDbDiametricDimension,
                                     typeDbOrdinateDimension}) {
            // The first class that matches ends the search, even when the entity gives no style
            // id.
            if (!isKind(entity, type)) continue;
            IdCell style(DimensionDimensionStyle(entity));
            if (style) DataBaseSetDimstyle(CurrentDataBase(), style.get());
            return;
        }
    });
}

void cmdSetCurrentTextStyle() {
    withFirstSelected([](DbObjectHandle entity) {
        IdCell style;
        // Entities other than text and multiline text leave the style empty, and nothing changes.
        if (isKind(entity, typeDbText)) style.reset(TextTextStyle(entity));
        else if (isKind(entity, typeDbMText)) style.reset(MtextTextStyle(entity));
        if (style) DataBaseSetTextstyle(CurrentDataBase(), style.get());
    });
}

void cmdSetCurrentLineType() {
    withFirstSelected([](DbObjectHandle entity) {
        IdCell lineType(EntityLineTypeId(entity));
        wchar_t name[kNameChars + 1] = {0};
        EntityLineTypeName(entity, name, kNameChars);
        // A by-layer line type is replaced by the layer's own. If the layer record cannot be
        // opened, the entity's own id is kept.
        if (lowerCase(name) == L"bylayer") {
            IdCell layer(EntityLayerId(entity));
            OpenObject record(layer ? OpenDbObject(layer.get(), false) : nullptr);
            if (record) lineType.reset(LayerTableRecordLineTypeId(record.get()));
        }
        if (lineType) DataBaseSetCeltype(CurrentDataBase(), lineType.get());
    });
}

void cmdSetCurrentLineTypeScale() {
    // The entity's scale is copied as it is, with no check of its value.
    withFirstSelected(
        [](DbObjectHandle entity) { DataBaseSetCeltscale(CurrentDataBase(), EntityLineTypeScale(entity)); });
}

}  // namespace tessary
