#pragma once
// Pliskow: turns entities of the entity model into host entities through the
// host bridge's flat interface.
//
// `database` is a bridge database handle: the current drawing's database or a
// side database. The entities are read and never kept. Nothing throws out of
// these functions.
#include "DunvaleApi.h"

#define PLISKOW_API __attribute__((visibility("default")))

class EntityContainer;
class qbEntityBase;

// Converts every entity of the container in order and appends each new host
// entity to the model space of the database; an entity that yields nothing
// is skipped. Always true.
DUNVALE_EXTERN_C PLISKOW_API bool AddEntitiesToCADDataBase(EntityContainer* entities,
                                                           DataBaseHandle database);

// Converts one entity and appends it to the model space of the database: a
// new id cell of the appended entity (free it with FreeObjectId), or null
// when nothing was made or appended.
DUNVALE_EXTERN_C PLISKOW_API ObjectIdHandle AddPliskowDataBase(qbEntityBase* entity,
                                                              DataBaseHandle database);

// Converts one entity and hands back the new host entity, in no database (the
// caller appends it or frees it with FreeDbObject), or null. Layers, linetypes
// and text styles are still looked up and created in the database. A
// dimension is built in the database, which keeps an erased copy of it.
DUNVALE_EXTERN_C PLISKOW_API DbObjectHandle ToCADEntity(qbEntityBase* entity,
                                                       DataBaseHandle database);
