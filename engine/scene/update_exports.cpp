// Exports of the world update family: the update of the current world and
// the collision response table.
#include "engine/core/export_frame.h"
#include "engine/physics/collision_table.h"
#include "engine/scene/world_commands.h"

using namespace engine;

ENGINE_EXPORT int UpdateWorld(float speed) {
  return exports::Do([&] {
    // A collection point first (nothing while a host callback runs).
    Collector::Collect();
    scene::UpdateWorld(speed);
  });
}

ENGINE_EXPORT int Collisions(int typeA, int typeB, int response) {
  return exports::Do([&] { scene::Collisions(typeA, typeB, response); });
}

ENGINE_EXPORT int ClearCollisions(void) {
  return exports::Do([] { scene::ClearCollisions(); });
}
