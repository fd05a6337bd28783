// The host program's script: the shared reader with the host editor's answers.
#include "HostScript.h"

#include "cad/editor.h"

namespace qbhost {

Script parseScript(const std::string& utf8) {
  return scriptfile::parseScript(utf8, [](const std::string& gbk) {
    cad::Answer probe;
    return cad::Answer::parse(gbk, probe);
  });
}

}  // namespace qbhost
