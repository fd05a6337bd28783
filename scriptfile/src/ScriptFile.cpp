// Reads the script lines shared by qbhost and Kestrum.
#include "scriptfile/ScriptFile.h"

#include <algorithm>
#include <cctype>

#include "os/codepage.h"
#include "os/message_box.h"
#include "ui/Script.h"

namespace scriptfile {

namespace {

// Strips leading and trailing whitespace; the cast keeps bytes above 127 of UTF-8 or GBK text
// valid for isspace. An all-blank string gives an empty one.
std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Lowers byte by byte, so only the single-byte letters change; keywords and message-box words are
// compared this way, in any case.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The first word and the rest of a line.
void split(const std::string& line, std::string& word, std::string& rest) {
  // Only a space or tab ends the word; a line without either is all word with an empty rest, so
  // "msgbox yes" gives "msgbox" and "yes".
  std::size_t blank = line.find_first_of(" \t");
  word = line.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : trim(line.substr(blank));
}

}  // namespace

int messageBoxAnswer(const std::string& word) {
  const std::string w = lower(word);
  if (w == "ok") return os::answer_ok;
  if (w == "cancel") return os::answer_cancel;
  if (w == "yes") return os::answer_yes;
  if (w == "no") return os::answer_no;
  // 0 stands for the box's default button; unknown words give -1, which callers test as below
  // zero.
  if (w == "default") return 0;
  return -1;
}

Script parseScript(const std::string& text, const AnswerCheck& answerCheck) {
  Script script;
  std::string body = text;
  // The byte-order mark is removed only at the very start of the text.
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  ScriptBlock pending;  // lines before the first command belong to it
  bool havePending = false;
  auto flush = [&] {
    if (havePending) script.blocks.push_back(std::move(pending));
    pending = ScriptBlock();
    havePending = false;
  };
  std::size_t pos = 0;
  int number = 0;
  // With <= a last line without a newline is still read; a text ending in a newline gives one more
  // empty line, which is skipped.
  while (pos <= body.size()) {
    std::size_t end = body.find('\n', pos);
    if (end == std::string::npos) end = body.size();
    std::string line = trim(body.substr(pos, end - pos));
    pos = end + 1;
    // Every line counts, blank and comment ones too, so error numbers match the file.
    ++number;
    if (line.empty() || line[0] == ';') continue;
    auto error = [&](const std::string& what) {
      script.errors.push_back("line " + std::to_string(number) + ": " + what);
    };
    if (line[0] == '>') {
      const std::string gbk = os::to_host_text(os::from_utf8(trim(line.substr(1))));
      if (!answerCheck) {
        error("no prompt answers here: " + line);
        continue;
      }
      if (!answerCheck(gbk)) {
        error("not an answer: " + line);
        continue;
      }
      // Answers, message boxes and dialogs join the pending block: the current command's, or
      // before the first command the one that command will fill.
      pending.answers.push_back(gbk);
      havePending = true;
      continue;
    }
    std::string word, rest;
    split(line, word, rest);
    const std::string key = lower(word);
    if (key == "msgbox") {
      const int answer = messageBoxAnswer(rest);
      if (answer < 0) {
        error("unknown message-box answer: " + rest);
        continue;
      }
      pending.messageBoxes.push_back(answer);
      havePending = true;
      continue;
    }
    if (key == "dialog") {
      ui::Action action;
      std::wstring why;
      if (!ui::Action::parse(os::from_utf8(rest), action, &why)) {
        error("not a dialog action: " + rest + " (" + os::to_utf8(why) + ")");
        continue;
      }
      // The UTF-8 text is kept as written; parsing only checks it.
      pending.dialogs.push_back(rest);
      havePending = true;
      continue;
    }
    if (key == "menu") {
      if (rest.empty()) {
        error("menu needs an item");
        continue;
      }
      // A menu line starts a block as a command does, so no block holds both.
      if (!pending.command.empty() || !pending.menu.empty()) flush();
      pending.menu = rest;
      pending.line = number;
      havePending = true;
      continue;
    }
    // A command line starts a new block; lines written before the first
    // command line belong to it.
    if (!pending.command.empty() || !pending.menu.empty()) flush();
    pending.command = os::to_gbk(os::from_utf8(line));
    pending.line = number;
    havePending = true;
  }
  flush();
  return script;
}

}  // namespace scriptfile
