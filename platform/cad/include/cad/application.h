#pragma once
// Host applications: shared libraries that the host loads from a path with
// global symbol scope and talks to through one exported entry point.
//
// Entry point, exported unmangled by the application:
//     extern "C" int qbcadAppEntry(int message, void* packet);
// Messages (AppMessage): 1 initialise (packet null), 2 unload (packet null),
// 3 a drawing was loaded, 4 a drawing is being unloaded (packet: the
// cad::Document*). The entry gives 0 when it handled the message; a
// non-zero answer to message 1 refuses the load (the library is unloaded
// again). Answers to the other messages are ignored.
#include <string>
#include <vector>

#include "QbcadApi.h"

namespace cad {

inline constexpr const char* kAppEntryName = "qbcadAppEntry";
using AppEntryFn = int (*)(int message, void* packet);

enum AppMessage : int { kInitAppMsg = 1, kUnloadAppMsg = 2, kLoadDrawingMsg = 3, kUnloadDrawingMsg = 4 };

class QBCAD_API Applications {
 public:
  ~Applications();
  // Loads the library (RTLD_NOW | RTLD_GLOBAL), finds the entry and sends
  // "initialise". false when the library does not load, has no entry or
  // refuses; the reason is recorded in the transcript.
  bool load(const std::string& path);
  // Sends "unload" and unloads the library; false when it is not loaded.
  bool unload(const std::string& path);
  void unloadAll();
  // Sends a message to every loaded application in load order.
  void broadcast(int message, void* packet);
  std::vector<std::string> loaded() const;

 private:
  struct App {
    std::string path;
    void* handle = nullptr;
    AppEntryFn entry = nullptr;
  };
  std::vector<App> apps_;
};

}  // namespace cad
