// The layer names of the working drawing, read through the bridge.
#include "DrawingLayers.h"

#include "DunvaleDatabase.h"
#include "DunvaleObjects.h"
#include "DunvaleSymbolTables.h"

namespace skarnet {

bool drawingLayers(std::vector<std::wstring>& names) {
  DbObjectHandle table = nullptr;
  // Without a table nothing is appended and false is returned.
  if (!LayerTable(CurrentDataBase(), &table, false) || !table) return false;
  void* it = LayerTableIteratorNew(table);
  // If the iterator cannot be made, the table is still closed and true is returned with no names
  // added.
  if (it) {
    for (LayerTableIteratorStart(it); !LayerTableIteratorDone(it); LayerTableIteratorStep(it)) {
      DbObjectHandle record = LayerTableIteratorRecord(it, false);
      if (!record) continue;
      wchar_t name[128] = {0};
      // A name the bridge reports as empty or not fitting 128 units is skipped.
      if (LayerTableRecordGetName(record, name, 128) > 0) names.push_back(name);
      CloseDbObject(record);
    }
    LayerTableIteratorDelete(it);
  }
  CloseDbObject(table);
  return true;
}

}  // namespace skarnet
