#pragma once
// The host program's script: command lines with their prompt answers,
// message-box answers and dialog actions (format in host/README.md), read by
// the shared script reader with the host editor's answer grammar.
#include <string>

#include "scriptfile/ScriptFile.h"

namespace qbhost {

using ScriptBlock = scriptfile::ScriptBlock;
using Script = scriptfile::Script;
using scriptfile::messageBoxAnswer;

// Reads a script from its text (UTF-8, an optional byte-order mark).
Script parseScript(const std::string& utf8);

}  // namespace qbhost
