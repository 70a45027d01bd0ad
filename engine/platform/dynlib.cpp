#include "engine/platform/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/core/path_text.h"

namespace engine::platform {
namespace {

std::string& LastError() {
  static auto* e = new std::string;
  return *e;
}

std::string FindEngineFolder() {
  Dl_info info{};
  // Any symbol of the engine names the binary it was loaded from.
  if (dladdr(reinterpret_cast<void*>(&FindEngineFolder), &info) && info.dli_fname && *info.dli_fname) {
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) return files::FolderOf(resolved, files::PathKind::kSystem);
  }
  // The main program may be reported by its bare invocation name.
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    return files::FolderOf(exe, files::PathKind::kSystem);
  }
  return ".";
}

}  // namespace

const std::string& EngineFolder() {
  static const auto* folder = new std::string(FindEngineFolder());
  return *folder;
}

void* OpenLibrary(const std::string& name) {
  LastError().clear();
  if (name.empty()) {
    LastError() = "empty library name";
    return nullptr;
  }
  if (name.find('/') == std::string::npos) {
    const std::string local = EngineFolder() + "/" + name;
    if (access(local.c_str(), F_OK) == 0) {
      if (void* lib = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL)) return lib;
      LastError() = dlerror();
      return nullptr;  // ours is there but broken: do not fall back to another copy
    }
  }
  void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) LastError() = dlerror();
  return lib;
}

void* LibrarySymbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

std::string LibraryError() { return LastError(); }

}  // namespace engine::platform
