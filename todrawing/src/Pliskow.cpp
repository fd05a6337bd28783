// The exports of Pliskow.so: the three ways of converting entities and the
// plug-in entry.
#include "Pliskow.h"

#include "BridgeCalls.h"
#include "EntityContainer.h"
#include "EntityConversion.h"
#include "qbEntity.h"

using pliskow::Convert;
using pliskow::Converted;

namespace {

// Converts one entity; a failure inside counts as nothing made.
Converted convertQuietly(const qbEntityBase* entity, DataBaseHandle database) {
  if (!entity) return {};
  try {
    return Convert(*entity, database);
  } catch (...) {
    return {};
  }
}

}  // namespace

bool AddEntitiesToCADDataBase(EntityContainer* entities, DataBaseHandle database) {
  if (!entities) return true;
  try {
    for (qbEntityBase& entity : *entities) {
      const Converted converted = convertQuietly(&entity, database);
      if (!converted.entity) continue;
      if (converted.appendedAndOpen)
        CloseDbObject(converted.entity);
      else
        AppendEntityToDbs1(database, converted.entity);  // a failed append deletes it
    }
  } catch (...) {
  }
  return true;
}

ObjectIdHandle AddPliskowDataBase(qbEntityBase* entity, DataBaseHandle database) {
  const Converted converted = convertQuietly(entity, database);
  if (!converted.entity) return nullptr;
  if (!converted.appendedAndOpen) return AppendEntityToDbs2(database, converted.entity);
  ObjectIdHandle id = DbObjectId(converted.entity);
  CloseDbObject(converted.entity);
  return id;
}

DbObjectHandle ToCADEntity(qbEntityBase* entity, DataBaseHandle database) {
  const Converted converted = convertQuietly(entity, database);
  if (!converted.entity) return nullptr;
  if (!converted.appendedAndOpen) return converted.entity;
  // A dimension was built in the database: hand out a copy in no database
  // and erase the one appended.
  DbObjectHandle copy = DbObjectClone(converted.entity);
  EraseDbObject(converted.entity);
  CloseDbObject(converted.entity);
  return copy;
}

// The plug-in entry: the converter registers nothing and answers every
// message with true.
DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int reserved) {
  (void)message;
  (void)reserved;
  return 1;
}
