// String conversion at the host boundary and the string-out convention.
#include <cstdlib>
#include <cwchar>
#include <string>

#include "Bridge.h"
#include "DunvaleObjects.h"
#include "os/codepage.h"

namespace dunvale {

// Converts between wide strings and host-side narrow text, with a null input giving an empty
// string. It also copies wide results into caller buffers under one size convention. copyOut and
// copyReply fill fixed buffers, and GetWStringFromTString converts, copies and can then release
// the host string.
std::string toHost(const wchar_t* text) { return text ? os::to_host_text(text) : std::string(); }

std::wstring fromHost(const char* text) { return text ? os::from_host_text(text) : std::wstring(); }

std::string toHostPlain(const wchar_t* text) { return text ? os::to_gbk(text) : std::string(); }

std::wstring fromHostPlain(const char* text) { return text ? os::from_gbk(text) : std::wstring(); }

// With a null buffer or a non-positive length, returns the length plus terminator that a copy
// would need. If the buffer is too small, writes an empty string and returns 0. Example: "abc"
// needs 4, so length 3 returns 0 and length 4 copies it and returns 4.
int copyOut(const std::wstring& text, wchar_t* buffer, int bufferLength) {
  const std::size_t needed = text.size() + 1;
  if (bufferLength <= 0 || !buffer) return static_cast<int>(needed);
  if (static_cast<std::size_t>(bufferLength) < needed) {
    buffer[0] = L'\0';
    return 0;
  }
  std::wmemcpy(buffer, text.data(), text.size());
  buffer[text.size()] = L'\0';
  return static_cast<int>(needed);
}

void copyReply(const char* reply, wchar_t* out, std::size_t capacity) {
  if (!out || capacity == 0) return;
  std::wstring text = fromHost(reply);
  // Truncates to fit: capacity 5 keeps four characters plus the terminator.
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  std::wmemcpy(out, text.data(), text.size());
  out[text.size()] = L'\0';
}

// A zero-byte request is raised to one byte; pair each allocation with freeArray.
void* allocArray(std::size_t bytes) { return ::operator new[](bytes ? bytes : 1); }
void freeArray(void* array) { ::operator delete[](array); }

}  // namespace dunvale

extern "C" DUNVALE_API int GetWStringFromTString(const char* hostString, wchar_t* buffer,
                                                int bufferLength, bool freeHostString) {
  int result = dunvale::copyOut(dunvale::fromHost(hostString), buffer, bufferLength);
  // The string is released with std::free only after it has been converted, so a host string
  // passed with the flag set must come from the malloc family.
  if (freeHostString && hostString) std::free(const_cast<char*>(hostString));
  return result;
}
