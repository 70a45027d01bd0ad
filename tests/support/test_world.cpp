#include "support/test_world.h"

#include <cstdlib>

#include "engine/core/abstract_path.h"
#include "engine/scene/world_commands.h"

namespace test_support {

engine::Ref<engine::TWorld> OpenWorld() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  // A world made with a window open starts the renderer, which loads its
  // shaders from the engine's data as a host's run folder holds it.
  UseEngineData();
  return engine::scene::CreateWorld();
}

void CloseWorld(engine::Ref<engine::TWorld>& world) {
  if (world) world->Free();
  world.reset();
  engine::TWorld::SetCurrent(nullptr);
  engine::Collector::Collect();
}

void UseEngineData() {
  // The repository's files, then those the build makes (water frames,
  // caustics, the wobble and noise textures, the underwater sound).
  static const bool registered = (engine::paths::RegisterAbstractPath(ENGINE_DATA_DIR),
                                  engine::paths::RegisterAbstractPath(ENGINE_GENERATED_DATA_DIR), true);
  (void)registered;
}

}  // namespace test_support
