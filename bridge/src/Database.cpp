// Databases: creation with the toolbox's dimension style, reading, current
// settings, text styles and model-space append.
#include <string>

#include "Bridge.h"
#include "DunvaleDatabase.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace {

// Handles are opaque pointers; this cast does no check, so every exported function below relies on
// the caller passing a live database.
cad::Database* database(DataBaseHandle h) { return static_cast<cad::Database*>(h); }

// The dimension style every database made by CreateDataBase gets.
const wchar_t kDimStyleName[] = L"qb_标注样式";

// The record is added to the dimension-style table and then made the database's current dimension
// style. If the table cannot be opened for writing, the database gets no style and nothing reports
// it.
void addToolboxDimStyle(cad::Database* db) {
  cad::DimStyleTable* table = nullptr;
  // A failed open returns quietly, so CreateDataBase still hands back the database without this
  // style.
  if (db->getDimStyleTable(table, cad::OpenMode::Write) != cad::Status::Ok) return;
  auto* record = new cad::DimStyleTableRecord();
  // The wide-character name is converted to host text before it is stored.
  record->setName(os::to_host_text(kDimStyleName));
  record->setReal(cad::DimVar::DIMASZ, 1.5);
  record->setReal(cad::DimVar::DIMEXE, 1.25);
  record->setReal(cad::DimVar::DIMEXO, 0.625);
  record->setInteger(cad::DimVar::DIMTAD, 1);
  record->setInteger(cad::DimVar::DIMTIH, 0);
  record->setInteger(cad::DimVar::DIMTOH, 0);
  record->setReal(cad::DimVar::DIMTXT, 3.0);
  record->setReal(cad::DimVar::DIMGAP, 0.625);
  record->setInteger(cad::DimVar::DIMTIX, 1);
  record->setInteger(cad::DimVar::DIMJUST, 0);
  cad::ObjectId id;
  // When add fails, the table never took the record, so it is destroyed here and only the table is
  // closed.
  if (table->add(record, &id) != cad::Status::Ok) {
    cad::Object::destroy(record);
    table->close();
    return;
  }
  // This point is reached only after a successful add, so id names the new record when setDimstyle
  // uses it.
  record->close();
  table->close();
  db->setDimstyle(id);
}

// Appends to model space. A database whose block table or model space cannot
// be opened gets nothing: the entity is deleted and the failed open's status
// is returned.
int appendToModelSpace(cad::Database* db, cad::Object* object, cad::ObjectId* idOut) {
  // The cast does no type check. Every path either hands the entity to model space or destroys it,
  // so the caller must not use its pointer after this call.
  auto* entity = static_cast<cad::Entity*>(object);
  // A null database yields InvalidInput. The entity is still destroyed.
  if (!db) {
    cad::Object::destroy(entity);
    return cad::toInt(cad::Status::InvalidInput);
  }
  cad::BlockTable* blocks = nullptr;
  // The block table is only read to find model space, which is opened separately for writing.
  cad::Status s = db->getBlockTable(blocks, cad::OpenMode::Read);
  if (s != cad::Status::Ok) {
    cad::Object::destroy(entity);
    return cad::toInt(s);
  }
  cad::SymbolTableRecord* record = nullptr;
  s = blocks->getAt("*Model_Space", cad::OpenMode::Write, record);
  // The block table is closed right after the lookup, whatever its result, because the model-space
  // record stays open on its own.
  blocks->close();
  if (s != cad::Status::Ok) {
    cad::Object::destroy(entity);
    return cad::toInt(s);
  }
  auto* modelSpace = static_cast<cad::BlockTableRecord*>(record);
  cad::ObjectId id;
  // A null entity or a failed append takes the else branch. In both cases the function still
  // returns the status of closing model space, not an append error.
  if (entity && modelSpace->append(entity, &id) == cad::Status::Ok) {
    entity->close();
    // idOut is written only after a successful append, so callers can detect failure by an
    // untouched id.
    if (idOut) *idOut = id;
  } else {
    cad::Object::destroy(entity);
  }
  return cad::toInt(modelSpace->close());
}

}  // namespace

extern "C" {

// Returns the host's working database. AppendEntityToCurDbs1 and AppendEntityToCurDbs2 route
// through it.
DUNVALE_API DataBaseHandle CurrentDataBase(void) { return cad::host().workingDatabase(); }

// The caller owns the returned database and releases it with FreeDataBase. Each database made here
// gets the dimension style from addToolboxDimStyle as its current style.
DUNVALE_API DataBaseHandle CreateDataBase(bool buildDefaultDrawing, bool noDocument) {
  auto* db = new cad::Database(buildDefaultDrawing, noDocument);
  addToolboxDimStyle(db);
  return db;
}

DUNVALE_API bool DataBaseReadDwgFile(DataBaseHandle h, const wchar_t* fileName, int shareMode,
                                     bool allowCodePageConversion) {
  (void)shareMode;
  // shareMode is ignored. The file name goes through toHostPlain, and the result of the read is
  // returned as is.
  return database(h)->readDxf(dunvale::toHostPlain(fileName), allowCodePageConversion);
}

DUNVALE_API void FreeDataBase(DataBaseHandle h) { delete database(h); }

// Creates the text style or, when the name already exists, overwrites its font, big font and width
// factor. In both cases the X scale is set to 0.7. The style name goes through toHost, while the
// file names go through toHostPlain.
DUNVALE_API bool TextStyleAdd(DataBaseHandle h, const wchar_t* fontFile,
                              const wchar_t* bigFontFile, const wchar_t* styleName) {
  cad::TextStyleTable* table = nullptr;
  if (database(h)->getTextStyleTable(table, cad::OpenMode::Write) != cad::Status::Ok) return false;
  const std::string name = dunvale::toHost(styleName);
  const std::string font = dunvale::toHostPlain(fontFile);
  const std::string bigFont = dunvale::toHostPlain(bigFontFile);
  cad::TextStyleTableRecord* record = nullptr;
  if (!table->has(name)) {
    record = new cad::TextStyleTableRecord();
    record->setName(name);
    record->setFileName(font);
    record->setXScale(0.7);
    record->setBigFontFileName(bigFont);
    // When the add fails, the table is closed and the unadded record destroyed, and the function
    // returns false.
    if (table->add(record) != cad::Status::Ok) {
      table->close();
      cad::Object::destroy(record);
      return false;
    }
  } else {
    // An existing style is opened for writing, so opening fails if the record is unavailable. In
    // that case only the table needs closing.
    cad::SymbolTableRecord* opened = nullptr;
    if (table->getAt(name, cad::OpenMode::Write, opened) != cad::Status::Ok) {
      table->close();
      return false;
    }
    record = static_cast<cad::TextStyleTableRecord*>(opened);
    record->setName(name);
    record->setFileName(font);
    record->setBigFontFileName(bigFont);
    record->setXScale(0.7);
  }
  // Both branches arrive here with the record open. It is closed before its table.
  record->close();
  table->close();
  return true;
}

// Returns appendToModelSpace's status as an int. The entity is consumed either way.
DUNVALE_API int AppendEntityToDbs1(DataBaseHandle h, DbObjectHandle entity) {
  return appendToModelSpace(database(h), static_cast<cad::Object*>(entity), nullptr);
}

// The id stays default-constructed unless the append succeeds, so a null id yields nullptr and the
// status itself is discarded.
DUNVALE_API ObjectIdHandle AppendEntityToDbs2(DataBaseHandle h, DbObjectHandle entity) {
  cad::ObjectId id;
  appendToModelSpace(database(h), static_cast<cad::Object*>(entity), &id);
  return id.isNull() ? nullptr : dunvale::newCell(id);
}

DUNVALE_API int AppendEntityToCurDbs1(DbObjectHandle entity) {
  return AppendEntityToDbs1(CurrentDataBase(), entity);
}

DUNVALE_API ObjectIdHandle AppendEntityToCurDbs2(DbObjectHandle entity) {
  return AppendEntityToDbs2(CurrentDataBase(), entity);
}

// Each current-setting setter returns true only for an Ok status. The id handles are unwrapped
// with dunvale::idOf.
DUNVALE_API bool DataBaseSetClayer(DataBaseHandle h, ObjectIdHandle layer) {
  return database(h)->setClayer(dunvale::idOf(layer)) == cad::Status::Ok;
}

DUNVALE_API bool DataBaseSetDimstyle(DataBaseHandle h, ObjectIdHandle style) {
  return database(h)->setDimstyle(dunvale::idOf(style)) == cad::Status::Ok;
}

DUNVALE_API bool DataBaseSetTextstyle(DataBaseHandle h, ObjectIdHandle style) {
  return database(h)->setTextstyle(dunvale::idOf(style)) == cad::Status::Ok;
}

DUNVALE_API bool DataBaseSetCeltype(DataBaseHandle h, ObjectIdHandle linetype) {
  return database(h)->setCeltype(dunvale::idOf(linetype)) == cad::Status::Ok;
}

DUNVALE_API bool DataBaseSetCeltscale(DataBaseHandle h, double scale) {
  return database(h)->setCeltscale(scale) == cad::Status::Ok;
}

// Returns the database's tilemode value unchanged.
DUNVALE_API int DataBaseTilemode(DataBaseHandle h) { return database(h)->tilemode(); }

}  // extern "C"
