#pragma once
// Helpers shared by the host's sources; not part of the interface.
#include <cstdio>
#include <string>

#include "cad/object.h"

namespace cad::detail {

// ASCII case folding (GBK double-byte characters are left as they are).
std::string foldCase(const std::string& s);
bool equalNoCase(const std::string& a, const std::string& b);
// Wildcard match without case: * any run, ? one character; a comma-separated
// list matches when one of its patterns does.
bool wildcardMatch(const std::string& patternList, const std::string& text);

std::string hex(Handle h);
std::string describe(const Object* o);  // "Line 2A"

// Records a discipline error with the host (a no-op while the host is being
// torn down at process exit).
void reportError(const std::string& text);
bool hostAvailable();

// Built-in host command of that name (without case; a leading "_" or "."
// allowed), or null.
using BuiltinFn = void (*)();
BuiltinFn builtinCommand(const std::string& name);

// Opens an object for read for the length of a scope; an object that a
// caller holds open for write is readable as it is.
class ReadScope {
 public:
  ReadScope(Database& db, const ObjectId& id);
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Object* o_ = nullptr;
  bool opened_ = false;
};

template <class... A>
std::string format(const char* fmt, A... a) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, a...);
  return buf;
}

}  // namespace cad::detail

// Plain member accessors under the open discipline.
#define QBCAD_GETTER(Cls, Type, Name, expr) \
  Type Cls::Name() const {                  \
    assertRead();                           \
    return expr;                            \
  }
#define QBCAD_SETTER(Cls, Type, Name, field)                   \
  Status Cls::Name(Type v) {                                   \
    if (Status s_ = assertWrite(); s_ != Status::Ok) return s_; \
    field = v;                                                 \
    return Status::Ok;                                         \
  }
// A setter that refuses values outside [lo, hi].
#define QBCAD_RANGE_SETTER(Cls, Type, Name, field, lo, hi)      \
  Status Cls::Name(Type v) {                                   \
    if (Status s_ = assertWrite(); s_ != Status::Ok) return s_; \
    if (v < (lo) || v > (hi)) return Status::InvalidInput;     \
    field = v;                                                 \
    return Status::Ok;                                         \
  }
