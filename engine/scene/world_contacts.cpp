// The world's physics callbacks. Two bodies may meet only when both carry an
// entity; the collision-type table, the body collision filters, hidden
// entities and contact materials are decided here by the world update step.
#include "engine/scene/physics_binding.h"
#include "engine/scene/world.h"

namespace engine {

int TWorld::NewtonOnAABBOverlap(const NewtonMaterial*, const NewtonBody* body0, const NewtonBody* body1, int) {
  if (!body0 || !body1) return 0;
  if (!physics::NewtonBodyGetUserData(body0) || !physics::NewtonBodyGetUserData(body1)) return 0;
  return 1;
}

int TWorld::NewtonContactsProcess(const NewtonJoint*, float, int) { return 1; }

}  // namespace engine
