// A stand-in engine library for the game's binding tests: every export of the
// engine's list, doing nothing. Each answers 0 (null for objects), except the
// names listed in the environment variable STUB_ENGINE_ANSWERS (comma
// separated), which answer 1 (a dummy object for objects). Variants of the
// library hide chosen names with a linker version script, so the game finds
// them missing.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "include/engine.h"

namespace {

bool Listed(const char* name) {
  const char* list = std::getenv("STUB_ENGINE_ANSWERS");
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; *p;) {
    const char* end = std::strchr(p, ',');
    const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len == n && std::strncmp(p, name, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

char dummy[256];

template <typename R>
R Answer(const char* name) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    if constexpr (std::is_same_v<R, const char*>) return Listed(name) ? "1" : "";
    else return Listed(name) ? reinterpret_cast<R>(dummy) : nullptr;
  } else {
    return Listed(name) ? R(1) : R(0);
  }
}

}  // namespace

#define STUB_DEFINE(ret, name, params) \
  ret name params { return Answer<ret>(#name); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
extern "C" {
ENGINE_EXPORTS(STUB_DEFINE)
// Not an engine export: the game ignores exports it does not bind.
ENGINE_API int StubExtraExport(void) { return 0; }
}
#pragma GCC diagnostic pop
#undef STUB_DEFINE
