// The command layer over worlds: creating them (with the check for the
// physics and audio libraries), choosing the current one, and the settings
// that act on the current world. Exports and script functions forward here.
// Every command on the current world raises "No world is current" when
// there is none.
#pragma once

#include "engine/core/vec3.h"
#include "engine/scene/world.h"

namespace engine::scene {

// Loads the physics library, then the audio library (each once; a failure
// is remembered), then makes a world, which becomes current. Null, with the
// warning of the library that is missing, when either fails; the current
// world is then left as it was.
Ref<TWorld> CreateWorld();
// Makes the world current and hands its ambient colour to OpenGL light 0.
void SetWorld(TWorld& w);
TWorld* CurrentWorld();
// The current world; a run-time error when there is none.
TWorld& RequireCurrentWorld();
void FreeWorld(TWorld& w);
void ClearWorld();
// Update of the current world with the application speed (world_update.cpp).
void UpdateWorld(float speed);
// Render of the current world with a mode (0: everything).
void RenderWorld(int mode);
void SetWorldSize(const TVec3& v);
void SetWorldCullRange(float nearRange, float mediumRange, float farRange);
void SetWorldGravity(const TVec3& v);
void SceneGraphMode(int mode);
void SetFluidDensity(float density);
// An angular viscosity of exactly -1 takes the linear one.
void SetFluidViscosity(float linear, float angular);
// Four floats (normal x, y, z, distance), or null to remove the plane; the
// wave amplitude is stored either way.
void SetFluidPlane(const float* plane, float amplitude);
void SetPhysicsQuality(int quality);
void PausePhysics(int flag);
int PhysicsPaused();
void ResetPhysics();

}  // namespace engine::scene
