#pragma once
// Documents: an open drawing with its database, its lock and its queue of
// command-line text.
#include <memory>
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/status.h"

namespace cad {

class Database;

enum class LockMode { None, Write, Read, ProtectedAuto };

class QBCAD_API Document {
 public:
  Database* database() const { return db_.get(); }
  const std::string& name() const { return name_; }  // GBK file or drawing name
  bool isLocked() const { return lockCount_ > 0; }
  int lockCount() const { return lockCount_; }
  LockMode lockMode() const { return lockMode_; }

 private:
  friend class DocumentManager;
  std::unique_ptr<Database> db_;
  std::string name_;
  int lockCount_ = 0;
  LockMode lockMode_ = LockMode::None;
};

class QBCAD_API DocumentManager {
 public:
  DocumentManager();
  ~DocumentManager();
  // A new drawing with a default database; it becomes current and active and
  // the applications receive "drawing loaded".
  Document* newDocument(const std::string& name = "Drawing1.dwg");
  // A drawing read from a DXF file; null when the file cannot be read.
  Document* openDocument(const std::string& path);
  // Sends "drawing unloaded" and deletes the document and its database.
  Status closeDocument(Document* doc);
  Status setCurrent(Document* doc);

  Document* current() const { return current_; }
  Document* active() const { return current_; }
  Document* documentOf(const Database* db) const;
  std::vector<Document*> documents() const;

  // Locks (nested: one unlock for each lock). A document lock is refused
  // only for a document this manager does not hold (LockRefused).
  Status lock(Document* doc, LockMode mode = LockMode::Write, const char* globalCommand = nullptr,
              const char* localCommand = nullptr, bool prompt = true);
  Status unlock(Document* doc);

  // Queues GBK text for the document's command line; it runs after the
  // current command ends (or at the next Host::pump when none runs). With
  // echo the text is recorded as typed.
  Status sendStringToExecute(Document* doc, const std::string& gbk, bool activate = true,
                             bool wrapUpInactiveDoc = false, bool echo = true);

  void closeAll();

 private:
  std::vector<std::unique_ptr<Document>> docs_;
  Document* current_ = nullptr;
};

}  // namespace cad
