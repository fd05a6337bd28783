// Owners of bridge handles, the shared selection request and message boxes.
#include "BridgeHandles.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>

#include "os/message_box.h"

namespace skarnet {

// std::exchange empties the owner before the bridge call, so the destructor never frees the
// object, whether the database took it or the bridge deleted it. The returned cell is freed at
// once; only whether an id came back is reported.
bool NewObject::append() {
  if (!object_) return false;
  IdCell id(AppendEntityToCurDbs2(std::exchange(object_, nullptr)));
  return static_cast<bool>(id);
}

// This uses the same hand-over as append. A second call on the same owner finds it empty and
// returns an empty cell.
IdCell NewObject::appendWithId() {
  if (!object_) return IdCell();
  return IdCell(AppendEntityToCurDbs2(std::exchange(object_, nullptr)));
}

long SelectionSet::length() const {
  long n = 0;
  // A set that was never taken and a failed editor call both give 0, so callers cannot tell them
  // from an empty set.
  if (!valid_ || qbSSLength(name_, &n) != DUNVALE_RTNORM) return 0;
  return n;
}

IdCell SelectionSet::id(long index) const {
  long entity[2] = {0, 0};
  // qbSSName fills the two-long entity name, which is then turned into a new id cell that the
  // caller owns.
  if (!valid_ || qbSSName(name_, index, entity) != DUNVALE_RTNORM) return IdCell();
  ObjectIdHandle cell = nullptr;
  if (!GetObjectId(&cell, entity)) return IdCell();
  return IdCell(cell);
}

IdCell cloneCell(ObjectIdHandle id) {
  long entity[2] = {0, 0};
  ObjectIdHandle cell = nullptr;
  // The copy goes from the id to its entity name and back to a fresh id cell; a null id or any
  // failed step gives an empty cell.
  if (id && qbGetAdsName(entity, id) && GetObjectId(&cell, entity)) return IdCell(cell);
  return IdCell();
}

IdSet IdSet::copy() const {
  IdSet out;
  // Ids whose clone fails are dropped, because insert ignores an empty cell.
  for (ObjectIdHandle id : set_) out.insert(cloneCell(id));
  return out;
}

void IdSet::insert(IdCell cell) {
  if (!cell) return;
  // When the id is already present, the cell is not released, so its IdCell destructor frees the
  // duplicate; otherwise the set takes ownership.
  if (set_.insert(cell.get()).second) cell.release();
}

void IdSet::erase(ObjectIdHandle id) {
  auto it = set_.find(id);
  if (it == set_.end()) return;
  // The handle leaves the set before it is freed, so the ordered set never holds a freed handle.
  ObjectIdHandle cell = *it;
  set_.erase(it);
  FreeObjectId(cell);
}

void IdSet::moveTo(ObjectIdHandle id, IdSet& target) {
  auto it = set_.find(id);
  if (it == set_.end()) return;
  ObjectIdHandle cell = *it;
  set_.erase(it);
  // The cell is handed over, not freed; if target already has that id, target's insert frees this
  // one.
  target.insert(IdCell(cell));
}

void IdSet::clear() {
  for (ObjectIdHandle id : set_) FreeObjectId(id);
  set_.clear();
}

bool storable(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxStorable; }

bool storablePoint(const double point[3]) { return storable(point[0]) && storable(point[1]) && storable(point[2]); }

int askPoint(const double* basePoint, const wchar_t* prompt, double point[3]) {
  const int status = qbGetPoint(basePoint, prompt, point);
  // Only an RTNORM answer is range-checked; cancel and other statuses pass through unchanged.
  if (status == DUNVALE_RTNORM && !storablePoint(point)) {
    qbPrintf(L"%ls", L"\n点的坐标超出范围");
    return DUNVALE_RTCAN;
  }
  return status;
}

bool storableEntity(DbObjectHandle entity) {
  double lo[3], hi[3];
  // An entity without extents counts as storable, so only known out-of-range extents are refused.
  if (!entity || !EntityGeomExtents(entity, lo, hi)) return true;
  return storablePoint(lo) && storablePoint(hi);
}

int askSelection(const wchar_t* prompt, SelectionSet& set) {
  const wchar_t* prompts[2] = {prompt, L""};
  const int rc = qbSSGet(L":$", prompts, nullptr, nullptr, set.name());
  // The set is marked taken only on RTNORM, so its destructor frees only a set the editor filled.
  if (rc == DUNVALE_RTNORM) set.taken();
  return rc;
}

int selectEntities(const wchar_t* prompt, SelectionSet& set) {
  int rc = qbSSGet(L"I", nullptr, nullptr, nullptr, set.name());
  if (rc == DUNVALE_RTNORM) {
    set.taken();
    return rc;
  }
  // Only RTERROR, meaning no pick-first set, falls back to asking; a cancel or any other code is
  // returned as it is.
  if (rc != DUNVALE_RTERROR) return rc;
  return askSelection(prompt, set);
}

void showMessage(std::wstring_view text, std::wstring_view caption) {
  os::message_box(nullptr, text, caption, os::box_ok);
}

std::wstring textString(DbObjectHandle text, int bufferLength) {
  std::wstring buffer(static_cast<std::size_t>(bufferLength), L'\0');
  if (TextString(text, buffer.data(), bufferLength) <= 0) return std::wstring();
  // c_str stops at the first null, so a 64-unit buffer holding "AB" yields "AB", not 64 units.
  return std::wstring(buffer.c_str());
}

std::wstring layerName(DbObjectHandle entity) {
  wchar_t buffer[256] = {0};
  if (EntityLayerName(entity, buffer, 256) <= 0) return std::wstring();
  return std::wstring(buffer);
}

std::wstring format(const wchar_t* fmt, ...) {
  wchar_t buffer[1024];
  va_list args;
  va_start(args, fmt);
  const int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], fmt, args);
  va_end(args);
  // vswprintf gives a negative count when the text plus terminator needs more than 1024 units, so
  // an overlong result becomes an empty string.
  if (n < 0) return std::wstring();
  return std::wstring(buffer, static_cast<std::size_t>(n));
}

}  // namespace skarnet
