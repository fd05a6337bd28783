#include "cad/host.h"

#include <algorithm>
#include <cctype>

#include "internal.h"
#include "os/codepage.h"

namespace cad {

namespace {
// True once the process-wide host exists.
bool g_hostAlive = false;
}  // namespace

Host::Host() = default;

Host& Host::instance() {
  // Created on first use and never destroyed: objects of other libraries
  // (and their static destructors) may still reach the host at exit.
  static Host* h = [] {
    g_hostAlive = true;
    return new Host();
  }();
  return *h;
}

Database* Host::workingDatabase() const {
  if (working_ && databases_.count(working_)) return working_;
  auto* self = const_cast<Host*>(this);
  if (!documents_.current()) self->documents_.newDocument();
  return documents_.current() ? documents_.current()->database() : nullptr;
}

bool Host::runCommand(const std::string& name) {
  const CommandEntry* found = commands_.find(name);
  if (!found) {
    transcript_.add(Transcript::Kind::Print, os::to_gbk(L"\n未知命令“") + name + os::to_gbk(L"”。"));
    reportError("unknown command " + name);
    return false;
  }
  CommandEntry e = *found;  // the command may remove its own group
  transcript_.add(Transcript::Kind::Command, e.globalName);
  if (!(e.flags & kCmdUsePickSet)) editor_.clearPickFirst();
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
  if (depth_ == 0) pump();
  return true;
}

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

void Host::execute(const std::string& gbk) {
  editor_.typeWords(gbk);
  pump();
}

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
  if (working_ == db) working_ = nullptr;
}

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
bool match(const char* p, const char* t) {
  if (*p == 0) return *t == 0;
  if (*p == '*') return match(p + 1, t) || (*t && match(p, t + 1));
  if (*t == 0) return false;
  if (*p == '?' || *p == *t) return match(p + 1, t + 1);
  return false;
}
}  // namespace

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
