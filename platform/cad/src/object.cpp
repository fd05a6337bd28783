/*
 * Bookkeeping every database object shares: a reader count, a writer flag and an erased flag,
 * checked by assertRead and assertWrite before any access. An object without a database needs no
 * opening and may always be written; one in a database must be opened first. close undoes one
 * opening, the write one first, and counts each closed write as a database change. destroy refuses
 * objects a database owns.
 */
#include "cad/object.h"

#include <tuple>

#include "cad/database.h"
#include "internal.h"

namespace cad {

bool ClassInfo::isDerivedFrom(const ClassInfo* other) const {
  // The walk starts at this class itself, so a class counts as derived from itself.
  for (const ClassInfo* c = this; c; c = c->parent)
    if (c == other) return true;
  return false;
}

bool ObjectId::operator<(const ObjectId& o) const {
  // Ids order by database pointer, then by handle, which lets them serve as ordered keys.
  return std::tie(db, handle) < std::tie(o.db, o.handle);
}

const ClassInfo* Object::desc() {
  static const ClassInfo info{"Object", "", nullptr};
  return &info;
}
const ClassInfo* Object::isA() const { return desc(); }

Object::~Object() = default;

ObjectId Object::id() const { return db_ ? ObjectId{db_, handle_} : ObjectId{}; }

Status Object::close() {
  if (!db_) return Status::NotInDatabase;
  // A write opening is closed before any read opening, and only closing a write raises the change
  // count.
  if (writer_) {
    writer_ = false;
    ++db_->changes_;
    return Status::Ok;
  }
  if (readers_ > 0) {
    --readers_;
    return Status::Ok;
  }
  detail::reportError("close of " + detail::describe(this) + " which is not open");
  return Status::WasNotOpen;
}

Status Object::erase(bool erasing) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Erasing twice gives WasErased and unerasing an object that is not erased gives WasNotErased;
  // neither changes the flag.
  if (erasing && !canErase()) return Status::CannotBeErased;
  if (erasing && erased_) return Status::WasErased;
  if (!erasing && !erased_) return Status::WasNotErased;
  erased_ = erasing;
  return Status::Ok;
}

void Object::destroy(Object* object) {
  if (!object) return;
  if (object->db_) {
    detail::reportError("delete of " + detail::describe(object) + " which a database owns");
    return;
  }
  delete object;
}

bool Object::assertRead() const {
  // assertRead only reports misuse and always returns true, so callers go on reading regardless.
  if (db_ && readers_ == 0 && !writer_)
    detail::reportError(detail::describe(this) + " used while not open");
  return true;
}

Status Object::assertWrite() const {
  if (!db_ || writer_) return Status::Ok;
  if (readers_ > 0) {
    detail::reportError(detail::describe(this) + " modified while open for read");
    return Status::NotOpenForWrite;
  }
  detail::reportError(detail::describe(this) + " modified while not open");
  return Status::NotOpenForWrite;
}

}  // namespace cad
