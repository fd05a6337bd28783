/*
 * Keeps GBK texts tagged by kind in the order add is called; the queries filter them by kind, and
 * toUtf8 renders each one as a UTF-8 line.
 */
#include "cad/transcript.h"

#include "os/codepage.h"

namespace cad {

std::wstring TranscriptEntry::wide() const { return os::from_gbk(text); }

void Transcript::add(Kind kind, const std::string& gbk) { entries_.push_back({kind, gbk}); }

std::vector<std::string> Transcript::texts(Kind kind) const {
  std::vector<std::string> r;
  for (const auto& e : entries_)
    if (e.kind == kind) r.push_back(e.text);
  return r;
}

// Prompt and Print texts are joined in log order with no separator, so "A" then "B" gives "AB".
std::string Transcript::commandLine() const {
  std::string r;
  for (const auto& e : entries_)
    if (e.kind == Kind::Prompt || e.kind == Kind::Print) r += e.text;
  return r;
}

// A match must lie within one entry, and an empty gbk matches any entry of the kind.
bool Transcript::contains(Kind kind, std::string_view gbk) const {
  for (const auto& e : entries_)
    if (e.kind == kind && e.text.find(gbk) != std::string::npos) return true;
  return false;
}

const char* Transcript::kindName(Kind kind) {
  switch (kind) {
    case Kind::Prompt: return "prompt";
    case Kind::Answer: return "answer";
    case Kind::Print: return "print";
    case Kind::Command: return "command";
    case Kind::MessageBox: return "messagebox";
    case Kind::Dialog: return "dialog";
    case Kind::Error: return "error";
    case Kind::Application: return "application";
  }
  // Reached for a value outside the named kinds.
  return "?";
}

std::string Transcript::toUtf8() const {
  std::string r;
  for (const auto& e : entries_) {
    r += kindName(e.kind);
    r += ": ";
    r += os::to_utf8(os::from_gbk(e.text));
    r += '\n';
  }
  return r;
}

}  // namespace cad
