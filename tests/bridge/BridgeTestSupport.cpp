#include "BridgeTestSupport.h"

#include <unistd.h>

#include <atomic>

#include "Bridge.h"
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

static std::vector<std::wstring> textsOf(cad::Transcript::Kind kind) {
  std::vector<std::wstring> out;
  for (const std::string& t : cad::host().transcript().texts(kind)) out.push_back(os::from_gbk(t));
  return out;
}

std::vector<std::wstring> HostTest::prints() { return textsOf(cad::Transcript::Kind::Print); }
std::vector<std::wstring> HostTest::prompts() { return textsOf(cad::Transcript::Kind::Prompt); }

void HostTest::answer(const std::vector<std::wstring>& answers) {
  for (const std::wstring& a : answers)
    ASSERT_TRUE(cad::host().editor().addAnswerText(os::to_gbk(a))) << os::to_utf8(a);
}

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

}  // namespace bridge_test
