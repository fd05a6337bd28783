#pragma once
// The command stack: commands registered in named groups, found by their
// global or local name without case; the last group added wins a clash.
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/status.h"

namespace cad {

using CommandFn = void (*)();

// Command flags (combinable).
enum CommandFlags : int {
  kCmdModal = 0,
  kCmdTransparent = 1,
  kCmdUsePickSet = 2,  // the pick-first selection survives into the command
  kCmdRedraw = 4,
  kCmdNoPaperSpace = 8,
};

struct QBCAD_API CommandEntry {
  std::string group, globalName, localName;  // GBK
  int flags = 0;
  CommandFn fn = nullptr;
};

class QBCAD_API CommandStack {
 public:
  // InvalidInput for an empty name or a null function; DuplicateKey when the
  // group has a command of that global name.
  Status add(const std::string& group, const std::string& globalName,
             const std::string& localName, int flags, CommandFn fn);
  // KeyNotFound when the group does not exist.
  Status removeGroup(const std::string& group);
  Status remove(const std::string& group, const std::string& globalName);
  // The command of that name (global or local), or null.
  const CommandEntry* find(const std::string& name) const;
  bool hasGroup(const std::string& group) const;
  std::vector<CommandEntry> commands() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<CommandEntry> entries_;  // in order of registration
};

}  // namespace cad
