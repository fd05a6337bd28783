#pragma once
// Database objects: identity (database, handle), run-time class descriptors,
// and the open/close discipline.
//
// Rules (checked; a violation is a discipline error, see host.h):
//  - An object that a database owns is used only while it is open. Getters
//    need it open for read or write, setters open for write. A getter on a
//    closed object still answers but records "used after close"; a setter on
//    an object not open for write fails with NotOpenForWrite.
//  - Any number of readers, or one writer. Open for write refuses while read
//    (WasOpenForRead) or written (WasOpenForWrite); open for read refuses
//    while written (WasOpenForWrite).
//  - Each open is matched by one close. Closing an object that is not open is
//    an error (WasNotOpen). An object still open when a command ends is an error.
//  - A new object (in no database) is free to use; adding it to a database
//    (table add, block append) hands it to the database, which leaves it open
//    for write for the caller to close.
//  - Objects are never deleted while the database lives; erase marks them.
#include <cstdint>
#include <string>

#include "QbcadApi.h"
#include "cad/status.h"

namespace cad {

class Database;

using Handle = std::uint64_t;

// Run-time class descriptor; compared by address.
struct QBCAD_API ClassInfo {
  const char* name;        // our class name, e.g. "Line"
  const char* dxfName;     // DXF entity/object name, e.g. "LINE" ("" when none)
  const ClassInfo* parent; // null for Object
  bool isDerivedFrom(const ClassInfo* other) const;
};

// Identity of an object: the database that owns it and its handle there.
struct QBCAD_API ObjectId {
  Database* db = nullptr;
  Handle handle = 0;

  bool isNull() const { return db == nullptr || handle == 0; }
  bool operator==(const ObjectId& o) const { return db == o.db && handle == o.handle; }
  bool operator!=(const ObjectId& o) const { return !(*this == o); }
  // Ordering by database then handle (a sort key, stable within a run).
  bool operator<(const ObjectId& o) const;
  bool operator>(const ObjectId& o) const { return o < *this; }
};

inline constexpr ObjectId kNullId{};

enum class OpenMode { Read, Write };

class QBCAD_API Object {
 public:
  virtual ~Object();

  static const ClassInfo* desc();
  virtual const ClassInfo* isA() const;
  bool isKindOf(const ClassInfo* c) const { return isA()->isDerivedFrom(c); }

  // A new object of the same class and data in no database (not erased, not
  // open). Database references (layer, style ...) are kept as ids.
  virtual Object* clone() const = 0;

  ObjectId id() const;
  Handle handle() const { return handle_; }
  Database* database() const { return db_; }
  ObjectId ownerId() const { return db_ && owner_ ? ObjectId{db_, owner_} : ObjectId{}; }
  bool isNewObject() const { return db_ == nullptr; }
  bool isErased() const { return erased_; }
  bool isReadEnabled() const { return db_ == nullptr || readers_ > 0 || writer_; }
  bool isWriteEnabled() const { return db_ == nullptr || writer_; }
  int readerCount() const { return readers_; }

  // Ends one open. Ok, or WasNotOpen (recorded as a discipline error), or
  // NotInDatabase for a new object (which stays with its caller).
  Status close();
  // Marks the object erased (or live again with false); needs it open for
  // write. Default records and model/paper space cannot be erased.
  Status erase(bool erasing = true);

  // Deletes a new object. An object that a database owns is not deleted:
  // the attempt is recorded as a discipline error. Null is allowed.
  static void destroy(Object* object);

 protected:
  Object() = default;
  // Copies carry no identity: the copy is a new object.
  Object(const Object&) : Object() {}
  Object& operator=(const Object&) = delete;

  // Guards for member functions: true when reading is allowed; when the
  // object is in a database and closed, records "used after close" and
  // still answers true so that the value can be given.
  bool assertRead() const;
  // Ok when writing is allowed; else records the misuse and gives
  // NotOpenForWrite (or NotOpenForRead when closed altogether).
  Status assertWrite() const;
  // Hook before erase (false refuses with CannotBeErased).
  virtual bool canErase() const { return true; }

 private:
  friend class Database;
  Database* db_ = nullptr;
  Handle handle_ = 0;
  Handle owner_ = 0;  // in the same database
  int readers_ = 0;
  bool writer_ = false;
  bool erased_ = false;
};

}  // namespace cad

// Declares the run-time class members of an object class.
#define QBCAD_DECLARE_CLASS(Cls)                 \
 public:                                        \
  static const ::cad::ClassInfo* desc();        \
  const ::cad::ClassInfo* isA() const override; \
  ::cad::Object* clone() const override;        \
                                                \
 private:

// Declares the run-time class members of an abstract object class.
#define QBCAD_DECLARE_ABSTRACT(Cls)              \
 public:                                        \
  static const ::cad::ClassInfo* desc();        \
  const ::cad::ClassInfo* isA() const override; \
                                                \
 private:

#define QBCAD_DEFINE_ABSTRACT(Cls, Parent, Dxf)                                \
  const ::cad::ClassInfo* Cls::desc() {                                       \
    static const ::cad::ClassInfo info{#Cls, Dxf, Parent::desc()};            \
    return &info;                                                              \
  }                                                                            \
  const ::cad::ClassInfo* Cls::isA() const { return Cls::desc(); }

// Defines them (in one source file) for a class with its parent and DXF name.
#define QBCAD_DEFINE_CLASS(Cls, Parent, Dxf)                                   \
  const ::cad::ClassInfo* Cls::desc() {                                       \
    static const ::cad::ClassInfo info{#Cls, Dxf, Parent::desc()};            \
    return &info;                                                              \
  }                                                                            \
  const ::cad::ClassInfo* Cls::isA() const { return Cls::desc(); }           \
  ::cad::Object* Cls::clone() const { return new Cls(*this); }
