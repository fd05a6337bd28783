#pragma once
// The line grammar of the scripts that drive the toolbox's programs (qbhost,
// Kestrum): command lines with their prompt answers, message-box answers and
// dialog actions (format in host/README.md).
#include <functional>
#include <string>
#include <vector>

namespace scriptfile {

struct ScriptBlock {
  int line = 0;                       // line number of the command line (1-based)
  std::string command;                // GBK, typed on the command line; may be empty
  std::string menu;                   // UTF-8 menu item to choose instead of a command
  std::vector<std::string> answers;   // GBK answer texts of the host editor
  std::vector<int> messageBoxes;      // answer codes; 0 = the box's default button
  std::vector<std::string> dialogs;   // dialog actions (UTF-8), in order
};

struct Script {
  std::vector<ScriptBlock> blocks;
  std::vector<std::string> errors;    // "line N: ..." for lines that could not be read
};

// Tells whether a GBK answer text (a "> ..." line) is one the reader's
// program understands.
using AnswerCheck = std::function<bool(const std::string& gbk)>;

// Reads a script from its text (UTF-8, an optional byte-order mark). Answer
// lines are checked with `answerCheck`; without one every answer line is an
// error (the program asks no prompts).
Script parseScript(const std::string& utf8, const AnswerCheck& answerCheck);

// The answer code of a message-box word (ok, cancel, yes, no, default);
// -1 when unknown.
int messageBoxAnswer(const std::string& word);

}  // namespace scriptfile
