/*
 * Implements the world commands: CreateWorld loads the physics library and then the audio library
 * before it makes a world, and SetWorld makes a world current. Nearly every other command reaches
 * the current world through RequireCurrentWorld, which raises a run-time error rather than
 * returning null, and then calls its method or writes the field. SetPhysicsQuality goes to TWorld
 * itself instead.
 */
#include "engine/scene/world_commands.h"

#include "engine/audio/openal.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/fixed_function.h"
#include "engine/platform/graphics.h"
#include "engine/platform/message_box.h"

namespace engine::scene {

Ref<TWorld> CreateWorld() {
  // Physics is checked first, so a missing physics library returns null before audio is tried and
  // without a message box.
  if (!physics::LoadLibrary()) {
    log::Warning("Failed to initialize Newton.");
    return nullptr;
  }
  if (!audio::LoadOpenAL()) {
    log::Warning("Failed to initialize OpenAL.");
    platform::MessageBox("OpenAL is not installed.", true);
    return nullptr;
  }
  return New<TWorld>();
}

void SetWorld(TWorld& w) {
  TWorld::SetCurrent(&w);
  // Without an open graphics context the world still becomes current; only the ambient light is
  // not passed on.
  if (platform::GraphicsOpen()) platform::SetAmbientLight(w.AmbientLight.x, w.AmbientLight.y, w.AmbientLight.z);
}

TWorld* CurrentWorld() { return TWorld::Current(); }

TWorld& RequireCurrentWorld() {
  TWorld* w = TWorld::Current();
  if (!w) RuntimeError("No world is current");
  return *w;
}

void FreeWorld(TWorld& w) { w.Free(); }
void ClearWorld() { RequireCurrentWorld().Clear(); }
void UpdateWorld(float speed) { RequireCurrentWorld().Update(speed); }
void SetWorldSize(const TVec3& v) { RequireCurrentWorld().SetSize(v); }

void SetWorldCullRange(float nearRange, float mediumRange, float farRange) {
  RequireCurrentWorld().SetCullRange(nearRange, mediumRange, farRange);
}

void SetWorldGravity(const TVec3& v) { RequireCurrentWorld().gravity = v; }
void SceneGraphMode(int mode) { RequireCurrentWorld().usescenegraph = mode; }
void SetFluidDensity(float density) { RequireCurrentWorld().fluiddensity = density; }

void SetFluidViscosity(float linear, float angular) {
  TWorld& w = RequireCurrentWorld();
  w.fluidLinearViscosity = linear;
  // Example: SetFluidViscosity(0.2, -1) stores 0.2 for both; any other angular value, even -0.999,
  // is stored as given.
  w.fluidAngularViscosity = angular == -1.0f ? linear : angular;
}

void SetFluidPlane(const float* plane, float amplitude) {
  TWorld& w = RequireCurrentWorld();
  if (plane) {
    w.fluidplane = {plane[0], plane[1], plane[2], plane[3]};
    w.hasfluidplane = 1;
  } else {
    // Removing the plane zeroes its four values as well as clearing the flag.
    w.fluidplane = {};
    w.hasfluidplane = 0;
  }
  w.fluidwaveamplitude = amplitude;
}

// This acts on TWorld as a whole, so it needs no current world and cannot raise "No world is
// current".
void SetPhysicsQuality(int quality) { TWorld::SetPhysicsQuality(quality); }
void PausePhysics(int flag) { RequireCurrentWorld().PausePhysics(flag); }
int PhysicsPaused() { return RequireCurrentWorld().physicsPaused; }
void ResetPhysics() { RequireCurrentWorld().ResetPhysics(); }

}  // namespace engine::scene
