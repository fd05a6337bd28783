// The dimension-style table with its iterator, and dimension-style records
// with one getter and one setter per dimension variable.
#include "Bridge.h"
#include "DunvaleDimStyles.h"
#include "cad/cad.h"

using dunvale::as;

namespace {

// Converts an object pointer to the opaque handle type handed across the C boundary.
DbObjectHandle handle(cad::Object* o) { return o; }

// Handle-to-type conversions go through dunvale::as. The exported functions below pass the handle
// straight through.
cad::DimStyleTable* TABLE(DbObjectHandle h) { return as<cad::DimStyleTable>(h); }
cad::DimStyleTableRecord* R(DbObjectHandle h) { return as<cad::DimStyleTableRecord>(h); }
// Iterator handles come from DimStyleTableNewIterator and are plain casts back to
// cad::ObjectIterator.
cad::ObjectIterator* IT(void* h) { return static_cast<cad::ObjectIterator*>(h); }
// Maps the exported boolean flag to an open mode: true opens for writing, false for reading.
cad::OpenMode mode(bool forWrite) { return forWrite ? cad::OpenMode::Write : cad::OpenMode::Read; }

}  // namespace

using dunvale::idOf;
using dunvale::newCell;
using dunvale::toHost;

extern "C" {

// Table -----------------------------------------------------------------------------------

DUNVALE_API bool DimStyleTable(DataBaseHandle database, void** table, bool forWrite) {
  // A null database or a null out-pointer returns false, and *table is left untouched.
  if (!database || !table) return false;
  cad::DimStyleTable* out = nullptr;
  // On success *table receives the opened table, which the caller must close when done.
  if (!cad::ok(static_cast<cad::Database*>(database)->getDimStyleTable(out, mode(forWrite))))
    return false;
  *table = handle(out);
  return true;
}

DUNVALE_API bool DimStyleTableAt1(DbObjectHandle table, const wchar_t* name, void** record,
                                  bool forWrite) {
  // Only the out-pointer is checked here. The table handle is used as given.
  if (!record) return false;
  cad::SymbolTableRecord* out = nullptr;
  // The name is converted with toHost before lookup, and the record is opened in the requested
  // mode.
  if (!cad::ok(TABLE(table)->getAt(toHost(name), mode(forWrite), out))) return false;
  *record = handle(out);
  return true;
}

// Looks up the id without opening the record. A null id out-pointer still lets the lookup succeed
// and return true.
DUNVALE_API bool DimStyleTableAt2(DbObjectHandle table, const wchar_t* name, ObjectIdHandle* id) {
  cad::ObjectId found;
  if (!cad::ok(TABLE(table)->getAt(toHost(name), found))) return false;
  // The found id is wrapped by dunvale::newCell, and the caller receives that cell.
  if (id) *id = newCell(found);
  return true;
}

// Adds a record made by CreateDimStyleTableRecord without reporting its id.
DUNVALE_API bool DimStyleTableAdd1(DbObjectHandle table, DbObjectHandle record) {
  return cad::ok(TABLE(table)->add(R(record)));
}

DUNVALE_API bool DimStyleTableAdd2(DbObjectHandle table, DbObjectHandle record,
                                   ObjectIdHandle* id) {
  cad::ObjectId added;
  // The added id is wrapped in a cell only when both the add succeeds and the caller asked for it.
  if (!cad::ok(TABLE(table)->add(R(record), &added))) return false;
  if (id) *id = newCell(added);
  return true;
}

// Checks for the style by converted name. DimStyleTableHas2 checks by object id instead.
DUNVALE_API bool DimStyleTableHas1(DbObjectHandle table, const wchar_t* name) {
  return TABLE(table)->has(toHost(name));
}
DUNVALE_API bool DimStyleTableHas2(DbObjectHandle table, ObjectIdHandle id) {
  return TABLE(table)->has(idOf(id));
}

// A null table yields nullptr. Otherwise the iterator is heap-allocated and must be freed with
// DimStyleTableIteratorDelete. The usual order is: start, then while not done get the record and
// step.
DUNVALE_API void* DimStyleTableNewIterator(DbObjectHandle table) {
  if (!table) return nullptr;
  return new cad::ObjectIterator(TABLE(table)->iterate(true));
}
DUNVALE_API void DimStyleTableIteratorStart(void* it) { IT(it)->start(); }
DUNVALE_API void DimStyleTableIteratorStep(void* it) { IT(it)->step(); }
DUNVALE_API bool DimStyleTableIteratorDone(void* it) { return IT(it)->done(); }
// The record is opened in the requested mode. openErased is passed to the iterator's open, and any
// failed open returns nullptr.
DUNVALE_API DbObjectHandle DimStyleTableIteratorGetRecord(void* it, bool forWrite,
                                                         bool openErased) {
  cad::Object* out = nullptr;
  if (!cad::ok(IT(it)->open(mode(forWrite), out, openErased))) return nullptr;
  return handle(out);
}
DUNVALE_API bool DimStyleTableIteratorSeek1(void* it, ObjectIdHandle id) {
  return IT(it)->seek(idOf(id));
}
// A null record returns false without touching the iterator. Otherwise the iterator seeks to that
// record's id.
DUNVALE_API bool DimStyleTableIteratorSeek2(void* it, DbObjectHandle record) {
  return record && IT(it)->seek(static_cast<cad::Object*>(record)->id());
}
DUNVALE_API void DimStyleTableIteratorDelete(void* it) { delete IT(it); }

// The new record belongs to no table until it is passed to DimStyleTableAdd1 or DimStyleTableAdd2.
DUNVALE_API DbObjectHandle CreateDimStyleTableRecord(void) {
  return handle(new cad::DimStyleTableRecord());
}

// Record variables --------------------------------------------------------------------------

#define DUNVALE_DIM_DEFINE_REAL(Name, Var)                                           \
  DUNVALE_API double DimStyleTableRecord##Name(DbObjectHandle r) {                 \
    return R(r)->real(cad::DimVar::Var);                                           \
  }                                                                                \
  DUNVALE_API bool DimStyleTableRecordSet##Name(DbObjectHandle r, double value) {  \
    return cad::ok(R(r)->setReal(cad::DimVar::Var, value));                             \
  }
// Each variable macro expands into a getter named DimStyleTableRecord plus the name and a setter
// named DimStyleTableRecordSet plus the name. The integer variant reads and writes the variable as
// an int.
#define DUNVALE_DIM_DEFINE_INT(Name, Var)                                            \
  DUNVALE_API int DimStyleTableRecord##Name(DbObjectHandle r) {                    \
    return R(r)->integer(cad::DimVar::Var);                                        \
  }                                                                                \
  DUNVALE_API bool DimStyleTableRecordSet##Name(DbObjectHandle r, int value) {     \
    return cad::ok(R(r)->setInteger(cad::DimVar::Var, value));                          \
  }
// Boolean variables are stored as integers. Any nonzero value reads as true, and the setter writes
// 1 or 0.
#define DUNVALE_DIM_DEFINE_BOOL(Name, Var)                                           \
  DUNVALE_API bool DimStyleTableRecord##Name(DbObjectHandle r) {                   \
    return R(r)->integer(cad::DimVar::Var) != 0;                                   \
  }                                                                                \
  DUNVALE_API bool DimStyleTableRecordSet##Name(DbObjectHandle r, bool value) {    \
    return cad::ok(R(r)->setInteger(cad::DimVar::Var, value ? 1 : 0));                  \
  }
// A colour index 0 (by block) to 256 (by layer); others are refused.
#define DUNVALE_DIM_DEFINE_COLOR(Name, Var)                                          \
  DUNVALE_API bool DimStyleTableRecordSet##Name(DbObjectHandle r, int colorIndex) { \
    return cad::ok(R(r)->setInteger(cad::DimVar::Var, colorIndex));                 \
  }
// Text variables get only a setter, which converts the wide string with toHost.
#define DUNVALE_DIM_DEFINE_TEXT(Name, Var)                                           \
  DUNVALE_API bool DimStyleTableRecordSet##Name(DbObjectHandle r, const wchar_t* text) { \
    return cad::ok(R(r)->setText(cad::DimVar::Var, toHost(text)));                      \
  }
// Arrow variables return the raw cad::ObjectId by value. They can be set either by id or, through
// the _2 setter, by block name stored as text.
#define DUNVALE_DIM_DEFINE_ARROW(Name, Var)                                          \
  DUNVALE_API cad::ObjectId DimStyleTableRecord##Name(DbObjectHandle r) {          \
    return R(r)->idValue(cad::DimVar::Var);                                        \
  }                                                                                \
  DUNVALE_API bool DimStyleTableRecordSet##Name(DbObjectHandle r, ObjectIdHandle id) { \
    return cad::ok(R(r)->setIdValue(cad::DimVar::Var, idOf(id)));                       \
  }                                                                                \
  DUNVALE_API bool DimStyleTableRecordSet##Name##_2(DbObjectHandle r, const wchar_t* blockName) { \
    return cad::ok(R(r)->setText(cad::DimVar::Var, toHost(blockName)));                 \
  }

// Each list macro from DunvaleDimStyles.h invokes its define macro once per variable, producing
// one exported getter and setter pair apiece.
DUNVALE_DIM_REALS(DUNVALE_DIM_DEFINE_REAL)
DUNVALE_DIM_INTS(DUNVALE_DIM_DEFINE_INT)
DUNVALE_DIM_BOOLS(DUNVALE_DIM_DEFINE_BOOL)
DUNVALE_DIM_COLORS(DUNVALE_DIM_DEFINE_COLOR)
DUNVALE_DIM_TEXTS(DUNVALE_DIM_DEFINE_TEXT)
DUNVALE_DIM_ARROWS(DUNVALE_DIM_DEFINE_ARROW)

DUNVALE_API bool DimStyleTableRecordDimtol(DbObjectHandle r) {
  // DIMTOL is exposed here only as a getter, read as an integer flag.
  return R(r)->integer(cad::DimVar::DIMTOL) != 0;
}
// DIMDSEP is exposed here only as a setter, taking the separator as an int.
DUNVALE_API bool DimStyleTableRecordSetDimdsep(DbObjectHandle r, int separator) {
  return cad::ok(R(r)->setInteger(cad::DimVar::DIMDSEP, separator));
}
// Unlike the arrow macro, this getter wraps the id in a newCell, so the caller receives an
// ObjectIdHandle.
DUNVALE_API ObjectIdHandle DimStyleTableRecordDimldrblk(DbObjectHandle r) {
  return newCell(R(r)->idValue(cad::DimVar::DIMLDRBLK));
}
DUNVALE_API bool DimStyleTableRecordSetDimldrblk(DbObjectHandle r, ObjectIdHandle id) {
  return cad::ok(R(r)->setIdValue(cad::DimVar::DIMLDRBLK, idOf(id)));
}
DUNVALE_API bool DimStyleTableRecordSetDimldrblk_2(DbObjectHandle r, const wchar_t* blockName) {
  return cad::ok(R(r)->setText(cad::DimVar::DIMLDRBLK, toHost(blockName)));
}
// DIMTXSTY's getter likewise returns a cell wrapping the text-style id.
DUNVALE_API ObjectIdHandle DimStyleTableRecordDimtxsty(DbObjectHandle r) {
  return newCell(R(r)->idValue(cad::DimVar::DIMTXSTY));
}
DUNVALE_API bool DimStyleTableRecordSetDimtxsty(DbObjectHandle r, ObjectIdHandle id) {
  return cad::ok(R(r)->setIdValue(cad::DimVar::DIMTXSTY, idOf(id)));
}

}  // extern "C"
