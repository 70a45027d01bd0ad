// Exports of the world family. Vectors are taken as given.
#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "engine/scene/world_commands.h"

using namespace engine;

// The new world is pinned here; FreeWorld below is where that pin is released.
ENGINE_EXPORT void* CreateWorld(void) {
  // The collector is always in manual mode here: nothing to set again.
  return exports::Guard([] { return exports::Pinned(scene::CreateWorld()); });
}

ENGINE_EXPORT int SetWorld(void* world) {
  return exports::Do([&] { scene::SetWorld(exports::Arg<TWorld>(world, "world")); });
}

ENGINE_EXPORT void* CurrentWorld(void) {
  // Unlike the setters, this needs no current world, because scene::CurrentWorld returns the
  // pointer as it is.
  return exports::Guard([] { return exports::ToHandle(scene::CurrentWorld()); });
}

ENGINE_EXPORT int FreeWorld(void* world) {
  return exports::Do([&] {
    // Taking a Ref first holds the world across its Free, so the Unpin that follows still gets a
    // live pointer.
    Ref<TWorld> w(&exports::Arg<TWorld>(world, "world"));
    scene::FreeWorld(*w);
    // The pin goes only after the world is freed, which releases what CreateWorld took.
    pinned::Unpin(w.get());
  });
}

ENGINE_EXPORT int ClearWorld(void) {
  return exports::Do([] { scene::ClearWorld(); });
}

ENGINE_EXPORT int SetWorldSize(const float* size) {
  return exports::Do([&] { scene::SetWorldSize(exports::VecArg<TVec3>(size, "size")); });
}

ENGINE_EXPORT int SetWorldCullRange(float nearRange, float mediumRange, float farRange) {
  return exports::Do([&] { scene::SetWorldCullRange(nearRange, mediumRange, farRange); });
}

ENGINE_EXPORT int SetWorldGravity(const float* gravity) {
  return exports::Do([&] { scene::SetWorldGravity(exports::VecArg<TVec3>(gravity, "gravity")); });
}

ENGINE_EXPORT int SceneGraphMode(int mode) {
  return exports::Do([&] { scene::SceneGraphMode(mode); });
}

ENGINE_EXPORT int SetFluidDensity(float density) {
  return exports::Do([&] { scene::SetFluidDensity(density); });
}

ENGINE_EXPORT int SetFluidViscosity(float linear, float angular) {
  return exports::Do([&] { scene::SetFluidViscosity(linear, angular); });
}

// A null plane removes the fluid plane.
ENGINE_EXPORT int SetFluidPlane(const float* plane, float amplitude) {
  return exports::Do([&] {
    // An absent plane gives an empty optional, which is passed on as a null pointer so that
    // scene::SetFluidPlane removes the plane. Otherwise four consecutive floats are read, starting
    // at nx.
    const std::optional<TPlane> p = exports::OptVecArg<TPlane>(plane, "plane");
    scene::SetFluidPlane(p ? &p->nx : nullptr, amplitude);
  });
}

// Like scene::SetPhysicsQuality, this needs no current world.
ENGINE_EXPORT int SetPhysicsQuality(int quality) {
  return exports::Do([&] { scene::SetPhysicsQuality(quality); });
}
