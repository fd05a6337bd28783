/*
 * DocumentManager owns every open Document through unique pointers in docs_ and tracks one current
 * document. New and opened documents are appended, made current, and announced to the host's
 * applications; closing announces the unload before anything is freed. Closing also clears the
 * host's working database if it belonged to the document and drops the command strings queued for
 * it, so neither is left pointing at a destroyed document. Lock, unlock and command queuing first
 * confirm through documentOf that the document is still held here.
 */
#include "cad/document.h"

#include <algorithm>

#include "cad/database.h"
#include "cad/host.h"

namespace cad {

DocumentManager::DocumentManager() = default;
DocumentManager::~DocumentManager() = default;

// Builds an empty database with the same constructor flags openDocument uses, then takes ownership
// and makes the document current before the load broadcast, so listeners already see it as
// current.
Document* DocumentManager::newDocument(const std::string& name) {
  auto doc = std::make_unique<Document>();
  doc->db_ = std::make_unique<Database>(true, false);
  doc->name_ = name;
  Document* d = doc.get();
  docs_.push_back(std::move(doc));
  current_ = d;
  host().applications().broadcast(kLoadDrawingMsg, d);
  return d;
}

// The DXF is read into a fresh database before any Document exists; on a failed read nothing is
// added, current is unchanged and nullptr comes back. The path also serves as the document name.
Document* DocumentManager::openDocument(const std::string& path) {
  auto db = std::make_unique<Database>(true, false);
  if (!db->readDxf(path)) return nullptr;
  auto doc = std::make_unique<Document>();
  doc->db_ = std::move(db);
  doc->name_ = path;
  Document* d = doc.get();
  docs_.push_back(std::move(doc));
  current_ = d;
  host().applications().broadcast(kLoadDrawingMsg, d);
  return d;
}

// A pointer not owned here, null included, gives InvalidInput. The unload broadcast goes out while
// the document and its database are still alive.
Status DocumentManager::closeDocument(Document* doc) {
  auto it = std::find_if(docs_.begin(), docs_.end(), [&](auto& p) { return p.get() == doc; });
  if (it == docs_.end()) return Status::InvalidInput;
  host().applications().broadcast(kUnloadDrawingMsg, doc);
  Host& h = host();
  // Host state that refers to the document is cleared before erase destroys it.
  if (h.working_ == doc->database()) h.working_ = nullptr;
  std::erase_if(h.queued_, [&](auto& q) { return q.first == doc; });
  docs_.erase(it);
  // The most recently added remaining document becomes current; with none left, current is null.
  if (current_ == doc) current_ = docs_.empty() ? nullptr : docs_.back().get();
  return Status::Ok;
}

// Only documents owned here can become current; any other pointer leaves current unchanged.
Status DocumentManager::setCurrent(Document* doc) {
  for (auto& d : docs_)
    if (d.get() == doc) {
      current_ = doc;
      return Status::Ok;
    }
  return Status::InvalidInput;
}

Document* DocumentManager::documentOf(const Database* db) const {
  for (auto& d : docs_)
    if (d->database() == db) return d.get();
  return nullptr;
}

std::vector<Document*> DocumentManager::documents() const {
  std::vector<Document*> r;
  for (auto& d : docs_) r.push_back(d.get());
  return r;
}

// The three trailing arguments are ignored. Locks nest by count, and each call overwrites the mode
// with its own.
Status DocumentManager::lock(Document* doc, LockMode mode, const char*, const char*, bool) {
  if (!doc || !documentOf(doc->database())) return Status::LockRefused;
  ++doc->lockCount_;
  doc->lockMode_ = mode;
  return Status::Ok;
}

Status DocumentManager::unlock(Document* doc) {
  if (!doc || !documentOf(doc->database())) return Status::InvalidInput;
  // A count already at zero gives NotLocked, so it never wraps; the mode goes back to None only
  // when the last level is released.
  if (doc->lockCount_ == 0) return Status::NotLocked;
  if (--doc->lockCount_ == 0) doc->lockMode_ = LockMode::None;
  return Status::Ok;
}

// The string is only queued with its document, not run here; closeDocument later removes the
// entries of a closed document. activate makes it current, echo prints it to the transcript first,
// and the fourth flag is ignored.
Status DocumentManager::sendStringToExecute(Document* doc, const std::string& gbk, bool activate,
                                            bool, bool echo) {
  if (!doc || !documentOf(doc->database())) return Status::InvalidInput;
  if (activate) current_ = doc;
  Host& h = host();
  if (echo) h.transcript().add(Transcript::Kind::Print, gbk);
  h.queued_.push_back({doc, gbk});
  return Status::Ok;
}

// Closing from the back keeps each erase at the end of docs_, and each close still sends its
// unload broadcast.
void DocumentManager::closeAll() {
  while (!docs_.empty()) closeDocument(docs_.back().get());
}

}  // namespace cad
