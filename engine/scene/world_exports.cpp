// Exports of the world family.
#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "engine/scene/world_commands.h"

using namespace engine;

namespace {
TVec3 VecIn(const float* v) { return {v[0], v[1], v[2]}; }
}  // namespace

ENGINE_EXPORT void* CreateWorld(void) {
  return exports::Guard([]() -> void* {
    // The collector is always in manual mode here: nothing to set again.
    Ref<TWorld> w = scene::CreateWorld();
    pinned::Pin(w.get());
    return exports::ToHandle(w.get());
  });
}

ENGINE_EXPORT int SetWorld(void* world) {
  return exports::Guard([&] {
    scene::SetWorld(exports::Arg<TWorld>(world, "world"));
    return 0;
  });
}

ENGINE_EXPORT void* CurrentWorld(void) {
  return exports::Guard([] { return exports::ToHandle(scene::CurrentWorld()); });
}

ENGINE_EXPORT int FreeWorld(void* world) {
  return exports::Guard([&] {
    Ref<TWorld> w(&exports::Arg<TWorld>(world, "world"));
    scene::FreeWorld(*w);
    pinned::Unpin(w.get());
    return 0;
  });
}

ENGINE_EXPORT int ClearWorld(void) {
  return exports::Guard([] {
    scene::ClearWorld();
    return 0;
  });
}

ENGINE_EXPORT int SetWorldSize(const float* size) {
  return exports::Guard([&] {
    scene::SetWorldSize(VecIn(size));
    return 0;
  });
}

ENGINE_EXPORT int SetWorldCullRange(float nearRange, float mediumRange, float farRange) {
  return exports::Guard([&] {
    scene::SetWorldCullRange(nearRange, mediumRange, farRange);
    return 0;
  });
}

ENGINE_EXPORT int SetWorldGravity(const float* gravity) {
  return exports::Guard([&] {
    scene::SetWorldGravity(VecIn(gravity));
    return 0;
  });
}

ENGINE_EXPORT int SceneGraphMode(int mode) {
  return exports::Guard([&] {
    scene::SceneGraphMode(mode);
    return 0;
  });
}

ENGINE_EXPORT int SetFluidDensity(float density) {
  return exports::Guard([&] {
    scene::SetFluidDensity(density);
    return 0;
  });
}

ENGINE_EXPORT int SetFluidViscosity(float linear, float angular) {
  return exports::Guard([&] {
    scene::SetFluidViscosity(linear, angular);
    return 0;
  });
}

ENGINE_EXPORT int SetFluidPlane(const float* plane, float amplitude) {
  return exports::Guard([&] {
    scene::SetFluidPlane(plane, amplitude);
    return 0;
  });
}

ENGINE_EXPORT int SetPhysicsQuality(int quality) {
  return exports::Guard([&] {
    scene::SetPhysicsQuality(quality);
    return 0;
  });
}
