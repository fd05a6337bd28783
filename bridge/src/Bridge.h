#pragma once
// Helpers shared by the export files of the bridge: string conversion at the
// host boundary, points in and out, id cells and bridge-owned arrays.
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "DunvaleApi.h"
#include "cad/geometry.h"
#include "cad/object.h"

namespace dunvale {

// A drawing text or name (entity texts, attribute values, layer, style and
// block names, the host's replies) to the host's code page (GBK), a
// character GBK cannot hold as its \U+XXXX escape (os::to_host_text); null
// gives the empty text.
std::string toHost(const wchar_t* text);
// A host text (GBK, escapes as their characters) to wide; null gives the
// empty text.
std::wstring fromHost(const char* text);
// File names, command names, prompts and messages to plain GBK, where a
// character GBK cannot hold is '?' (os::to_gbk); null gives the empty text.
std::string toHostPlain(const wchar_t* text);
// A plain GBK host text (a file name) to wide; null gives the empty text.
std::wstring fromHostPlain(const char* text);

// The string-out convention: bufferLength <= 0 gives the size needed
// (terminator included) and writes nothing; a buffer too small gives 0 and
// holds the empty text; else the text is copied, terminated, and the number
// of characters written (terminator included) is returned.
int copyOut(const std::wstring& text, wchar_t* buffer, int bufferLength);

// Converts a reply of the host's narrow reply buffer into a caller's buffer
// of `capacity` wide characters, cut to fit and always terminated.
void copyReply(const char* reply, wchar_t* out, std::size_t capacity);

// Writes a point or vector into the caller's three doubles, when given.
inline void put(const cad::Vec3& v, double* out) {
  if (out) v.to(out);
}

// The points of a caller's flat array of count x, y, z triples (none for a
// null array).
inline std::vector<cad::Point3> points(const double* xyz, int count) {
  std::vector<cad::Point3> out;
  for (int i = 0; xyz && i < count; ++i) out.push_back(cad::Vec3::from(xyz + 3 * i));
  return out;
}

// Id cells.
inline cad::ObjectId* cell(ObjectIdHandle h) { return static_cast<cad::ObjectId*>(h); }
inline cad::ObjectId idOf(ObjectIdHandle h) { return h ? *cell(h) : cad::ObjectId(); }
ObjectIdHandle newCell(const cad::ObjectId& id);

// Arrays handed to plug-ins; freed with FreePointArray (type-agnostic).
void* allocArray(std::size_t bytes);
void freeArray(void* array);

// Hands out a copy of the items as a new array (freed with FreePointArray);
// false, with nothing written, when there are none or nowhere to write.
template <class T>
bool handOut(const std::vector<T>& items, T** out, int* count) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (items.empty() || !out || !count) return false;
  auto* array = static_cast<T*>(allocArray(items.size() * sizeof(T)));
  std::memcpy(static_cast<void*>(array), items.data(), items.size() * sizeof(T));
  *out = array;
  *count = static_cast<int>(items.size());
  return true;
}

// An object handle as the host class it is known to be. Handles are made
// from cad::Object pointers, so the cast goes through that base.
template <class T>
T* as(void* h) {
  return static_cast<T*>(static_cast<cad::Object*>(h));
}

// Fills the class-descriptor globals and nullObjectId (start-up).
void initGlobals();

}  // namespace dunvale
