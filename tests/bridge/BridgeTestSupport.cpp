#include "BridgeTestSupport.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>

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

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("bridge_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void expectBothBuildsExport(std::span<const char* const> names) {
  for (const char* file : {DUNVALE16_FILE, DUNVALE15_FILE}) {
    SCOPED_TRACE(file);
    // Local scope: the library's names stay out of the process's global scope.
    void* library = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(library, RTLD_DI_LINKMAP, &map), 0) << dlerror();
    for (const char* name : names) {
      void* address = dlsym(library, name);
      Dl_info info{};
      // Found, and in this file rather than in one of its dependencies.
      EXPECT_TRUE(address && dladdr(address, &info) && info.dli_fname &&
                  std::string(info.dli_fname) == map->l_name)
          << name;
    }
    dlclose(library);
  }
}

}  // namespace bridge_test
