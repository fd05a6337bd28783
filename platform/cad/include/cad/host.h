#pragma once
// The CAD host: one per process. Holds the editor, the command stack, the
// documents, the applications, the text engine, the transcript, the working
// database and the list of discipline errors.
#include <set>
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/application.h"
#include "cad/commands.h"
#include "cad/database.h"
#include "cad/document.h"
#include "cad/editor.h"
#include "cad/object.h"
#include "cad/textengine.h"
#include "cad/transcript.h"

namespace cad {

class QBCAD_API Host {
 public:
  static Host& instance();

  Editor& editor() { return editor_; }
  CommandStack& commands() { return commands_; }
  DocumentManager& documents() { return documents_; }
  Applications& applications() { return applications_; }
  Transcript& transcript() { return transcript_; }
  const TextEngine& textEngine() const { return textEngine_; }

  // The database that new entities and "current database" functions use:
  // the one set last, else the current document's.
  Database* workingDatabase() const;
  void setWorkingDatabase(Database* db) { working_ = db; }

  // Commands ------------------------------------------------------------------
  // Runs a registered command by name: records it, clears the pick-first
  // selection unless the command takes it, calls it (an exception is caught
  // and recorded), then reports every object still open as a discipline
  // error and closes it, and runs the text queued meanwhile. false when no
  // command has that name (recorded as an error on the command line too).
  bool runCommand(const std::string& name);
  bool isCommandActive() const { return depth_ > 0; }
  // Runs queued command-line text (sendStringToExecute) while no command is
  // active: each word names a command; the words after it answer its prompts.
  void pump();
  // Queues command-line text (as typed) and pumps. A word that names a
  // system variable (PDMODE, CLAYER ...) asks for its new value and sets it.
  void execute(const std::string& gbk);
  // Runs a command with its arguments given as a list: texts (kRbString; the
  // first names the command, an empty text is Enter), numbers, points and
  // selection sets (kRbPickSet), each answering the command's next prompt.
  // kNormal, or kError for an unknown command or a malformed list.
  int command(const ResultBuffer* args);

  // Discipline errors -------------------------------------------------------------
  void reportError(const std::string& text);
  const std::vector<std::string>& errors() const { return errors_; }
  void clearErrors() { errors_.clear(); }

  // Id cells: heap cells holding one object id, freed only through freeIdCell.
  // Freeing a cell twice (or one never made here) is a discipline error and
  // gives false; the memory is left alone.
  ObjectId* newIdCell(const ObjectId& id = ObjectId());
  bool freeIdCell(ObjectId* cell);
  std::size_t liveIdCells() const { return cells_.size(); }

  // Databases alive in the process (registered by their constructor).
  bool isLive(const Database* db) const;
  std::vector<Database*> liveDatabases() const;

  // Back to a fresh host: unloads applications, closes documents, clears the
  // command stack, script, transcript, errors and id cells, then opens one
  // new drawing. For tests and the host program's start.
  void reset();

 private:
  Host();
  friend class Database;
  void registerDatabase(Database* db);
  void unregisterDatabase(Database* db);
  void checkOpenObjects(const std::string& command);
  bool setVariableTyped(const std::string& name);

  Editor editor_;
  CommandStack commands_;
  DocumentManager documents_;
  Applications applications_;
  Transcript transcript_;
  TextEngine textEngine_;
  Database* working_ = nullptr;
  std::vector<std::string> errors_;
  std::set<ObjectId*> cells_;
  std::set<const Database*> databases_;
  std::vector<std::pair<Document*, std::string>> queued_;
  int depth_ = 0;
  friend class DocumentManager;
};

inline Host& host() { return Host::instance(); }

// Host commands built in (found after the registered ones):
//   LINE   points until an empty reply; one line for each pair.
//   PEDIT  M, a selection, Enter, Y|N (turn lines and arcs into polylines),
//          then options until Enter; J joins the selection's lines, arcs and
//          open lightweight polylines that meet end to end (within the fuzz
//          distance asked next) into lightweight polylines.
QBCAD_API bool isBuiltinCommand(const std::string& name);

}  // namespace cad

// The host's command function for applications that bind it by name: runs
// Host::command on the list. Result: the editor code.
extern "C" QBCAD_API int qbcadCommand(const cad::ResultBuffer* args);
