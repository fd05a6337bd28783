#pragma once
// Helpers shared by the export files of the bridge: string conversion at the
// host boundary, id cells and bridge-owned arrays.
#include <cstddef>
#include <string>

#include "DunvaleApi.h"
#include "cad/object.h"

namespace dunvale {

// Wide text to the host's code page (GBK); null gives the empty text.
std::string toHost(const wchar_t* text);
// Host text (GBK) to wide; null gives the empty text.
std::wstring fromHost(const char* text);

// The string-out convention: bufferLength <= 0 gives the size needed
// (terminator included) and writes nothing; a buffer too small gives 0 and
// holds the empty text; else the text is copied, terminated, and the number
// of characters written (terminator included) is returned.
int copyOut(const std::wstring& text, wchar_t* buffer, int bufferLength);

// Converts a reply of the host's narrow reply buffer into a caller's buffer
// of `capacity` wide characters, cut to fit and always terminated.
void copyReply(const char* reply, wchar_t* out, std::size_t capacity);

// Id cells.
inline cad::ObjectId* cell(ObjectIdHandle h) { return static_cast<cad::ObjectId*>(h); }
inline cad::ObjectId idOf(ObjectIdHandle h) { return h ? *cell(h) : cad::ObjectId(); }
ObjectIdHandle newCell(const cad::ObjectId& id);

// Arrays handed to plug-ins; freed with FreePointArray (type-agnostic).
void* allocArray(std::size_t bytes);
void freeArray(void* array);

// Fills the class-descriptor globals and nullObjectId (start-up).
void initGlobals();

}  // namespace dunvale
