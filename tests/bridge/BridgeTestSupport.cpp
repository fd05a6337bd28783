/*
 * Implements the shared fixture and the export check of the bridge tests. Each test starts from a
 * reset host with the bridge's globals filled, and ends by expecting that the host recorded no
 * discipline error; when there is one, the first is printed. Prints, prompts and answers go
 * through the test transcript helpers. The export check runs nm over a library file to list the
 * dynamic symbols it defines, then looks each expected name up in that set.
 */
#include "BridgeTestSupport.h"


#include <cstdio>
#include <set>
#include <string>

#include "Bridge.h"
#include "HostTranscript.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace bridge_test {

void HostTest::SetUp() {
  cad::host().reset();
  dunvale::initGlobals();
}

void HostTest::TearDown() {
  EXPECT_TRUE(cad::host().errors().empty())
      << "discipline error: " << cad::host().errors().front();
}

std::vector<std::wstring> HostTest::prints() { return qb_test::transcriptTexts(cad::Transcript::Kind::Print); }
std::vector<std::wstring> HostTest::prompts() { return qb_test::transcriptTexts(cad::Transcript::Kind::Prompt); }

void HostTest::answer(const std::vector<std::wstring>& answers) { qb_test::queueAnswers(answers); }

std::set<std::string> dynamicSymbols(const char* library) {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only '") + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // The symbol name is the last blank-separated field, so a line such as "0000000000001130 T
    // ArcCreate1" yields ArcCreate1.
    const auto blank = s.rfind(' ');
    if (blank != std::string::npos) names.insert(s.substr(blank + 1));
  }
  pclose(pipe);
  return names;
}

void expectBothBuildsExport(std::span<const char* const> names) {
  // Read from the files' dynamic symbol tables: loading a built bridge into
  // this process would put a second copy of the bridge code beside the one
  // the tests link.
  for (const char* file : {DUNVALE16_FILE, DUNVALE15_FILE}) {
    SCOPED_TRACE(file);
    const std::set<std::string> defined = dynamicSymbols(file);
    ASSERT_FALSE(defined.empty());
    for (const char* name : names) EXPECT_TRUE(defined.count(name)) << name;
  }
}

}  // namespace bridge_test
