#pragma once
// Owners of what the bridge hands out (id cells, opened and new objects,
// selection sets, matrices), so that every road out of a command frees them;
// plus the selection and message helpers the commands share.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DunvaleCurveEntities.h"
#include "DunvaleDatabase.h"
#include "DunvaleEditor.h"
#include "DunvaleEntityCurve.h"
#include "DunvaleMatrix.h"
#include "DunvaleObjects.h"
#include "DunvalePolylines.h"
#include "DunvaleSymbolTables.h"
#include "DunvaleTextsBlocks.h"

namespace skarnet {

// Owns one id cell.
class IdCell {
 public:
  IdCell() = default;
  explicit IdCell(ObjectIdHandle id) : id_(id) {}
  ~IdCell() { reset(); }
  IdCell(IdCell&& o) noexcept : id_(std::exchange(o.id_, nullptr)) {}
  IdCell& operator=(IdCell&& o) noexcept {
    if (this != &o) { reset(); id_ = std::exchange(o.id_, nullptr); }
    return *this;
  }
  IdCell(const IdCell&) = delete;
  IdCell& operator=(const IdCell&) = delete;
  ObjectIdHandle get() const { return id_; }
  explicit operator bool() const { return id_ != nullptr; }
  ObjectIdHandle release() { return std::exchange(id_, nullptr); }
  void reset() { if (id_) FreeObjectId(id_); id_ = nullptr; }

 private:
  ObjectIdHandle id_ = nullptr;
};

// An object opened through the bridge; closed when the owner goes.
class OpenObject {
 public:
  OpenObject() = default;
  OpenObject(ObjectIdHandle id, bool forWrite) : object_(id ? OpenDbObject(id, forWrite) : nullptr) {}
  ~OpenObject() { close(); }
  OpenObject(OpenObject&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
  OpenObject& operator=(OpenObject&& o) noexcept {
    if (this != &o) { close(); object_ = std::exchange(o.object_, nullptr); }
    return *this;
  }
  OpenObject(const OpenObject&) = delete;
  OpenObject& operator=(const OpenObject&) = delete;
  DbObjectHandle get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool is(ClassDescriptor type) const { return object_ && IsKindOf(object_, type) == 1; }
  void close() { if (object_) CloseDbObject(object_); object_ = nullptr; }

 private:
  DbObjectHandle object_ = nullptr;
};

// A new object in no database (created or cloned): freed unless appended.
class NewObject {
 public:
  NewObject() = default;
  explicit NewObject(DbObjectHandle object) : object_(object) {}
  ~NewObject() { FreeDbObject(object_); }
  NewObject(NewObject&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
  NewObject& operator=(NewObject&& o) noexcept {
    if (this != &o) { FreeDbObject(object_); object_ = std::exchange(o.object_, nullptr); }
    return *this;
  }
  NewObject(const NewObject&) = delete;
  NewObject& operator=(const NewObject&) = delete;
  DbObjectHandle get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Appends to model space of the working database; the database owns the
  // entity afterwards (or the bridge deleted it). True when it is there.
  bool append();
  // The same, handing out the new entity's id cell (empty on failure).
  IdCell appendWithId();

 private:
  DbObjectHandle object_ = nullptr;
};

// A selection set of the host editor; freed when the owner goes.
class SelectionSet {
 public:
  SelectionSet() = default;
  ~SelectionSet() { free(); }
  SelectionSet(const SelectionSet&) = delete;
  SelectionSet& operator=(const SelectionSet&) = delete;
  long* name() { return name_; }
  void taken() { valid_ = true; }
  long length() const;
  // A new id cell of the entity at `index` (empty when it has none).
  IdCell id(long index) const;
  void free() {
    if (valid_) qbSSFree(name_);
    valid_ = false;
  }

 private:
  long name_[2] = {0, 0};
  bool valid_ = false;
};

// A new cell of the same id (empty on failure).
IdCell cloneCell(ObjectIdHandle id);

// Owns a matrix.
class Matrix {
 public:
  Matrix() : m_(CreateMatrix(nullptr)) {}
  ~Matrix() { if (m_) FreeMatrix(m_); }
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;
  MatrixHandle get() const { return m_; }
  Matrix& translation(const double v[3]) { MatrixSetToTranslation(m_, v); return *this; }

 private:
  MatrixHandle m_;
};

// Orders id cells by the host's id order.
struct IdLess {
  bool operator()(ObjectIdHandle a, ObjectIdHandle b) const { return ObjectIdLess(a, b); }
};

// An ordered set of id cells that owns its cells; a cell whose id is already
// present is freed on insertion.
class IdSet {
 public:
  using Set = std::set<ObjectIdHandle, IdLess>;
  IdSet() = default;
  ~IdSet() { clear(); }
  IdSet(IdSet&& o) noexcept : set_(std::move(o.set_)) { o.set_.clear(); }
  IdSet& operator=(IdSet&& o) noexcept {
    if (this != &o) { clear(); set_ = std::move(o.set_); o.set_.clear(); }
    return *this;
  }
  IdSet(const IdSet&) = delete;
  IdSet& operator=(const IdSet&) = delete;
  IdSet copy() const;  // new cells of the same ids
  void insert(IdCell cell);
  bool contains(ObjectIdHandle id) const { return set_.count(id) != 0; }
  // Removes the id and frees this set's cell of it.
  void erase(ObjectIdHandle id);
  // Moves the cell of `id` from this set into `target`.
  void moveTo(ObjectIdHandle id, IdSet& target);
  void clear();
  bool empty() const { return set_.empty(); }
  std::size_t size() const { return set_.size(); }
  Set::const_iterator begin() const { return set_.begin(); }
  Set::const_iterator end() const { return set_.end(); }

 private:
  Set set_;
};

// Takes the pick-first selection (mode "I"); when there is none asks with
// `prompt` (mode ":$"). The editor result code of the last request.
int selectEntities(const wchar_t* prompt, SelectionSet& set);
// Asks for a selection with `prompt` (mode ":$").
int askSelection(const wchar_t* prompt, SelectionSet& set);

// Largest size of a coordinate the drawing can store (its file writer's
// limit).
constexpr double kMaxStorable = 1e100;
// True for a finite number of at most kMaxStorable in size.
bool storable(double value);
bool storablePoint(const double point[3]);
// qbGetPoint that refuses a point the drawing cannot store: it is told
// ("点的坐标超出范围") and answered as a cancel, so nothing is made of it.
int askPoint(const double* basePoint, const wchar_t* prompt, double point[3]);
// True when the entity's extents are storable (true too when it has none).
bool storableEntity(DbObjectHandle entity);

// Shows a message box without owner; the caption defaults to the plug-in's.
void showMessage(std::wstring_view text, std::wstring_view caption = L"Skarnet");

// A text entity's string, read into a buffer of `bufferLength` units (empty
// when it does not fit, as the bridge's string-out rule gives).
std::wstring textString(DbObjectHandle text, int bufferLength);
std::wstring layerName(DbObjectHandle entity);

// Decimal text of an integer / printf-style wide formatting.
std::wstring format(const wchar_t* fmt, ...);

}  // namespace skarnet
