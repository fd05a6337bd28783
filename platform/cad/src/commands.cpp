/*
 * Keeps a list of commands, each with a group, a global name, a local name, flags and a function.
 * All name and group matching ignores case. Entries are added at the back and searched from the
 * back, so the newest registration of a name wins.
 */
#include "cad/commands.h"

#include <algorithm>

#include "internal.h"

namespace cad {

Status CommandStack::add(const std::string& group, const std::string& globalName,
                         const std::string& localName, int flags, CommandFn fn) {
  // A name may repeat across groups but not within one group. The local name defaults to the
  // global name.
  if (globalName.empty() || !fn) return Status::InvalidInput;
  for (const auto& e : entries_)
    if (detail::equalNoCase(e.group, group) && detail::equalNoCase(e.globalName, globalName))
      return Status::DuplicateKey;
  entries_.push_back({group, globalName, localName.empty() ? globalName : localName, flags, fn});
  return Status::Ok;
}

Status CommandStack::removeGroup(const std::string& group) {
  auto before = entries_.size();
  std::erase_if(entries_, [&](const CommandEntry& e) { return detail::equalNoCase(e.group, group); });
  // Returns KeyNotFound when no entry matched.
  return entries_.size() == before ? Status::KeyNotFound : Status::Ok;
}

Status CommandStack::remove(const std::string& group, const std::string& globalName) {
  auto before = entries_.size();
  std::erase_if(entries_, [&](const CommandEntry& e) {
    return detail::equalNoCase(e.group, group) && detail::equalNoCase(e.globalName, globalName);
  });
  return entries_.size() == before ? Status::KeyNotFound : Status::Ok;
}

const CommandEntry* CommandStack::find(const std::string& name) const {
  std::string n = name;
  // A leading "_" asks for the global name, as typed on any language's host.
  bool global = !n.empty() && n[0] == '_';
  if (global) n.erase(0, 1);
  // The newest entries are searched first, so a later registration of the same name in another
  // group shadows the earlier one. "_line" matches only a global name LINE, while "line" matches
  // either name.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (detail::equalNoCase(it->globalName, n) || (!global && detail::equalNoCase(it->localName, n)))
      return &*it;
  return nullptr;
}

bool CommandStack::hasGroup(const std::string& group) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const CommandEntry& e) { return detail::equalNoCase(e.group, group); });
}

}  // namespace cad
