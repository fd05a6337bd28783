#pragma once
// The conversion of one entity of the entity model into a host entity.
#include "DunvaleApi.h"

class qbEntityBase;

namespace pliskow {

// What a conversion made. A dimension has already been appended to the
// database (its style overrides need it there) and is open for write; every
// other entity is new, in no database.
struct Converted {
  DbObjectHandle entity = nullptr;  // null: nothing was made
  bool appendedAndOpen = false;
};

// Picks the conversion by the entity's kind and makes the host entity with
// its colour, layer and, for curves, linetype. Layers, linetypes and the text
// style are looked up (and the first two made) in the database.
Converted Convert(const qbEntityBase& entity, DataBaseHandle database);

}  // namespace pliskow
