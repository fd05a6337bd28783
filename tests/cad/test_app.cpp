// A host application for the loader tests: records the messages it receives
// and registers one command at initialise.
#include <vector>

#include "cad/host.h"

namespace {
std::vector<int> g_messages;
int g_runs = 0;
void appCommand() { ++g_runs; }
}  // namespace

extern "C" __attribute__((visibility("default"))) int qbcadAppEntry(int message, void*) {
  g_messages.push_back(message);
  if (message == cad::kInitAppMsg)
    cad::host().commands().add("TestAppGroup", "TestAppCmd", "TestAppCmd", 0, appCommand);
  if (message == cad::kUnloadAppMsg) cad::host().commands().removeGroup("TestAppGroup");
  return 0;
}

extern "C" __attribute__((visibility("default"))) const std::vector<int>* testAppMessages() {
  return &g_messages;
}

extern "C" __attribute__((visibility("default"))) int testAppRuns() { return g_runs; }
