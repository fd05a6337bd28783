// Running a program from a test through the shell.
#include "CommandRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace qb_test {

// Each single quote closes the word, adds an escaped quote and reopens it, since nothing inside
// single quotes is special to the shell: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  // When popen fails, the result keeps status -1 and empty output.
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  // A command ended by a signal reports -1 instead of an exit code.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string hostEnvironment(const std::filesystem::path& root) {
  return "QB_CONFIG_DIR=" + shellQuote((root / "config").string()) +
         " QB_REGISTRY_DIR=" + shellQuote((root / "registry").string()) +
         " QB_SHELL_ROOT=" + shellQuote((root / "shell").string()) + " ";
}

}  // namespace qb_test
