#include "cad/application.h"

#include <dlfcn.h>

#include "cad/host.h"

namespace cad {

// Libraries stay loaded at process exit: their code may still be referenced
// by the command stack, and the host program unloads them explicitly.
Applications::~Applications() = default;

bool Applications::load(const std::string& path) {
  Transcript& t = host().transcript();
  for (const App& a : apps_)
    if (a.path == path) {
      t.add(Transcript::Kind::Application, "already loaded: " + path);
      return false;
    }
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!h) {
    const char* err = dlerror();
    t.add(Transcript::Kind::Application, "cannot load " + path + ": " + (err ? err : "?"));
    return false;
  }
  auto entry = reinterpret_cast<AppEntryFn>(dlsym(h, kAppEntryName));
  if (!entry) {
    t.add(Transcript::Kind::Application, "no entry point in " + path);
    dlclose(h);
    return false;
  }
  apps_.push_back({path, h, entry});
  t.add(Transcript::Kind::Application, "loaded " + path);
  int r = 1;
  try {
    r = entry(kInitAppMsg, nullptr);
  } catch (...) {
    host().reportError("application " + path + " threw an exception on initialise");
  }
  if (r != 0) {
    t.add(Transcript::Kind::Application, "refused to load: " + path);
    apps_.pop_back();
    dlclose(h);
    return false;
  }
  return true;
}

bool Applications::unload(const std::string& path) {
  for (auto it = apps_.begin(); it != apps_.end(); ++it) {
    if (it->path != path) continue;
    App app = *it;
    apps_.erase(it);
    try {
      app.entry(kUnloadAppMsg, nullptr);
    } catch (...) {
      host().reportError("application " + path + " threw an exception on unload");
    }
    dlclose(app.handle);
    host().transcript().add(Transcript::Kind::Application, "unloaded " + path);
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
      host().reportError("application " + a.path + " threw an exception");
    }
  }
}

std::vector<std::string> Applications::loaded() const {
  std::vector<std::string> r;
  for (const App& a : apps_) r.push_back(a.path);
  return r;
}

}  // namespace cad
