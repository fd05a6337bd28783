#pragma once
// Status codes of the database and object functions, and result codes of the
// editor's prompts.

namespace cad {

// Database and object status; 0 = ok. The values are this host's own.
enum class Status : int {
  Ok = 0,
  InvalidInput = 1,           // bad argument (null, out of range, degenerate)
  NotOpenForRead = 2,         // object used while not open
  NotOpenForWrite = 3,        // modification of an object open only for read
  WasOpenForRead = 4,         // open for write refused: someone reads it
  WasOpenForWrite = 5,        // open refused: someone writes it
  WasNotOpen = 6,             // close of an object that is not open
  WasErased = 7,              // open of an erased object
  WasNotErased = 8,           // unerase of a live object
  AlreadyInDatabase = 9,      // add/append of an object a database owns
  NotInDatabase = 10,         // operation needs a database-resident object
  KeyNotFound = 11,           // no record or object of that name/id
  DuplicateRecordName = 12,   // a record of that name exists
  InvalidSymbolName = 13,     // empty or forbidden record name
  NullObjectId = 14,
  WrongDatabase = 15,         // id of another database
  NotApplicable = 16,         // the operation does not apply to this entity
  Degenerate = 17,            // geometry too small for the operation
  NoIntersection = 18,
  NotOnCurve = 19,
  FileError = 20,             // file cannot be read or written
  BadFile = 21,               // file content damaged
  DuplicateKey = 22,          // command name already in the group
  NotLocked = 23,             // unlock of a document that is not locked
  LockRefused = 24,
  InvalidOwner = 25,
  CannotBeErased = 26,        // default records, model space ...
  HasOpenObjects = 27,
};

inline constexpr int toInt(Status s) { return static_cast<int>(s); }
inline constexpr bool ok(Status s) { return s == Status::Ok; }

// Result codes of the editor's prompts, selection and drag functions.
enum PromptResult : int {
  kNormal = 5100,
  kNone = 5000,     // empty reply (Enter)
  kError = -5001,   // error; also nothing picked / no pick-first selection
  kCancel = -5002,
  kRejected = -5003,
  kKeyword = -5005, // a keyword was entered at a non-keyword prompt
};

}  // namespace cad
