// Binds the engine's exports by name, as a host program does: the library is
// loaded from the program's own folder and every name of the export list is
// looked up into a function pointer of the same name.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "include/engine.h"

namespace host {

struct Engine {
#define X(ret, name, params) ret(*name) params = nullptr;
  ENGINE_EXPORTS(X)
#undef X
  void* library = nullptr;
};

inline std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

// Loads libengine.so and binds every export; false with a message on stderr
// when the library or a name is missing.
inline bool Bind(Engine& e, const std::string& libraryPath = ProgramFolder() + "/libengine.so") {
  e.library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!e.library) {
    std::fprintf(stderr, "Failed to load %s: %s\n", libraryPath.c_str(), dlerror());
    return false;
  }
#define X(ret, name, params)                                                \
  e.name = reinterpret_cast<ret(*) params>(dlsym(e.library, #name));        \
  if (!e.name) {                                                            \
    std::fprintf(stderr, "Engine function not found: %s\n", #name);         \
    return false;                                                           \
  }
  ENGINE_EXPORTS(X)
#undef X
  return true;
}

}  // namespace host
