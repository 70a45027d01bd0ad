#include "game/binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace sw {

#define STARWHARF_DEFINE_POINTER(name) engine_fn::name name = nullptr;
STARWHARF_BOUND_NAMES(STARWHARF_DEFINE_POINTER)
#undef STARWHARF_DEFINE_POINTER

void* gEngineLibrary = nullptr;

namespace {

#define STARWHARF_NAME_TEXT(name) #name,
constexpr const char* kBoundNames[] = {STARWHARF_BOUND_NAMES(STARWHARF_NAME_TEXT)};
#undef STARWHARF_NAME_TEXT
static_assert(std::size(kBoundNames) == kBoundNameCount);

// The same line on standard output and standard error: the program may run
// without a console, and a person or a test reads either.
void Report(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace

const char* const* BoundNames() { return kBoundNames; }

Vec3 MakeVec3(float x, float y, float z) {
  return {x, y == kVecDefault ? x : y, z == kVecDefault ? x : z};
}

Vec4 MakeVec4(float x, float y, float z, float w) {
  return {x, y == kVecDefault ? x : y, z == kVecDefault ? x : z, w == kVecDefault ? x : w};
}

namespace {
float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

float CurveValue(float target, float current, float divisions) {
  // No divisions (or a negative count, which would push away from the target
  // without end) means no easing: the value is at its target at once. This
  // also keeps 0/0 from giving NaN when current equals target.
  if (!(divisions > 0)) return target;
  const float difference = current - target;
  const float firstSign = Sign(difference);
  const float next = current - difference / divisions;
  const float secondSign = Sign(next - target);
  return firstSign == secondSign ? next : target;
}

std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

bool ReleaseEngine() {
  if (!gEngineLibrary) return true;
  const bool released = dlclose(gEngineLibrary) == 0;
  gEngineLibrary = nullptr;
  return released;
}

void ClearBinding() {
#define STARWHARF_CLEAR_POINTER(name) name = nullptr;
  STARWHARF_BOUND_NAMES(STARWHARF_CLEAR_POINTER)
#undef STARWHARF_CLEAR_POINTER
}

void ReportMissingFunction(const char* name) {
  char line[512];
  std::snprintf(line, sizeof line, "ERROR: unable to find DLL function: %s\n", name);
  Report(line);
  // Nothing waits for a key: the caller ends the program at once.
  ReleaseEngine();
}

// Under AddressSanitizer the engine stays mapped after its release: the leak
// checker runs at exit, and what the engine's globals still hold would
// otherwise count as lost, each leak's frames in an unmapped library (the
// report alone then took minutes).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEngineOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kEngineOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

bool BindEngineFrom(const std::string& libraryPath) {
  const std::string fileName = libraryPath.substr(libraryPath.find_last_of('/') + 1);
  gEngineLibrary = dlopen(libraryPath.c_str(), kEngineOpenFlags);
  if (!gEngineLibrary) {
    char line[512];
    std::snprintf(line, sizeof line, "%s failed to load.\n", fileName.c_str());
    Report(line);
    const char* why = dlerror();
    if (why) std::fprintf(stderr, "%s\n", why);
    return false;
  }
  // In binding order; the first missing name stops the binding, and the
  // names after it are not looked up. The pointers found before it point into
  // the released library then, so they are cleared.
#define STARWHARF_BIND_POINTER(name)                                          \
  name = reinterpret_cast<engine_fn::name>(dlsym(gEngineLibrary, #name));     \
  if (!name) {                                                                \
    ReportMissingFunction(#name);                                             \
    ClearBinding();                                                           \
    return false;                                                             \
  }
  STARWHARF_BOUND_NAMES(STARWHARF_BIND_POINTER)
#undef STARWHARF_BIND_POINTER
  return true;
}

bool BindEngine() { return BindEngineFrom(ProgramFolder() + "/libengine.so"); }

}  // namespace sw
