#include "cad/application.h"

#include "cad/host.h"
#include "os/codepage.h"
#include "os/dynamic_library.h"

namespace cad {

namespace {
// Application paths are file-system paths (UTF-8); the transcript and the
// error list hold host texts (GBK).
std::string shown(const std::string& path) { return os::to_gbk(os::from_utf8(path)); }
}  // namespace

// Libraries stay loaded at process exit: their code may still be referenced
// by the command stack, and the host program unloads them explicitly.
Applications::~Applications() = default;

bool Applications::load(const std::string& path) {
  Transcript& t = host().transcript();
  for (const App& a : apps_)
    if (a.path == path) {
      t.add(Transcript::Kind::Application, "already loaded: " + shown(path));
      return false;
    }
  // Global symbol scope: libraries loaded later bind the application's
  // functions by name.
  os::LibraryHandle h = os::load_library(path, true);
  if (!h) {
    t.add(Transcript::Kind::Application, "cannot load " + shown(path) + ": " + os::last_library_error());
    return false;
  }
  auto entry = reinterpret_cast<AppEntryFn>(os::find_symbol(h, kAppEntryName));
  if (!entry) {
    t.add(Transcript::Kind::Application, "no entry point in " + shown(path));
    os::free_library(h);
    return false;
  }
  apps_.push_back({path, h, entry});
  t.add(Transcript::Kind::Application, "loaded " + shown(path));
  int r = 1;
  try {
    r = entry(kInitAppMsg, nullptr);
  } catch (...) {
    host().reportError("application " + shown(path) + " threw an exception on initialise");
  }
  if (r != 0) {
    t.add(Transcript::Kind::Application, "refused to load: " + shown(path));
    apps_.pop_back();
    os::free_library(h);
    return false;
  }
  return true;
}

bool Applications::unload(const std::string& path) {
  for (auto it = apps_.begin(); it != apps_.end(); ++it) {
    if (it->path != path) continue;
    // The caller's text may live in the list entry erased here: use the copy.
    const App app = *it;
    apps_.erase(it);
    try {
      app.entry(kUnloadAppMsg, nullptr);
    } catch (...) {
      host().reportError("application " + shown(app.path) + " threw an exception on unload");
    }
    os::free_library(app.handle);
    host().transcript().add(Transcript::Kind::Application, "unloaded " + shown(app.path));
    return true;
  }
  return false;
}

void Applications::unloadAll() {
  while (!apps_.empty()) unload(apps_.back().path);
}

void Applications::broadcast(int message, void* packet) {
  std::vector<App> copy = apps_;
  for (const App& a : copy) {
    try {
      a.entry(message, packet);
    } catch (...) {
      host().reportError("application " + shown(a.path) + " threw an exception");
    }
  }
}

std::vector<std::string> Applications::loaded() const {
  std::vector<std::string> r;
  for (const App& a : apps_) r.push_back(a.path);
  return r;
}

}  // namespace cad
