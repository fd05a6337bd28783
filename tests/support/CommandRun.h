#pragma once
// Running a program from a test through the shell: quoting, capturing its
// output and exit status, and the environment of a qbhost run.
#include <filesystem>
#include <string>

namespace qb_test {

// What a command printed and how it ended.
struct CommandResult {
  int status = -1;  // exit status; -1 when it could not start or did not exit
  std::string out;  // its standard output (add " 2>&1" to capture errors too)
};

// The text as one single-quoted shell word.
std::string shellQuote(const std::string& text);

// Runs a shell command line and captures its standard output.
CommandResult runCommand(const std::string& command);

// Shell assignments (ending in a blank) that point the settings store, the
// registry store and the shell folders of a started program at
// <root>/config, <root>/registry and <root>/shell.
std::string hostEnvironment(const std::filesystem::path& root);

}  // namespace qb_test
