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
//@lua global TWorld CreateWorld()
Ref<TWorld> CreateWorld();
// Makes the world current and hands its ambient colour to OpenGL light 0.
//@lua global void SetWorld(TWorld& world)
void SetWorld(TWorld& w);
//@lua global TWorld CurrentWorld()
TWorld* CurrentWorld();
// The current world; a run-time error when there is none.
TWorld& RequireCurrentWorld();
//@lua global void FreeWorld(TWorld& world)
void FreeWorld(TWorld& w);
//@lua global void ClearWorld()
void ClearWorld();
// Update of the current world with the application speed (world_update.cpp).
//@lua global void UpdateWorld(float speed)
void UpdateWorld(float speed);
//@lua global void SetWorldSize(TVec3& size)
void SetWorldSize(const TVec3& v);
//@lua global void SetWorldCullRange(float nearRange, float mediumRange, float farRange)
void SetWorldCullRange(float nearRange, float mediumRange, float farRange);
//@lua global void SetWorldGravity(TVec3& gravity)
void SetWorldGravity(const TVec3& v);
//@lua global void SceneGraphMode(int mode)
void SceneGraphMode(int mode);
//@lua global void SetFluidDensity(float density)
void SetFluidDensity(float density);
// An angular viscosity of exactly -1 takes the linear one.
//@lua global void SetFluidViscosity(float linear, float angular)
void SetFluidViscosity(float linear, float angular);
// Four floats (normal x, y, z, distance), or null to remove the plane; the
// wave amplitude is stored either way.
void SetFluidPlane(const float* plane, float amplitude);
//@lua global void SetPhysicsQuality(int quality)
void SetPhysicsQuality(int quality);
//@lua global void PausePhysics(int flag)
void PausePhysics(int flag);
//@lua global int PhysicsPaused()
int PhysicsPaused();
//@lua global void ResetPhysics()
void ResetPhysics();

}  // namespace engine::scene
