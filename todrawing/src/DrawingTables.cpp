/*
 * Maps entity styling onto the host database: dash patterns for curve styles, layers and linetypes
 * looked up or created by name in their symbol tables, and the colour, layer and linetype set on a
 * host entity. ApplyColorAndLayer and ApplyLinetype call the get-or-create functions, which open
 * the table, hand back an id, and close every record and table they opened; the Apply functions
 * free that id with FreeObjectId once it is set on the entity.
 */
#include "DrawingTables.h"

#include "BridgeCalls.h"
#include "morvask/TextFunctions.h"
#include "qbCurve.h"
#include "qbEntity.h"

namespace pliskow {

namespace {

// Each pattern holds the curve-style code, linetype name, dash count, pattern length and dash
// lengths; the length is the sum of the dash magnitudes, 5 + 2.5 = 7.5 for the first.
const LinetypePattern kPatterns[] = {
    {2, L"虚线", 2, 7.5, {5, -2.5}},
    {3, L"点划线", 4, 10.2, {5, -2.5, 0.2, -2.5}},
    {4, L"双点划线", 6, 12.9, {5, -2.5, 0.2, -2.5, 0.2, -2.5}},
};

// Treats both a null handle and nullObjectId as no id, since the get-or-create functions may hand
// back either.
bool isRealId(ObjectIdHandle id) { return id != nullptr && id != nullObjectId; }

}  // namespace

const LinetypePattern* LinetypeForStyle(int curveStyle) {
  for (const LinetypePattern& p : kPatterns)
    if (p.code == curveStyle) return &p;
  return nullptr;
}

const LinetypePattern* LinetypeByName(const std::wstring& name) {
  for (const LinetypePattern& p : kPatterns)
    if (name == p.name) return &p;
  return nullptr;
}

ObjectIdHandle GetOrCreateLayer(DataBaseHandle database, const std::wstring& name) {
  DbObjectHandle table = nullptr;
  if (!LayerTable(database, &table, true)) return nullObjectId;
  ObjectIdHandle result = nullObjectId;
  if (LayerTableHas(table, name.c_str())) {
    DbObjectHandle record = nullptr;
    if (!LayerTableRecordAt(table, name.c_str(), &record, false)) {
      CloseDbObject(table);
      return nullObjectId;
    }
    result = DbObjectId(record);
    CloseDbObject(record);
  } else {
    // A new layer gets only its name; everything else is the host's default.
    DbObjectHandle record = CreateLayerTableRecord();
    ObjectIdHandle id = nullptr;
    if (!LayerTableRecordSetName(record, name.c_str()) || !LayerTableAdd2(table, record, &id)) {
      CloseDbObject(table);
      // The record was never added, so it is freed rather than closed, and the table is closed
      // before returning.
      FreeDbObject(record);
      return nullObjectId;
    }
    CloseDbObject(record);
    result = id;
  }
  CloseDbObject(table);
  return result;
}

ObjectIdHandle GetOrCreateLinetype(DataBaseHandle database, const std::wstring& name) {
  const LinetypePattern* pattern = LinetypeByName(name);
  // Only names in kPatterns can be created, since the dashes come from there; any other name gives
  // nullObjectId.
  if (!pattern) return nullObjectId;
  DbObjectHandle table = nullptr;
  if (!LinetypeTable(database, &table, true)) return nullObjectId;
  ObjectIdHandle result = nullObjectId;
  if (LinetypeTableHas1(table, name.c_str())) {
    ObjectIdHandle id = nullptr;
    if (!LinetypeTableAt2(table, name.c_str(), &id)) {
      CloseDbObject(table);
      return nullObjectId;
    }
    result = id;
  } else {
    DbObjectHandle record = CreateLinetypeTableRecord();
    LinetypeTableRecordSetNumDashes(record, pattern->numDashes);
    LinetypeTableRecordSetPatternLength(record, pattern->patternLength);
    for (int i = 0; i < pattern->numDashes; ++i)
      LinetypeTableRecordSetDashLengthAt(record, i, pattern->dashes[i]);
    ObjectIdHandle id = nullptr;
    if (!LinetypeTableRecordSetName(record, name.c_str()) ||
        !LinetypeTableAdd2(table, record, &id)) {
      CloseDbObject(table);
      FreeDbObject(record);
      return nullObjectId;
    }
    CloseDbObject(record);
    result = id;
  }
  CloseDbObject(table);
  return result;
}

void ApplyColorAndLayer(const qbEntity& entity, DbObjectHandle hostEntity,
                        DataBaseHandle database) {
  // 0 (by block), 255, 256 (by layer) and -1 (none) keep the host's default.
  const int index = entity.color.GetIndex();
  if (index >= 1 && index <= 254) EntitySetColorIndex(hostEntity, index);

  std::wstring name = entity.layer;
  trim(name);
  if (name.empty()) return;
  ObjectIdHandle layer = GetOrCreateLayer(database, name);
  if (!isRealId(layer)) return;  // the entity stays on the layer it was made with
  EntitySetLayerId(hostEntity, layer);
  // The id handed back by GetOrCreateLayer is the caller's to free, once the layer is set.
  FreeObjectId(layer);
}

void ApplyLinetype(DbObjectHandle hostEntity, DataBaseHandle database, const qbCurve& curve) {
  const LinetypePattern* pattern = LinetypeForStyle(curve.curveStyle);
  if (!pattern) return;
  ObjectIdHandle linetype = GetOrCreateLinetype(database, pattern->name);
  if (!isRealId(linetype)) return;
  EntitySetLineTypeId(hostEntity, linetype);
  // The linetype scale comes from the curve's drawing scale and is set only when a linetype was
  // applied.
  EntitySetLineTypeScale(hostEntity, curve.drawingScale);
  FreeObjectId(linetype);
}

}  // namespace pliskow
