// The stand-in host of the test process as a scripted user sees it.
#include "HostTranscript.h"

#include <gtest/gtest.h>

#include "os/codepage.h"

namespace qb_test {

std::vector<std::wstring> transcriptTexts(cad::Transcript::Kind kind) {
  std::vector<std::wstring> out;
  for (const std::string& t : cad::host().transcript().texts(kind)) out.push_back(os::from_gbk(t));
  return out;
}

void queueAnswers(const std::vector<std::wstring>& answers) {
  for (const std::wstring& a : answers)
    ASSERT_TRUE(cad::host().editor().addAnswerText(os::to_gbk(a))) << os::to_utf8(a);
}

}  // namespace qb_test
