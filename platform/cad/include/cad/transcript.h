#pragma once
// The host's transcript: every prompt and answer, command-line print, command
// run, message box, dialog run and discipline error, in order.
#include <string>
#include <string_view>
#include <vector>

#include "QbcadApi.h"

namespace cad {

struct QBCAD_API TranscriptEntry {
  enum class Kind { Prompt, Answer, Print, Command, MessageBox, Dialog, Error, Application };
  Kind kind;
  std::string text;  // GBK, as the host saw it
  std::wstring wide() const;
};

class QBCAD_API Transcript {
 public:
  using Kind = TranscriptEntry::Kind;
  void add(Kind kind, const std::string& gbk);
  const std::vector<TranscriptEntry>& entries() const { return entries_; }
  // Texts of one kind, in order.
  std::vector<std::string> texts(Kind kind) const;
  // Everything shown on the command line (prompts and prints) joined.
  std::string commandLine() const;
  // Whether any entry of the kind contains the GBK text.
  bool contains(Kind kind, std::string_view gbk) const;
  void clear() { entries_.clear(); }
  // All entries as UTF-8 lines "<kind>: <text>" (for files and test output).
  std::string toUtf8() const;
  static const char* kindName(Kind kind);

 private:
  std::vector<TranscriptEntry> entries_;
};

}  // namespace cad
