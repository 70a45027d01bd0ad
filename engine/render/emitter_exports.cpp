// Exports of the emitter family. An emitter lives in its world like every
// entity: it is not pinned and goes with FreeEntity (or by itself, once a
// fire-once emitter's particles have died).
#include "engine/core/export_frame.h"
#include "engine/render/emitter.h"

using namespace engine;

// The exported cycle-mode constants must match the emitter's own, because CreateEmitter hands the
// caller's cyclemode to the emitter unchanged.
static_assert(TEmitter::kContinuous == ENGINE_EMITTER_CONTINUOUS);
static_assert(TEmitter::kFireOnce == ENGINE_EMITTER_FIRE_ONCE);

namespace {

// Every export below reaches its emitter through this, giving "emitter" as the argument's name.
TEmitter& Emitter(void* handle) { return exports::Arg<TEmitter>(handle, "emitter"); }

}  // namespace

// A null velocity becomes no vector, which engine::CreateEmitter turns into (0, 1, 0), and a null
// parent gives an unparented emitter. A count above kMaxParticles is refused inside Guard before
// anything is made.
ENGINE_EXPORT void* CreateEmitter(int intensity, int lifetime, const float* velocity, int cyclemode, void* parent) {
  return exports::Guard([&]() -> void* {
    const std::optional<TVec3> v = exports::OptVecArg<TVec3>(velocity, "velocity");
    TEntity* p = exports::OptArg<TEntity>(parent, "parent");
    return exports::ToHandle(engine::CreateEmitter(intensity, lifetime, v ? &*v : nullptr, cyclemode, p).get());
  });
}

// On a copy, this pauses the template, so every copy of that template stops with it.
ENGINE_EXPORT int PauseEmitter(void* emitter) {
  return exports::Do([&] { Emitter(emitter).Pause(); });
}

ENGINE_EXPORT int ResumeEmitter(void* emitter) {
  return exports::Do([&] { Emitter(emitter).Resume(); });
}

// A copy reports its template's paused flag.
ENGINE_EXPORT int EmitterPaused(void* emitter) {
  return exports::Guard([&] { return Emitter(emitter).IsPaused(); });
}

// The velocity is required, but a null spread leaves the current spread as it is.
ENGINE_EXPORT int SetEmitterVelocity(void* emitter, const float* velocity, const float* spread) {
  return exports::Do([&] {
    TEmitter& e = Emitter(emitter);
    const TVec3 v = exports::VecArg<TVec3>(velocity, "velocity");
    const std::optional<TVec3> s = exports::OptVecArg<TVec3>(spread, "spread");
    e.SetVelocity(v, s ? &*s : nullptr);
  });
}

// The acceleration is in units per second², the same as the emitter field.
ENGINE_EXPORT int SetEmitterAcceleration(void* emitter, const float* acceleration) {
  return exports::Do([&] {
    TEmitter& e = Emitter(emitter);
    const TVec3 a = exports::VecArg<TVec3>(acceleration, "acceleration");
    e.SetAccelerationf(a.x, a.y, a.z);
  });
}

ENGINE_EXPORT int SetEmitterRadius(void* emitter, float radius1, float radius2) {
  return exports::Do([&] { Emitter(emitter).SetRadius(radius1, radius2); });
}

ENGINE_EXPORT int SetEmitterArea(void* emitter, const float* area) {
  return exports::Do([&] {
    TEmitter& e = Emitter(emitter);
    e.SetArea(exports::VecArg<TVec3>(area, "area"));
  });
}

ENGINE_EXPORT int SetEmitterRotationSpeed(void* emitter, float speed) {
  return exports::Do([&] { Emitter(emitter).SetRotationSpeed(speed); });
}

ENGINE_EXPORT int SetEmitterWaver(void* emitter, float waver) {
  return exports::Do([&] { Emitter(emitter).SetWaver(waver); });
}
