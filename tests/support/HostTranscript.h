#pragma once
// The stand-in host of the test process as a scripted user sees it: answers
// queued at its prompts, and what its command line showed, as wide texts.
#include <string>
#include <vector>

#include "cad/cad.h"

namespace qb_test {

// Every text of one kind (prints, prompts ...) shown since the host's last
// reset, decoded from the drawing code page.
std::vector<std::wstring> transcriptTexts(cad::Transcript::Kind kind);

// Queues scripted answers in their text form ("point 1,2", "string 文字" ...);
// a text the editor does not take fails the running test.
void queueAnswers(const std::vector<std::wstring>& answers);

}  // namespace qb_test
