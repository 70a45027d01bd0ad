// A current world for one test, made the way the host makes one: the physics
// library beside the test program, OpenAL on its null output.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/world.h"

namespace test_support {

// Makes a new current world, after registering the engine's data (the
// renderer's shaders) as UseEngineData does; null when the physics or audio
// library did not load.
engine::Ref<engine::TWorld> OpenWorld();
// Frees the world, leaves no world current and reclaims what is left.
void CloseWorld(engine::Ref<engine::TWorld>& world);

// Registers the repository's data folder (shaders and other run-time files)
// and the build's generated data folder in the abstract path table, once per
// process.
void UseEngineData();

}  // namespace test_support
