#include "engine/audio/openal.h"

#include <type_traits>

#include "engine/audio/source.h"
#include "engine/core/bound_functions.h"
#include "engine/core/error.h"
#include "engine/platform/dynlib.h"

namespace engine::audio {

// Every entry starts on its stub, before any code runs.
#define ENGINE_OPENAL_DEFINE(name, type) type name = &bound::Stub<std::remove_pointer_t<type>>::Call;
ENGINE_OPENAL_ALC_ENTRIES(ENGINE_OPENAL_DEFINE)
ENGINE_OPENAL_AL_ENTRIES(ENGINE_OPENAL_DEFINE)
ENGINE_OPENAL_EFX_ENTRIES(ENGINE_OPENAL_DEFINE)
#undef ENGINE_OPENAL_DEFINE

namespace {

// Marks a load that failed; it is not tried again.
void* const kFailed = reinterpret_cast<void*>(-1);

struct Binding {
  std::string libraryName = "libopenal.so.1";
  void* library = nullptr;  // null: untried; kFailed; else the dlopen handle
  bound::FunctionTable core;
  bound::FunctionTable efx;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::uint32_t generation = 0;

  Binding() {
#define ENGINE_OPENAL_ADD(name, type) core.Add(#name, name);
    ENGINE_OPENAL_ALC_ENTRIES(ENGINE_OPENAL_ADD)
    ENGINE_OPENAL_AL_ENTRIES(ENGINE_OPENAL_ADD)
#undef ENGINE_OPENAL_ADD
#define ENGINE_OPENAL_ADD(name, type) efx.Add(#name, name);
    ENGINE_OPENAL_EFX_ENTRIES(ENGINE_OPENAL_ADD)
#undef ENGINE_OPENAL_ADD
  }
};

// Never destroyed: no static destructor may reach into an unloaded library.
Binding& B() {
  static auto* b = new Binding;
  return *b;
}

}  // namespace

void* LoadOpenAL() {
  auto& b = B();
  if (b.library == kFailed) return nullptr;
  if (b.library) return b.library;
  void* handle = platform::OpenLibrary(b.libraryName);
  if (!handle) {
    b.library = kFailed;
    return nullptr;
  }
  b.library = handle;
  b.core.Bind([](void* lib, const char* name) { return platform::LibrarySymbol(lib, name); }, handle);
  return handle;
}

void FreeOpenAL() {
  auto& b = B();
  // Never unload under an open context: close it first.
  if (b.context || b.device) return StopOpenAL();
  if (b.library && b.library != kFailed) {
    // Stubs first: nothing may keep a pointer into the unloaded library.
    b.core.Reset();
    b.efx.Reset();
    platform::CloseLibrary(b.library);
    b.library = nullptr;
  }
}

void StartAudio() {
  auto& b = B();
  if (b.context) return;
  if (!LoadOpenAL()) RuntimeError("Failed to initialize OpenAL.");
  b.device = alcOpenDevice(nullptr);
  if (!b.device) return;
  b.context = alcCreateContext(b.device, nullptr);
  if (!b.context) {
    // A device without a context is of no use; the next try opens a new one.
    alcCloseDevice(b.device);
    b.device = nullptr;
    return;
  }
  alcMakeContextCurrent(b.context);
  ++b.generation;
  SetListenerMatrix(nullptr);
  alDistanceModel(AL_LINEAR_DISTANCE);
}

void StopOpenAL() {
  auto& b = B();
  if (b.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(b.context);
  }
  if (b.device) alcCloseDevice(b.device);
  b.context = nullptr;
  b.device = nullptr;
  FreeOpenAL();
  // Voices that were left to finish went with the context.
  TSource::CollectGarbage();
}

void SetListenerMatrix(const float* m) {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (!m) m = kIdentity;
  StartAudio();
  if (!Running()) return;
  alListener3f(AL_POSITION, m[12], m[13], m[14]);
  const float orientation[6] = {m[4], m[5], m[6], m[8], m[9], m[10]};
  alListenerfv(AL_ORIENTATION, orientation);
}

bool Running() { return B().context != nullptr; }
ALCdevice* Device() { return B().device; }
std::uint32_t Generation() { return B().generation; }

int BindEffectExtension() {
  return B().efx.Bind(
      [](void*, const char* name) -> void* { return reinterpret_cast<void*>(alGetProcAddress(name)); }, nullptr);
}

void SetLibraryName(std::string name) {
  StopOpenAL();
  auto& b = B();
  if (b.library == kFailed) b.library = nullptr;
  b.libraryName = std::move(name);
}

const std::string& LibraryName() { return B().libraryName; }

int BoundEntryCount() { return static_cast<int>(B().core.Size()); }

}  // namespace engine::audio
