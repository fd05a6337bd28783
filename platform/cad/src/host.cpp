/*
 * Runs the process-wide host. A name typed or passed in as a result-buffer list is looked up first
 * in the registered command table, then among the built-ins, then as a system variable. Each
 * command runs under a nesting depth counter. Words the editor holds and texts queued for later
 * are fed through pump, which works only at depth zero, so a nested command never drains them
 * itself. After every command, objects left open in any live database are reported and closed, and
 * the pick-first set is cleared. The helpers at the end cover case folding, wildcard matching and
 * error reporting for the other sources.
 */
#include "cad/host.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "os/codepage.h"

namespace cad {

namespace {
// True once the process-wide host exists.
bool g_hostAlive = false;
}  // namespace

Host::Host() = default;

// The lambda runs once, on the first call, and sets g_hostAlive before the host is constructed.
Host& Host::instance() {
  // Created on first use and never destroyed: objects of other libraries
  // (and their static destructors) may still reach the host at exit.
  static Host* h = [] {
    g_hostAlive = true;
    return new Host();
  }();
  return *h;
}

// working_ is returned only while it is still registered. Otherwise the current document's
// database is used, and a new document is created if there is none, so even this const query can
// create a document.
Database* Host::workingDatabase() const {
  if (working_ && databases_.count(working_)) return working_;
  auto* self = const_cast<Host*>(this);
  if (!documents_.current()) self->documents_.newDocument();
  return documents_.current() ? documents_.current()->database() : nullptr;
}

// A registered command shadows a built-in of the same name, and both shadow a system variable of
// that name.
bool Host::runCommand(const std::string& name) {
  const CommandEntry* found = commands_.find(name);
  CommandEntry e;
  if (found) {
    e = *found;  // the command may remove its own group
  } else if (detail::BuiltinFn fn = detail::builtinCommand(name)) {
    // A built-in gets an entry named after the typed word with leading '_' and '.' stripped and
    // the rest upper-cased, so "_line" becomes "LINE". Built-ins always use the pick-first set.
    std::string n = name;
    while (!n.empty() && (n[0] == '_' || n[0] == '.')) n.erase(0, 1);
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    e = {"ACAD", n, n, kCmdUsePickSet, fn};
  } else if (setVariableTyped(name)) {
    return true;
  } else {
    transcript_.add(Transcript::Kind::Print, os::to_gbk(L"\n未知命令“") + name + os::to_gbk(L"”。"));
    reportError("unknown command " + name);
    return false;
  }
  transcript_.add(Transcript::Kind::Command, e.globalName);
  // A command without kCmdUsePickSet never sees a selection made before it. One with the flag may
  // use it, and the set is cleared once it returns.
  if (!(e.flags & kCmdUsePickSet)) editor_.clearPickFirst();
  // depth_ counts nested runs so that only the outermost command pumps at the end. An exception is
  // recorded instead of propagated, so depth_ always drops back.
  ++depth_;
  try {
    e.fn();
  } catch (...) {
    reportError("command " + e.globalName + " threw an exception");
  }
  --depth_;
  editor_.pending_ = {};
  checkOpenObjects(e.globalName);
  if (e.flags & kCmdUsePickSet) editor_.clearPickFirst();
  // Words typed during the command, and queued texts, run only now, after the outermost command
  // has finished.
  if (depth_ == 0) pump();
  return true;
}

// Typed words are drained before the next queued entry is split into words, so a queued text runs
// only after everything already typed. Empty words are skipped, and only the text of each queued
// entry is used.
void Host::pump() {
  if (depth_ > 0) return;
  for (;;) {
    std::string word;
    if (editor_.takeTypedWord(word)) {
      if (!word.empty()) runCommand(word);
      continue;
    }
    if (queued_.empty()) break;
    auto [doc, text] = queued_.front();
    queued_.erase(queued_.begin());
    editor_.typeWords(text);
  }
}

// Returns false only when the name is not a system variable, which lets runCommand report it as
// unknown. Once the variable is found, it returns true whether or not a new value was stored.
bool Host::setVariableTyped(const std::string& name) {
  ResultBuffer cur;
  if (name.empty() || editor_.getVar(name.c_str(), &cur) != kNormal) return false;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  transcript_.add(Transcript::Kind::Command, upper);
  std::string now;
  switch (cur.type) {
    case kRbShort: now = std::to_string(cur.value.int16); break;
    case kRbLong: now = std::to_string(cur.value.int32); break;
    case kRbReal: now = detail::format("%.4f", cur.value.real); break;
    case kRbString: now = cur.value.text ? cur.value.text : ""; break;
    default: now = detail::format("%g,%g,%g", cur.value.point[0], cur.value.point[1], cur.value.point[2]);
  }
  // The string text that getVar filled in is freed here once it has been copied into now.
  if (cur.type == kRbString) std::free(cur.value.text);
  std::string prompt = os::to_gbk(L"\n输入 ") + upper + os::to_gbk(L" 的新值 <") + now + ">: ";
  char reply[Editor::kReplyBytes];
  // Cancelling or giving an empty reply keeps the current value without a message.
  if (editor_.getString(false, prompt.c_str(), reply, sizeof reply) != kNormal || !*reply) return true;
  ResultBuffer value;
  value.type = cur.type;
  char* end = nullptr;
  // Numbers outside the variable's type (or not finite) are refused, never
  // wrapped.
  bool inRange = true;
  // For a short variable, the reply "40000" parses to 40000, which is above SHRT_MAX, so inRange
  // is false and the value is refused rather than cast.
  switch (cur.type) {
    case kRbShort: {
      long v = std::strtol(reply, &end, 10);
      inRange = v >= SHRT_MIN && v <= SHRT_MAX;
      value.value.int16 = static_cast<short>(v);
      break;
    }
    case kRbLong: {
      long v = std::strtol(reply, &end, 10);
      inRange = v >= INT_MIN && v <= INT_MAX;
      value.value.int32 = static_cast<int>(v);
      break;
    }
    case kRbReal:
      value.value.real = std::strtod(reply, &end);
      inRange = std::isfinite(value.value.real);
      break;
    // The string value points into reply, which lives until setVar has returned.
    case kRbString: value.value.text = reply; end = reply + std::strlen(reply); break;
    default: {
      Answer a;
      // A point is parsed by handing "point <reply>" to Answer::parse. A parse failure returns
      // without the invalid-value message.
      if (!Answer::parse(std::string("point ") + reply, a)) return true;
      a.point.to(value.value.point);
      end = reply + std::strlen(reply);
    }
  }
  // end must reach the terminator, so a reply with trailing text such as "12abc" is refused.
  if (!end || *end || !inRange || editor_.setVar(upper.c_str(), &value) != kNormal)
    transcript_.add(Transcript::Kind::Print, os::to_gbk(L"\n无效的值。"));
  return true;
}

// The first buffer must be a non-empty string naming a registered or built-in command; system
// variables are not accepted here. Reals use %.17g so they round-trip, and 2D points become "x,y".
// The list ends at a null, type 0 or kRbNone buffer, and any other unlisted type rejects the whole
// call before anything is typed.
int Host::command(const ResultBuffer* args) {
  if (!args || args->type != kRbString || !args->value.text || !*args->value.text) return kError;
  std::string name = args->value.text;
  std::vector<std::string> words;
  for (const ResultBuffer* rb = args->next; rb && rb->type != 0 && rb->type != kRbNone; rb = rb->next) {
    switch (rb->type) {
      case kRbString: words.push_back(rb->value.text ? rb->value.text : ""); break;
      case kRbShort: words.push_back(std::to_string(rb->value.int16)); break;
      case kRbLong: words.push_back(std::to_string(rb->value.int32)); break;
      case kRbReal:
      case kRbAngle: words.push_back(detail::format("%.17g", rb->value.real)); break;
      case kRbPoint:
        words.push_back(detail::format("%.17g,%.17g", rb->value.point[0], rb->value.point[1]));
        break;
      case kRbPoint3:
        words.push_back(detail::format("%.17g,%.17g,%.17g", rb->value.point[0], rb->value.point[1],
                                       rb->value.point[2]));
        break;
      // A pick set becomes the editor's set token followed by the first word of its name.
      case kRbPickSet: words.push_back(std::string(Editor::kSetToken) + std::to_string(rb->value.name[0])); break;
      default: return kError;
    }
  }
  if (!commands_.find(name) && !detail::builtinCommand(name)) return kError;
  // Inserting at the front means the command consumes these words before any input that was
  // already typed.
  editor_.typed_.insert(editor_.typed_.begin(), words.begin(), words.end());
  runCommand(name);
  return kNormal;
}

void Host::execute(const std::string& gbk) {
  editor_.typeWords(gbk);
  pump();
}

// Each object still open after a command is reported, then closed repeatedly until it is no longer
// read-enabled, has left its database, or close fails.
void Host::checkOpenObjects(const std::string& command) {
  for (const Database* cdb : databases_) {
    auto* db = const_cast<Database*>(cdb);
    for (const ObjectId& id : db->openObjects()) {
      Object* o = db->peek(id);
      reportError(detail::describe(o) + " left open at the end of command " + command);
      // Closed here so that later commands start clean.
      while (o->isReadEnabled() && o->database()) {
        if (o->close() != Status::Ok) break;
      }
    }
  }
}

void Host::reportError(const std::string& text) {
  errors_.push_back(text);
  transcript_.add(Transcript::Kind::Error, text);
}

// Every cell is tracked in cells_ so that freeIdCell can detect a double free, and reset can
// delete cells that were never freed.
ObjectId* Host::newIdCell(const ObjectId& id) {
  auto* c = new ObjectId(id);
  cells_.insert(c);
  return c;
}

bool Host::freeIdCell(ObjectId* cell) {
  if (!cell) return true;
  auto it = cells_.find(cell);
  if (it == cells_.end()) {
    reportError("id cell freed twice (or never allocated)");
    return false;
  }
  cells_.erase(it);
  delete cell;
  return true;
}

bool Host::isLive(const Database* db) const { return db && databases_.count(db) > 0; }

std::vector<Database*> Host::liveDatabases() const {
  std::vector<Database*> r;
  for (const Database* d : databases_) r.push_back(const_cast<Database*>(d));
  return r;
}

void Host::registerDatabase(Database* db) { databases_.insert(db); }
void Host::unregisterDatabase(Database* db) {
  databases_.erase(db);
  // Clearing working_ makes workingDatabase fall back to the current document.
  if (working_ == db) working_ = nullptr;
}

// Applications are unloaded and documents closed before the command table is cleared, and one
// fresh document is created. The transcript and errors are cleared last, so anything recorded
// during teardown is discarded too.
void Host::reset() {
  applications_.unloadAll();
  documents_.closeAll();
  commands_.clear();
  editor_.reset();
  queued_.clear();
  working_ = nullptr;
  for (ObjectId* c : cells_) delete c;
  cells_.clear();
  depth_ = 0;
  documents_.newDocument();
  transcript_.clear();
  errors_.clear();
}

// Helpers ---------------------------------------------------------------------------------

namespace detail {

bool hostAvailable() {
  Host::instance();
  return g_hostAlive;
}

void reportError(const std::string& text) {
  if (hostAvailable()) host().reportError(text);
}

// A byte of 0x80 or above starts a double-byte character. It and the byte after it are both kept,
// so a trail byte in the ASCII range is never lowered. The bytes 0xB0 0x41 'B' give 0xB0 0x41 'b'.
std::string foldCase(const std::string& s) {
  std::string r = s;
  for (std::size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (c >= 0x80) {
      ++i;  // trail byte of a double-byte character stays
      continue;
    }
    r[i] = static_cast<char>(std::tolower(c));
  }
  return r;
}

bool equalNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && foldCase(a) == foldCase(b);
}

namespace {
// At a '*' the rest of the pattern is tried against the empty run first, then one more text
// character is consumed. For example, "a*c" against "abc" fails with an empty run, then succeeds
// after consuming 'b'.
bool match(const char* p, const char* t) {
  if (*p == 0) return *t == 0;
  if (*p == '*') return match(p + 1, t) || (*t && match(p, t + 1));
  if (*t == 0) return false;
  if (*p == '?' || *p == *t) return match(p + 1, t + 1);
  return false;
}
}  // namespace

// Patterns are split at each comma. An empty pattern, as in "a,,b", matches only empty text, and
// "ab*,x?" matches "ABC" through its first pattern.
bool wildcardMatch(const std::string& patternList, const std::string& text) {
  std::string t = foldCase(text), list = foldCase(patternList);
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = list.find(',', start);
    std::string pat = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (match(pat.c_str(), t.c_str())) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

std::string hex(Handle h) { return format("%llX", static_cast<unsigned long long>(h)); }

std::string describe(const Object* o) {
  if (!o) return "(null object)";
  return std::string(o->isA()->name) + " " + hex(o->handle());
}

}  // namespace detail

}  // namespace cad

// This is the C entry point, and any exception from the host becomes kError.
int qbcadCommand(const cad::ResultBuffer* args) {
  try {
    return cad::host().command(args);
  } catch (...) {
    return cad::kError;
  }
}
