// Host program scripts: parsed into command blocks.
#include <string>

#include "FuzzTarget.h"
#include "HostScript.h"

// Each answer word of every parsed block goes through messageBoxAnswer with its result unused, so
// only a crash or a sanitizer report fails an input.
QB_FUZZ_TARGET(host_script) {
    const qbhost::Script script =
        qbhost::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    for (const qbhost::ScriptBlock& block : script.blocks)
        for (const std::string& word : block.answers) qbhost::messageBoxAnswer(word);
    return 0;
}
